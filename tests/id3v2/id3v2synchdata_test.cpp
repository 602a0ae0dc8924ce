/*
 * Checks the synch-safe integer reader and writer and the unsynchronisation decoder against tables
 * of hand-worked bytes. The reader is also run at an offset into a longer vector, and writer and
 * reader are run against each other. The calls share no state, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include "id3v2/frametestutil.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/id3v2/id3v2synchdata.h"
#include "orvalo/id3v2/id3v2synchdata_p.h"

using namespace Orvalo;

using FrameTestUtil::bytes;

TEST(ID3v2SynchData, toUIntReadsSynchSafeOrFallsBackToPlain)
{
  // With all top bits clear each byte adds seven bits: 02 01 is 2 * 128 + 1 = 257. One set top bit
  // makes the value plain big-endian, and short plain input is left-aligned in four bytes, so 01
  // 80 00 gives 0x01800000. A fifth byte is ignored.
  struct Case
  {
    ByteVector data;
    unsigned int expected;
  } const cases[] = {
    { bytes({ 0x7F, 0x7F, 0x7F, 0x7F }), 268435455 },
    { bytes({ 0x00, 0x00, 0x02, 0x01 }), 257 },
    { bytes({ 0x00, 0x00, 0x00, 0xFF }), 255 },
    { bytes({ 0x80, 0x00, 0x00, 0x00 }), 0x80000000 },
    { bytes({ 0x01, 0x7F }), 255 },
    { bytes({ 0x01, 0x80, 0x00 }), 0x01800000 },
    { bytes({ 0x05 }), 5 },
    { bytes({ 0x00, 0x00, 0x00, 0x01, 0xFF }), 1 },
    { ByteVector(), 0 },
  };
  // Read in place behind other bytes, the value is the same.
  const ByteVector before = bytes({ 0xFF, 0x12 });
  for(const Case &c : cases) {
    EXPECT_EQ(c.expected, ID3v2::SynchData::toUInt(c.data)) << c.data.toHex();
    EXPECT_EQ(c.expected, ID3v2::SynchData::toUInt(before + c.data, before.size()))
        << c.data.toHex();
  }
  // An offset behind the last byte reads as 0.
  EXPECT_EQ(0U, ID3v2::SynchData::toUInt(before, 3));
}

TEST(ID3v2SynchData, fromUIntKeepsTwentyEightBits)
{
  EXPECT_EQ(bytes({ 0, 0, 2, 1 }), ID3v2::SynchData::fromUInt(257));
  EXPECT_EQ(bytes({ 0x7F, 0x7F, 0x7F, 0x7F }), ID3v2::SynchData::fromUInt(268435455));
  // 268435456 is 2^28, one more than four 7-bit groups can hold, so the bits kept are zero.
  EXPECT_EQ(bytes({ 0, 0, 0, 0 }), ID3v2::SynchData::fromUInt(268435456));
  for(unsigned int value : { 0U, 1U, 127U, 128U, 16383U, 16384U, 0x0ABCDEF1U })
    EXPECT_EQ(value, ID3v2::SynchData::toUInt(ID3v2::SynchData::fromUInt(value))) << value;
}

TEST(ID3v2SynchData, decodeDropsTheZeroAfterEachFF)
{
  struct Case
  {
    ByteVector input, expected;
  } const cases[] = {
    { bytes({ 0xFF, 0x00, 0xE0 }), bytes({ 0xFF, 0xE0 }) },
    { bytes({ 0xFF, 0x00, 0x00 }), bytes({ 0xFF, 0x00 }) },
    { bytes({ 0xFF, 0x00, 0xFF, 0x00 }), bytes({ 0xFF, 0xFF }) },
    { bytes({ 0x00, 0xFF, 0x00 }), bytes({ 0x00, 0xFF }) },
    { bytes({ 0xFF }), bytes({ 0xFF }) },
    { bytes({ 0xFF, 0xFF, 0x00 }), bytes({ 0xFF, 0xFF }) },
    { bytes({ 0x12, 0x00, 0xFF, 0x01 }), bytes({ 0x12, 0x00, 0xFF, 0x01 }) },
    { ByteVector(), ByteVector() },
  };
  for(const Case &c : cases)
    EXPECT_EQ(c.expected, ID3v2::SynchData::decode(c.input)) << c.input.toHex();
}

TEST(ID3v2SynchData, decodeLeavesItsInputUntouched)
{
  const ByteVector input = bytes({ 0xFF, 0x00, 0x41 });
  const ByteVector copy = input;
  ID3v2::SynchData::decode(copy.mid(0));
  EXPECT_EQ(bytes({ 0xFF, 0x00, 0x41 }), input);
}
