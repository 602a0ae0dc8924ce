#ifndef ORVALO_BYTEVECTOR_P_H
#define ORVALO_BYTEVECTOR_P_H

#include "orvalo/core/bytevector.h"

namespace Orvalo {

// A vector of size bytes whose bytes are not set: for a buffer that a read
// or a decoder fills next, which would otherwise be zeroed first for
// nothing.  The maker writes every byte, or resizes the vector down to the
// bytes it wrote, before anyone else sees it.
ByteVector unfilledByteVector(unsigned int size);

} // namespace Orvalo

#endif
