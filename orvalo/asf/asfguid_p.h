#ifndef ORVALO_ASF_ASFGUID_P_H
#define ORVALO_ASF_ASFGUID_P_H

#include "orvalo/core/bytevector.h"

namespace Orvalo {
namespace ASF {
namespace Guid {

// The GUIDs of the objects this library reads, in file byte order (the
// first three fields little-endian).
extern const ByteVector header;
extern const ByteVector fileProperties;
extern const ByteVector streamProperties;
extern const ByteVector contentDescription;
extern const ByteVector extendedContentDescription;
extern const ByteVector headerExtension;
extern const ByteVector metadata;
extern const ByteVector metadataLibrary;
extern const ByteVector codecList;
extern const ByteVector contentEncryption;
extern const ByteVector extendedContentEncryption;
extern const ByteVector advancedContentEncryption;
extern const ByteVector headerExtensionReserved;
extern const ByteVector padding;

} // namespace Guid
} // namespace ASF
} // namespace Orvalo

#endif
