#ifndef ORVALO_MODUTILS_P_H
#define ORVALO_MODUTILS_P_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/string.h"
#include "orvalo/core/stringlist.h"

namespace Orvalo {
namespace Mod {

// The text of a fixed-size name field: it ends at the first zero byte, and
// bytes 0xFF (a padding some trackers use) read as spaces.
inline String fieldText(const ByteVector &field)
{
  ByteVector text = field;
  const int end = text.find('\0');
  if(end >= 0)
    text.resize(static_cast<unsigned int>(end));
  for(unsigned int i = 0; i < text.size(); ++i) {
    if(static_cast<unsigned char>(text[i]) == 0xFF)
      text[i] = ' ';
  }
  return String(text, String::Latin1);
}

// \a s as Latin-1, cut or padded to exactly \a size bytes.
inline ByteVector fieldBytes(const String &s, unsigned int size, char padding = 0)
{
  ByteVector data = s.data(String::Latin1);
  data.resize(size, padding);
  return data;
}

// Module texts are Latin-1; a save refuses text it could not store as it
// stands rather than write other characters and report success.
inline bool isStorable(const String &s) { return s.isLatin1(); }

// The line \a i of \a lines, or an empty text past the end.
inline String lineAt(const StringList &lines, unsigned int i)
{
  return i < lines.size() ? lines[i] : String();
}

// An order list's length in patterns: 0xFE marks are skipped, 0xFF ends it.
inline unsigned int countOrders(const ByteVector &orders)
{
  unsigned int count = 0;
  for(unsigned int i = 0; i < orders.size(); ++i) {
    const unsigned char order = static_cast<unsigned char>(orders[i]);
    if(order == 0xFF)
      break;
    if(order != 0xFE)
      ++count;
  }
  return count;
}

} // namespace Mod
} // namespace Orvalo

#endif
