#ifndef ORVALO_ID3V2SYNCHDATA_P_H
#define ORVALO_ID3V2SYNCHDATA_P_H

#include "orvalo/core/bytevector.h"

namespace Orvalo {
namespace ID3v2 {
namespace SynchData {

// toUInt() of the (up to) four bytes at \a offset, read in place: frame
// headers hold one such size each, and a window per frame would cost an
// allocation.
unsigned int toUInt(const ByteVector &data, unsigned int offset);

} // namespace SynchData
} // namespace ID3v2
} // namespace Orvalo

#endif
