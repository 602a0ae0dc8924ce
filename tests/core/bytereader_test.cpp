/*
 * Exercises a forward cursor that decodes integers, byte runs and magic strings from a byte
 * vector. Within a test the reads build on one another, so each expectation relies on the position
 * left by the previous call. Failure is sticky: once ok() is false, later reads yield zero, so
 * each way of failing gets a fresh reader.
 */
#include <gtest/gtest.h>

#include "orvalo/core/bytereader_p.h"
#include "support/bytes.h"

using namespace Orvalo;
using TestUtil::bytes;

TEST(ByteReader, readsFieldsInTheirByteOrder)
{
  const ByteVector data = bytes({ 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
                                  0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16,
                                  0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20 });
  ByteReader r(data);
  EXPECT_EQ(r.u8(), 0x01u);
  EXPECT_EQ(r.u16le(), 0x0302u);
  EXPECT_EQ(r.u16be(), 0x0405u);
  EXPECT_EQ(r.u24le(), 0x080706u);
  EXPECT_EQ(r.u24be(), 0x090A0Bu);
  EXPECT_EQ(r.u32le(), 0x0F0E0D0Cu);
  EXPECT_EQ(r.u32be(), 0x10111213u);
  EXPECT_EQ(r.u64le(), 0x1B1A191817161514ull);
  // The fields read so far take 1+2+2+3+3+4+4+8 = 27 of the 32 bytes.
  EXPECT_EQ(r.position(), 27u);
  EXPECT_EQ(r.remaining(), 5u);
  EXPECT_EQ(r.bytes(3), bytes({ 0x1C, 0x1D, 0x1E }));
  r.skip(1);
  EXPECT_EQ(r.u8(), 0x20u);
  EXPECT_TRUE(r.atEnd());
  EXPECT_TRUE(r.ok());
}

TEST(ByteReader, aReadPastTheEndFailsForGood)
{
  const ByteVector data = bytes({ 0xFF, 0xFE, 0xFD });
  ByteReader r(data);
  EXPECT_EQ(r.u32le(), 0u);
  EXPECT_FALSE(r.ok());
  // Nothing is read after a failure, even what would still fit.
  EXPECT_EQ(r.u8(), 0u);
  EXPECT_FALSE(r.ok());

  ByteReader s(data);
  s.skip(4);
  EXPECT_FALSE(s.ok());
  ByteReader t(data);
  EXPECT_TRUE(t.bytes(0xFFFFFFFFFFull).isEmpty());
  EXPECT_FALSE(t.ok());
  // A start offset of 4 lies past the 3 bytes, so the reader is born failed and remaining() is 0
  // instead of wrapping.
  ByteReader u(data, 4);
  EXPECT_FALSE(u.ok());
  EXPECT_EQ(u.remaining(), 0u);
}

TEST(ByteReader, expectAndSeek)
{
  const ByteVector data("fLaC\x00\x01", 6);
  ByteReader r(data);
  EXPECT_TRUE(r.expect("fLaC"));
  EXPECT_EQ(r.u16be(), 1u);
  r.seek(0);
  // A mismatch still consumes the four bytes and is an answer, not a read failure.
  EXPECT_FALSE(r.expect("OggS"));
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.position(), 4u);
  r.seek(7);
  EXPECT_FALSE(r.ok());
}

TEST(ByteReader, bytesUntilConsumesTheDelimiterAndFailsWithoutOne)
{
  const ByteVector data("key\0\0rest", 9);
  ByteReader r(data);
  EXPECT_EQ(r.bytesUntil('\0'), ByteVector("key"));
  EXPECT_EQ(r.position(), 4u);
  EXPECT_TRUE(r.bytesUntil('\0').isEmpty());
  EXPECT_TRUE(r.ok());
  // Only "rest" is left, without a zero byte. The result is empty like the empty field before it,
  // so ok() alone tells the two apart.
  EXPECT_TRUE(r.bytesUntil('\0').isEmpty());
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.atEnd());
}
