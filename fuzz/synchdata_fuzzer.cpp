// Undoes unsynchronisation and reads synch-safe integers from the input.
#include <cstddef>
#include <cstdint>

#include "orvalo/core/bytevector.h"
#include "orvalo/id3v2/id3v2synchdata.h"

using namespace Orvalo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const ByteVector input(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size));

  const ByteVector decoded = ID3v2::SynchData::decode(input);
  // Decoding may only drop bytes, and input without an FF 00 pair must come back unchanged. The
  // explicit length 2 keeps the zero byte in the pattern.
  if(decoded.size() > input.size() ||
     (input.find(ByteVector("\xff\x00", 2)) < 0 && decoded != input))
    __builtin_trap();

  const unsigned int value = ID3v2::SynchData::toUInt(input);
  const ByteVector synchSafe = ID3v2::SynchData::fromUInt(value);
  // Four bytes of seven bits hold 28 bits, so 0x10000001 must read back as 1.
  if(ID3v2::SynchData::toUInt(synchSafe) != (value & 0x0FFFFFFF))
    __builtin_trap();
  return 0;
}
