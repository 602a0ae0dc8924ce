/*
 * Builds the 16-byte object identifiers from their text form in the byte order files use, so that
 * GUIDs read from a header compare with them directly and they can be written unchanged.
 */
#include "orvalo/asf/asfguid_p.h"

namespace Orvalo {
namespace ASF {
namespace Guid {

namespace {

int hexValue(char c)
{
  if(c >= '0' && c <= '9')
    return c - '0';
  // Setting bit 0x20 turns an upper-case letter into lower case, so 'B' and 'b' both give 11. The
  // argument must be a hex digit.
  return (c | 0x20) - 'a' + 10;
}

// "75B22630-668E-11CF-A6D9-00AA0062CE6C" in file byte order.
ByteVector fromText(const char *text)
{
  // Filled in text order; the text must supply 32 hex digits, with hyphens only between pairs, or
  // some bytes stay unset.
  unsigned char b[16];
  unsigned int n = 0;
  for(const char *p = text; *p && n < 16; ++p) {
    if(*p == '-')
      continue;
    b[n++] = static_cast<unsigned char>(hexValue(p[0]) << 4 | hexValue(p[1]));
    // Steps over the second digit of the pair; the loop's own step passes the first.
    ++p;
  }
  // The first three fields are little-endian numbers and get reversed, the last eight bytes keep
  // their order: 75B22630 becomes 30 26 B2 75, and 668E becomes 8E 66.
  const unsigned char ordered[16] = { b[3], b[2], b[1],  b[0],  b[5],  b[4],  b[7],  b[6],
                                      b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15] };
  return ByteVector(reinterpret_cast<const char *>(ordered), 16);
}

} // namespace

const ByteVector header = fromText("75B22630-668E-11CF-A6D9-00AA0062CE6C");
const ByteVector fileProperties = fromText("8CABDCA1-A947-11CF-8EE4-00C00C205365");
const ByteVector streamProperties = fromText("B7DC0791-A9B7-11CF-8EE6-00C00C205365");
const ByteVector contentDescription = fromText("75B22633-668E-11CF-A6D9-00AA0062CE6C");
const ByteVector extendedContentDescription = fromText("D2D0A440-E307-11D2-97F0-00A0C95EA850");
const ByteVector headerExtension = fromText("5FBF03B5-A92E-11CF-8EE3-00C00C205365");
const ByteVector metadata = fromText("C5F8CBEA-5BAF-4877-8467-AA8C44FA4CCA");
const ByteVector metadataLibrary = fromText("44231C94-9498-49D1-A141-1D134E457054");
const ByteVector codecList = fromText("86D15240-311D-11D0-A3A4-00A0C90348F6");
const ByteVector contentEncryption = fromText("2211B3FB-BD23-11D2-B4B7-00A0C955FC6E");
const ByteVector extendedContentEncryption = fromText("298AE614-2622-4C17-B935-DAE07EE9289C");
const ByteVector advancedContentEncryption = fromText("7A079BB6-DAA4-4E12-A5CA-91D38DC11A8D");
const ByteVector headerExtensionReserved = fromText("ABD3D211-A9BA-11CF-8EE6-00C00C205365");
const ByteVector padding = fromText("1806D474-CADF-4509-A4BA-9AABCB96AAE8");

} // namespace Guid
} // namespace ASF
} // namespace Orvalo
