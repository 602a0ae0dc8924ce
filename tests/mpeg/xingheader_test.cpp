/*
 * Builds tag blocks byte by byte and checks which of them MPEG::XingHeader accepts and which
 * counts it reads. Both tests run a table of cases, and the text in a case's first column names it
 * when an expectation fails.
 */
#include "orvalo/core/bytevector.h"
#include "orvalo/mpeg/xingheader.h"

#include "mpegtestutil.h"

#include <gtest/gtest.h>

using namespace Orvalo;
using TestUtil::be32;
using TestUtil::bytes;

namespace {

std::string xingBlock(const char *id, unsigned char flags, unsigned int frames, unsigned int size)
{
  // The three zeros and the flags byte form one big-endian 32-bit word, so with the identifier and
  // the two counts a block is 4 + 4 + 4 + 4 = 16 bytes.
  return std::string(id) + std::string(3, '\0') + static_cast<char>(flags) + be32(frames) +
         be32(size);
}

// The byte count stands before the frame count here, the reverse of the Xing block. The whole
// block is 4 + 6 + 4 + 4 + 14 = 32 bytes.
std::string vbriBlock(unsigned int frames, unsigned int size)
{
  // Identifier, version, delay, quality, bytes, frames, then table fields.
  return std::string("VBRI") + std::string(6, '\x01') + be32(size) + be32(frames) +
         std::string(14, '\0');
}

TEST(MPEGXingHeader, readsXingInfoAndVbri)
{
  const std::string lead(36, '\0');
  const struct
  {
    const char *name;
    std::string data;
    MPEG::XingHeader::HeaderType type;
    unsigned int frames;
    unsigned int size;
  } cases[] = {
    { "Xing", lead + xingBlock("Xing", 0x0F, 100, 41800), MPEG::XingHeader::Xing, 100, 41800 },
    { "Info", lead + xingBlock("Info", 0x03, 29, 6480), MPEG::XingHeader::Xing, 29, 6480 },
    { "Xing at an odd place", std::string(7, 'x') + xingBlock("Xing", 0x03, 5, 9),
      MPEG::XingHeader::Xing, 5, 9 },
    { "VBRI", lead + vbriBlock(250, 123456), MPEG::XingHeader::VBRI, 250, 123456 },
  };
  for(const auto &c : cases) {
    const MPEG::XingHeader h(bytes(c.data));
    EXPECT_TRUE(h.isValid()) << c.name;
    EXPECT_EQ(c.type, h.type()) << c.name;
    EXPECT_EQ(c.frames, h.totalFrames()) << c.name;
    EXPECT_EQ(c.size, h.totalSize()) << c.name;
  }
}

TEST(MPEGXingHeader, rejectsIncompleteHeaders)
{
  const std::string lead(36, '\0');
  // Both counts must be flagged, present and nonzero. The VBRI block behind the Info block would
  // be valid alone, so that case shows there is no falling back to it. The cut cases lack just the
  // last byte: 15 of 16, and 31 of 32.
  const struct
  {
    const char *why;
    std::string data;
  } cases[] = {
    { "nothing", lead },
    { "frame count flag only, VBRI behind",
      lead + xingBlock("Info", 0x01, 29, 6480) + vbriBlock(1, 1) },
    { "byte count flag only", lead + xingBlock("Xing", 0x02, 29, 6480) },
    { "zero frames", lead + xingBlock("Xing", 0x03, 0, 6480) },
    { "zero bytes", lead + xingBlock("Xing", 0x03, 10, 0) },
    { "cut short", lead + xingBlock("Xing", 0x03, 29, 6480).substr(0, 15) },
    { "VBRI cut short", lead + vbriBlock(250, 123456).substr(0, 31) },
  };
  for(const auto &c : cases)
    EXPECT_FALSE(MPEG::XingHeader(bytes(c.data)).isValid()) << c.why;
}

} // namespace
