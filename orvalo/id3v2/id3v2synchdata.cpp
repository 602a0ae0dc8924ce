#include "orvalo/id3v2/id3v2synchdata.h"

namespace Orvalo {
namespace ID3v2 {
namespace SynchData {

unsigned int toUInt(const ByteVector &data)
{
  const unsigned int n = data.size() < 4 ? data.size() : 4;
  if(n == 0)
    return 0;

  unsigned int sum = 0;
  for(unsigned int i = 0; i < n; ++i) {
    const unsigned char byte = static_cast<unsigned char>(data[i]);
    if(byte & 0x80) {
      unsigned int plain = 0;
      for(unsigned int j = 0; j < 4; ++j)
        plain = (plain << 8) | (j < n ? static_cast<unsigned char>(data[j]) : 0U);
      return plain;
    }
    sum |= static_cast<unsigned int>(byte & 0x7F) << (7 * (n - 1 - i));
  }
  return sum;
}

ByteVector fromUInt(unsigned int value)
{
  ByteVector v(4, 0);
  for(int i = 0; i < 4; ++i)
    v[i] = static_cast<char>((value >> ((3 - i) * 7)) & 0x7F);
  return v;
}

ByteVector decode(const ByteVector &input)
{
  const unsigned int size = input.size();
  if(size == 0)
    return ByteVector();

  const char *src = input.data();
  ByteVector output(size, 0);
  char *dst = output.data();
  unsigned int written = 0;

  for(unsigned int i = 0; i < size; ++i) {
    dst[written++] = src[i];
    if(static_cast<unsigned char>(src[i]) == 0xFF && i + 1 < size && src[i + 1] == 0)
      ++i;
  }

  output.resize(written, 0);
  return output;
}

} // namespace SynchData
} // namespace ID3v2
} // namespace Orvalo
