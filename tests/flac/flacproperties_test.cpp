/*
 * Builds STREAMINFO blocks bit by bit in streamInfo() and checks what FLAC::Properties derives
 * from them together with a stream length in bytes: format fields, duration, bitrate and
 * signature. Blocks cut short show how much is still read.
 */
#include <gtest/gtest.h>

#include "orvalo/flac/flacproperties.h"

using namespace Orvalo;

namespace {

// STREAMINFO with the given fields; block and frame sizes zero.
ByteVector streamInfo(unsigned int rate, unsigned int channels, unsigned int bits,
                      unsigned long long samples, unsigned int size = 34)
{
  ByteVector v(10, 0);
  // From the top: 20 bits of rate, three of channels less one, five of sample size less one, and
  // the upper four of the 36-bit sample count.
  const unsigned int word =
      rate << 12 | (channels - 1) << 9 | (bits - 1) << 4 | static_cast<unsigned int>(samples >> 32);
  v.append(ByteVector::fromUInt(word));
  v.append(ByteVector::fromUInt(static_cast<unsigned int>(samples & 0xFFFFFFFF)));
  for(char c = 1; v.size() < 34; ++c)
    v.append(c);
  return v.mid(0, size);
}

} // namespace

TEST(FLACProperties, decodesStreamInfo)
{
  FLAC::Properties p(streamInfo(44100, 2, 16, 441000), 1764000);
  EXPECT_EQ(p.sampleRate(), 44100);
  EXPECT_EQ(p.channels(), 2);
  EXPECT_EQ(p.bitsPerSample(), 16);
  EXPECT_EQ(p.sampleWidth(), 16);
  EXPECT_EQ(p.sampleFrames(), 441000u);
  EXPECT_EQ(p.lengthInMilliseconds(), 10000);
  EXPECT_EQ(p.length(), 10);
  EXPECT_EQ(p.lengthInSeconds(), 10);
  // 1764000 bytes are 14112000 bits; over 10000 ms that is 1411.2, cut to 1411.
  EXPECT_EQ(p.bitrate(), 1411);
  EXPECT_EQ(p.signature().size(), 16u);
  EXPECT_EQ(p.signature()[0], 1);
}

TEST(FLACProperties, thirtySixBitSampleCount)
{
  // The upper part of this count is 8; kept in 32 bits it would shrink to 96000.
  const unsigned long long samples = (1ULL << 35) + 96000;
  FLAC::Properties p(streamInfo(96000, 8, 24, samples), 0);
  EXPECT_EQ(p.sampleFrames(), samples);
  EXPECT_EQ(p.channels(), 8);
  EXPECT_EQ(p.bitsPerSample(), 24);
  EXPECT_EQ(p.bitrate(), 0);
  EXPECT_GT(p.lengthInMilliseconds(), 0);
}

TEST(FLACProperties, shortOrEmptyBlocks)
{
  FLAC::Properties zeroSamples(streamInfo(8000, 1, 8, 0), 1000);
  EXPECT_EQ(zeroSamples.lengthInMilliseconds(), 0);
  EXPECT_EQ(zeroSamples.bitrate(), 0);
  EXPECT_EQ(zeroSamples.sampleRate(), 8000);
  EXPECT_EQ(zeroSamples.channels(), 1);

  FLAC::Properties noSignature(streamInfo(8000, 1, 8, 8000, 33), 1000);
  EXPECT_TRUE(noSignature.signature().isEmpty());
  EXPECT_EQ(noSignature.lengthInMilliseconds(), 1000);

  // Seventeen bytes end one short of the sample count's last byte, so rate and channels read as 0
  // too, whereas the 33 bytes above cost just the signature.
  FLAC::Properties tooShort(streamInfo(8000, 1, 8, 8000, 17), 1000);
  EXPECT_EQ(tooShort.sampleRate(), 0);
  EXPECT_EQ(tooShort.channels(), 0);
  EXPECT_EQ(tooShort.lengthInMilliseconds(), 0);
}
