/*
 * Checks how the size field of an extended header becomes the number of bytes to skip, which
 * versions 2.3 and 2.4 count differently.
 */
#include <gtest/gtest.h>

#include "id3v2/frametestutil.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/id3v2/id3v2extendedheader.h"

using namespace Orvalo;

using FrameTestUtil::bytes;

// The bytes 0 0 1 0 are 1 * 128 in version 2.4, with seven bits per byte. In 2.3, 0x80 plus its
// own four bytes is 0x84. Adding four to 0xFFFFFFFE would wrap around to 2, so the result stops at
// 0xFFFFFFFF.
TEST(ID3v2ExtendedHeader, sizeIsTheNumberOfBytesToSkip)
{
  struct Case
  {
    const char *name;
    ByteVector data;
    unsigned int version;
    unsigned int expected;
  } const cases[] = {
    // 2.4: synch-safe size of the whole extended header.
    { "v24Minimal", bytes({ 0, 0, 0, 6, 1, 0 }), 4, 6 },
    { "v24Large", bytes({ 0, 0, 1, 0, 1, 0 }), 4, 128 },
    // 2.3: plain size that leaves out its own four bytes (6 or 10 with CRC).
    { "v23NoCrc", bytes({ 0, 0, 0, 6, 0, 0, 0, 0, 0, 0 }), 3, 10 },
    { "v23Crc", bytes({ 0, 0, 0, 10, 0x80, 0, 0, 0, 0, 0, 1, 2, 3, 4 }), 3, 14 },
    { "v23NotSynchSafe", bytes({ 0, 0, 0, 0x80 }), 3, 0x84 },
    { "v23Huge", bytes({ 0xFF, 0xFF, 0xFF, 0xFE }), 3, 0xFFFFFFFF },
    { "v23Short", bytes({ 0, 6 }), 3, 0 },
  };

  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ID3v2::ExtendedHeader header;
    header.setData(c.data, c.version);
    EXPECT_EQ(c.expected, header.size());
  }
}

TEST(ID3v2ExtendedHeader, plainSetDataReadsVersion24)
{
  ID3v2::ExtendedHeader header;
  EXPECT_EQ(0U, header.size());
  header.setData(bytes({ 0, 0, 0, 12 }));
  EXPECT_EQ(12U, header.size());
  // Two bytes are still decoded in version 2.4, as 1 * 128 + 127, whereas short 2.3 data gives 0.
  header.setData(bytes({ 1, 0x7F }));
  EXPECT_EQ(255U, header.size());
}
