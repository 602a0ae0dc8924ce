#ifndef ORVALO_RIFFUTILS_P_H
#define ORVALO_RIFFUTILS_P_H

#include "orvalo/core/bytevector.h"

namespace Orvalo {
namespace RIFF {

// Chunk names and INFO field identifiers are four printable ASCII
// characters; anything else means the bytes are not a chunk header.
inline bool isValidChunkName(const ByteVector &name)
{
  if(name.size() != 4)
    return false;
  for(char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if(b < 0x20 || b > 0x7e)
      return false;
  }
  return true;
}

} // namespace RIFF
} // namespace Orvalo

#endif
