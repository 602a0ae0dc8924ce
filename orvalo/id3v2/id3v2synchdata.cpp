/*
 * Packs sizes seven bits to a byte, unpacks them again, and drops the zeros that unsynchronisation
 * inserted, all without shared state.
 */
#include "orvalo/id3v2/id3v2synchdata.h"

#include "orvalo/id3v2/id3v2synchdata_p.h"

namespace Orvalo {
namespace ID3v2 {
namespace SynchData {

unsigned int toUInt(const ByteVector &data) { return toUInt(data, 0); }

unsigned int toUInt(const ByteVector &data, unsigned int offset)
{
  if(offset >= data.size())
    return 0;
  // The check above keeps this subtraction from wrapping.
  const unsigned int n = data.size() - offset < 4 ? data.size() - offset : 4;
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(data.data()) + offset;

  unsigned int sum = 0;
  for(unsigned int i = 0; i < n; ++i) {
    // One top bit discards the partial sum and rereads from the first byte: 00 00 02 01 gives 257,
    // but 00 00 02 80 gives 640.
    if(bytes[i] & 0x80) {
      unsigned int plain = 0;
      for(unsigned int j = 0; j < 4; ++j)
        plain = (plain << 8) | (j < n ? bytes[j] : 0U);
      return plain;
    }
    sum |= static_cast<unsigned int>(bytes[i] & 0x7F) << (7 * (n - 1 - i));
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
    // The skipped zero is not examined again, so FF 00 00 becomes FF 00. Output never outgrows
    // input, so one buffer suffices and is trimmed afterwards.
    if(static_cast<unsigned char>(src[i]) == 0xFF && i + 1 < size && src[i + 1] == 0)
      ++i;
  }

  output.resize(written, 0);
  return output;
}

} // namespace SynchData
} // namespace ID3v2
} // namespace Orvalo
