#ifndef ORVALO_ZLIBINFLATE_P_H
#define ORVALO_ZLIBINFLATE_P_H

#include "orvalo/core/bytevector.h"

namespace Orvalo {
namespace zlib {

//! The largest output decompress() produces: the largest possible ID3v2 tag
//! (28-bit sizes), far beyond any real compressed frame.
constexpr unsigned int maxDecompressedSize = 256U * 1024U * 1024U;

//! Always true: inflation is built in.
bool isAvailable();

//! The inflated bytes of a zlib stream (with header and checksum).
/*!
 * Returns an empty vector when the data is not a zlib stream, needs a preset
 * dictionary, is corrupt, or would inflate to more than \a maxSize bytes.
 * A stream cut short yields what was inflated before the cut.  The output
 * buffer grows with what is actually inflated, never ahead of it.
 */
ByteVector decompress(const ByteVector &data, unsigned int maxSize = maxDecompressedSize);

} // namespace zlib
} // namespace Orvalo

#endif
