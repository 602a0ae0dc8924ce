/*
 * Checks the ten bytes that open a tag and the footer that mirrors them. Bytes are parsed into
 * version, flags and size, and rendered again with fewer flags than were read. Data that is too
 * short or has an invalid size must not overwrite what an earlier parse stored, so several tests
 * parse into a header that already holds values.
 */
#include <gtest/gtest.h>

#include "id3v2/frametestutil.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/id3v2/id3v2footer.h"
#include "orvalo/id3v2/id3v2header.h"

using namespace Orvalo;

using FrameTestUtil::bytes;

TEST(ID3v2Header, defaults)
{
  ID3v2::Header header;
  EXPECT_EQ(4U, header.majorVersion());
  EXPECT_EQ(0U, header.revisionNumber());
  EXPECT_FALSE(header.unsynchronisation());
  EXPECT_FALSE(header.extendedHeader());
  EXPECT_FALSE(header.experimentalIndicator());
  EXPECT_FALSE(header.footerPresent());
  EXPECT_EQ(0U, header.tagSize());
  // The header counts towards the complete size even when the tag is empty.
  EXPECT_EQ(10U, header.completeTagSize());
  EXPECT_EQ(10U, ID3v2::Header::size());
  EXPECT_EQ(ByteVector("ID3"), ID3v2::Header::fileIdentifier());
}

// The size has seven bits per byte, so 2, 1 is 2 * 128 + 1 = 257. The complete size adds ten bytes
// for the header and ten more for a footer: 267 or 277. The flags are the upper four bits of their
// byte, from 0x80 for unsynchronisation down to 0x10 for the footer.
TEST(ID3v2Header, parsesVersionFlagsAndSize)
{
  struct Case
  {
    const char *name;
    ByteVector data;
    unsigned int version, revision;
    bool unsynchronisation, extended, experimental, footer;
    unsigned int tagSize, completeTagSize;
  } const cases[] = {
    { "plain24", bytes({ 'I', 'D', '3', 4, 0, 0x00, 0, 0, 2, 1 }), 4, 0, false, false, false, false,
      257, 267 },
    { "footer", bytes({ 'I', 'D', '3', 4, 0, 0x10, 0, 0, 2, 1 }), 4, 0, false, false, false, true,
      257, 277 },
    { "allFlags23", bytes({ 'I', 'D', '3', 3, 1, 0xF0, 0x7F, 0x7F, 0x7F, 0x7F }), 3, 1, true, true,
      true, true, 268435455, 268435475 },
    { "lowBitsIgnored", bytes({ 'I', 'D', '3', 2, 0, 0x0F, 0, 0, 0, 5 }), 2, 0, false, false, false,
      false, 5, 15 },
    { "unsynchronisedOnly", bytes({ 'I', 'D', '3', 3, 0, 0x80, 0, 1, 0, 0 }), 3, 0, true, false,
      false, false, 16384, 16394 },
  };

  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ID3v2::Header header(c.data);
    EXPECT_EQ(c.version, header.majorVersion());
    EXPECT_EQ(c.revision, header.revisionNumber());
    EXPECT_EQ(c.unsynchronisation, header.unsynchronisation());
    EXPECT_EQ(c.extended, header.extendedHeader());
    EXPECT_EQ(c.experimental, header.experimentalIndicator());
    EXPECT_EQ(c.footer, header.footerPresent());
    EXPECT_EQ(c.tagSize, header.tagSize());
    EXPECT_EQ(c.completeTagSize, header.completeTagSize());
  }
}

// 0x80 cannot occur in a synch-safe size. The size becomes 0 and the rest of the new data is
// dropped, so version 3, revision 2 and the flags of 0x90 are still those of the first parse.
TEST(ID3v2Header, sizeWithATopBitSetZeroesOnlyTheSize)
{
  ID3v2::Header header(bytes({ 'I', 'D', '3', 3, 2, 0x90, 0, 0, 2, 1 }));
  header.setData(bytes({ 'I', 'D', '3', 4, 0, 0x00, 0, 0, 0, 0x80 }));
  EXPECT_EQ(0U, header.tagSize());
  EXPECT_EQ(3U, header.majorVersion());
  EXPECT_EQ(2U, header.revisionNumber());
  EXPECT_TRUE(header.unsynchronisation());
  EXPECT_TRUE(header.footerPresent());
}

TEST(ID3v2Header, shortDataChangesNothing)
{
  ID3v2::Header header(bytes({ 'I', 'D', '3', 3, 0, 0, 0, 0, 2, 1 }));
  // One byte short of a header, so the size keeps its old value too instead of going to 0.
  header.setData(bytes({ 'I', 'D', '3', 4, 0, 0x10, 0, 0, 0 }));
  EXPECT_EQ(3U, header.majorVersion());
  EXPECT_EQ(257U, header.tagSize());
  EXPECT_FALSE(header.footerPresent());
}

TEST(ID3v2Header, rendersOnlyTheExperimentalFlag)
{
  ID3v2::Header header(bytes({ 'I', 'D', '3', 3, 7, 0xF0, 0, 0, 2, 1 }));
  // render() changes the header as well: it clears the flags that it does not write. The footer is
  // then no longer counted, and the complete size drops from 277 to 267. The revision is written
  // as 0.
  EXPECT_EQ(bytes({ 'I', 'D', '3', 3, 0, 0x20, 0, 0, 2, 1 }), header.render());
  EXPECT_FALSE(header.unsynchronisation());
  EXPECT_FALSE(header.extendedHeader());
  EXPECT_FALSE(header.footerPresent());
  EXPECT_TRUE(header.experimentalIndicator());
  EXPECT_EQ(267U, header.completeTagSize());

  ID3v2::Header written;
  written.setMajorVersion(3);
  // The largest size that four bytes of seven bits can hold.
  written.setTagSize(0x0FFFFFFF);
  EXPECT_EQ(bytes({ 'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F }), written.render());
  // Parsing the rendered bytes gives the same header back.
  const ID3v2::Header reparsed(written.render());
  EXPECT_EQ(3U, reparsed.majorVersion());
  EXPECT_EQ(0x0FFFFFFFU, reparsed.tagSize());
}

TEST(ID3v2Footer, isTheHeaderWithItsOwnIdentifier)
{
  ID3v2::Header header(bytes({ 'I', 'D', '3', 4, 0, 0x30, 0, 0, 2, 1 }));
  ID3v2::Footer footer;
  const ByteVector rendered = footer.render(&header);
  EXPECT_EQ(bytes({ '3', 'D', 'I', 4, 0, 0x20, 0, 0, 2, 1 }), rendered);
  // Apart from the identifier, footer and header agree byte for byte; 0x30 has become 0x20 in
  // both.
  EXPECT_EQ(header.render().mid(3), rendered.mid(3));
  EXPECT_EQ(10U, ID3v2::Footer::size());
  // Without a header there is nothing to mirror, so the result is empty.
  EXPECT_TRUE(footer.render(nullptr).isEmpty());
}
