#ifndef ORVALO_ID3V2SYNCHDATA_H
#define ORVALO_ID3V2SYNCHDATA_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"

namespace Orvalo {
namespace ID3v2 {

//! Synch-safe integers and the removal of unsynchronisation.
/*!
 * ID3v2 keeps the top bit of every size byte clear, so a tag never holds a
 * byte pattern that an MPEG decoder takes for a frame sync.
 */
namespace SynchData {

//! The synch-safe value of the first (up to) four bytes of \a data.
/*!
 * Some writers store plain integers where synch-safe ones belong: when any
 * of the bytes has its top bit set, they are read as a plain big-endian
 * integer instead (fewer than four bytes padded with zeros at the end).
 */
ORVALO_EXPORT unsigned int toUInt(const ByteVector &data);

//! \a value as four synch-safe bytes; bits above bit 27 are lost.
ORVALO_EXPORT ByteVector fromUInt(unsigned int value);

//! \a input with every 0x00 that follows a 0xFF removed.
ORVALO_EXPORT ByteVector decode(const ByteVector &input);

} // namespace SynchData
} // namespace ID3v2
} // namespace Orvalo

#endif
