#ifndef ORVALO_MODUTILS_P_H
#define ORVALO_MODUTILS_P_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/string.h"
#include "orvalo/core/stringlist.h"

namespace Orvalo {
namespace Mod {

// Names joined by newlines into one text, as a module's comment holds its
// instrument and sample names: the bytes are gathered and turned into text
// once, instead of a string for every name.
class NameLines
{
public:
  // The text of a fixed-size name field: it ends at the first zero byte,
  // and bytes 0xFF (a padding some trackers use) read as spaces.
  void addField(const ByteVector &field)
  {
    separate();
    const int end = field.find('\0');
    const unsigned int start = bytes.size();
    bytes.append(end >= 0 ? field.mid(0, static_cast<unsigned int>(end)) : field);
    for(unsigned int i = start; i < bytes.size(); ++i) {
      if(static_cast<unsigned char>(bytes[i]) == 0xFF)
        bytes[i] = ' ';
    }
  }

  // Latin-1 text taken as it stands.
  void addText(const ByteVector &text)
  {
    separate();
    bytes.append(text);
  }

  // The lines of \a other behind these.
  void addLines(const NameLines &other)
  {
    if(other.isEmpty())
      return;
    separate();
    bytes.append(other.bytes);
    lines += other.lines - 1;
  }

  bool isEmpty() const { return lines == 0; }
  String text() const { return String(bytes, String::Latin1); }

private:
  void separate()
  {
    if(lines++ > 0)
      bytes.append('\n');
  }

  ByteVector bytes;
  unsigned int lines = 0;
};

// The text of a fixed-size name field (see NameLines::addField).
inline String fieldText(const ByteVector &field)
{
  NameLines text;
  text.addField(field);
  return text.text();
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
