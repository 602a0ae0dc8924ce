/*
 * Checks how APE::Footer parses a 32-byte block, answers queries about its flags and size, and
 * renders it back as footer or header. Input and expected output both come from footerBytes, so
 * comparing a rendered block covers the identifier, version, size, count, flags and trailing zero
 * bytes at once.
 */
#include <gtest/gtest.h>

#include "orvalo/ape/apefooter.h"
#include "tests/ape/apetestfile.h"

using namespace Orvalo;

namespace {

ByteVector block(unsigned int version, unsigned int tagSize, unsigned int itemCount,
                 unsigned int flags)
{
  return footerBytes(tagSize, itemCount, flags, version);
}

} // namespace

TEST(APEFooter, parsesFieldsAndFlags)
{
  struct Case
  {
    unsigned int flags;
    bool headerPresent;
    bool footerPresent;
    bool isHeader;
  };
  const Case cases[] = {
    { 0x00000000, false, true, false },
    { 0x80000000, true, true, false },
    { 0xA0000000, true, true, true },
    { 0x40000000, false, false, false },
    // Undefined bits are ignored.
    { 0x1FFFFFFF, false, true, false },
  };
  for(const Case &c : cases) {
    const APE::Footer footer(block(2000, 100, 3, c.flags));
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(2000u, footer.version());
    EXPECT_EQ(100u, footer.tagSize());
    EXPECT_EQ(3u, footer.itemCount());
    EXPECT_EQ(c.headerPresent, footer.headerPresent());
    EXPECT_EQ(c.footerPresent, footer.footerPresent());
    EXPECT_EQ(c.isHeader, footer.isHeader());
    // The stored size leaves the header out, so a present header adds 32: 100 + 32 = 132.
    EXPECT_EQ(c.headerPresent ? 132u : 100u, footer.completeTagSize());
  }
}

TEST(APEFooter, shortDataChangesNothing)
{
  APE::Footer footer(block(2000, 100, 3, 0x80000000));
  // 31 bytes are one short of a block, so none of the new fields may be taken over.
  footer.setData(block(1000, 50, 1, 0).mid(0, 31));
  EXPECT_EQ(2000u, footer.version());
  EXPECT_EQ(100u, footer.tagSize());
  EXPECT_TRUE(footer.headerPresent());

  const APE::Footer fresh;
  EXPECT_EQ(0u, fresh.version());
  EXPECT_TRUE(fresh.footerPresent());
  EXPECT_FALSE(fresh.headerPresent());
  EXPECT_EQ(0u, fresh.completeTagSize());
}

TEST(APEFooter, rendersVersion2000WithoutFooterAbsentFlag)
{
  // A version 1000 footer with the no-footer flag and stray bits set.
  APE::Footer footer(block(1000, 64, 2, 0xC0000007));
  // 0xC0000007 loses 0x40000000 and the low bits 7, which leaves 0x80000000; the header adds
  // 0x20000000 to mark itself.
  EXPECT_EQ(block(2000, 64, 2, 0x80000000), footer.renderFooter());
  EXPECT_EQ(block(2000, 64, 2, 0xA0000000), footer.renderHeader());

  footer.setHeaderPresent(false);
  EXPECT_EQ(block(2000, 64, 2, 0), footer.renderFooter());
  EXPECT_TRUE(footer.renderHeader().isEmpty());
}

TEST(APEFooter, completeTagSizeDoesNotWrap)
{
  // 0xFFFFFFF0 + 32 would wrap to 0x10 in 32 bits, so the sum stops at the largest value.
  const APE::Footer footer(block(2000, 0xFFFFFFF0, 0, 0x80000000));
  EXPECT_EQ(0xFFFFFFFFu, footer.completeTagSize());
}
