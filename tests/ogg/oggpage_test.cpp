/*
 * Builds Ogg pages in memory and checks them from both sides: the raw header bytes that render
 * produces, and the state that a Page reports when it is built or read back from a stream. The
 * small helpers make filler packets and pull the lacing table out of rendered bytes. The later
 * tests cover packet placement and the way paginate spreads packets over several pages, where the
 * flags, granule position and sequence number of each page must agree with the packets it carries.
 */
#include <gtest/gtest.h>

#include "ogg/oggtestutil.h"
#include "orvalo/core/bytevectorlist.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/ogg/oggpage.h"
#include "orvalo/ogg/oggpageheader.h"
#include "support/bytes.h"

using namespace Orvalo;
using namespace OggTest;

namespace {

ByteVector packetOf(unsigned int size, char fill = 'x') { return ByteVector(size, fill); }

// Byte 26 of an Ogg page header counts the segments and the lacing table starts at byte 27. The
// argument must hold the whole table, since nothing here checks its length.
std::vector<unsigned char> lacingOf(const ByteVector &rendered)
{
  std::vector<unsigned char> v;
  // The cast to unsigned char keeps counts above 127 from turning negative where char is signed.
  const unsigned int n = static_cast<unsigned char>(rendered[26]);
  for(unsigned int i = 0; i < n; ++i)
    v.push_back(static_cast<unsigned char>(rendered[static_cast<int>(27 + i)]));
  return v;
}

} // namespace

// A packet takes a 255 for each full 255 bytes and then one smaller value that ends it, so 510
// bytes give 255, 255, 0. When the last packet is left open the ending value is missing, so the
// same 510 bytes give 255, 255.
TEST(OggPage, lacingValuesFollowPacketSizes)
{
  const struct
  {
    std::vector<unsigned int> sizes;
    // Applies to the last packet of the page; the packets before it are complete in each case.
    bool lastCompleted;
    std::vector<unsigned char> lacing;
  } cases[] = {
    { { 254 }, true, { 254 } },
    { { 255 }, true, { 255, 0 } },
    { { 255 }, false, { 255 } },
    { { 256 }, true, { 255, 1 } },
    { { 0 }, true, { 0 } },
    { { 510, 3 }, true, { 255, 255, 0, 3 } },
    { { 3, 510 }, false, { 3, 255, 255 } },
  };
  for(const auto &c : cases) {
    ByteVectorList packets;
    for(unsigned int s : c.sizes)
      packets.append(packetOf(s));
    Ogg::Page page(packets, 7, 1, false, c.lastCompleted);
    EXPECT_EQ(lacingOf(page.render()), c.lacing) << c.sizes.front() << " " << c.lastCompleted;
  }
}

TEST(OggPage, renderedPageReadsBackWithValidChecksum)
{
  ByteVectorList packets{ packetOf(300, 'a'), packetOf(510, 'b') };
  // The page starts with a continued packet, leaves its last packet open and is the last of its
  // stream. 510 is a multiple of 255, so the open packet fills its segments exactly.
  Ogg::Page built(packets, 0x12345678, 3, true, false, true);
  const ByteVector rendered = built.render();

  const auto raw = walkPages(std::string(rendered.data(), rendered.size()));
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_TRUE(raw[0].crcOk);
  // 0x01 marks a continued first packet and 0x04 the last page. The first-page bit 0x02 is absent
  // because the sequence number is 3.
  EXPECT_EQ(raw[0].flags, 0x01 | 0x04);
  EXPECT_EQ(raw[0].serial, 0x12345678u);
  EXPECT_EQ(raw[0].sequence, 3u);

  ByteVectorStream stream(rendered);
  PlainFile file(&stream);
  Ogg::Page read(&file, 0);
  const Ogg::PageHeader *h = read.header();
  ASSERT_TRUE(h->isValid());
  EXPECT_TRUE(h->firstPacketContinued());
  EXPECT_FALSE(h->lastPacketCompleted());
  EXPECT_TRUE(h->lastPageOfStream());
  EXPECT_FALSE(h->firstPageOfStream());
  EXPECT_EQ(h->packetSizes(), (List<int>{ 300, 510 }));
  // 300 bytes take the segments 255 and 45, and the open 510 bytes take 255 and 255, which makes
  // four table entries after the 27 fixed bytes.
  EXPECT_EQ(h->size(), 27 + 4);
  EXPECT_EQ(h->dataSize(), 810);
  EXPECT_EQ(read.packets(), packets);
  EXPECT_EQ(read.render(), rendered);
}

TEST(OggPage, firstPageFlagComesFromSequenceNumber)
{
  Ogg::PageHeader header;
  // Each explicit flag contradicts the sequence number set after it, and the rendered flag byte
  // must follow the number.
  header.setFirstPageOfStream(false);
  header.setPageSequenceNumber(0);
  EXPECT_EQ(header.render()[5] & 0x02, 0x02);
  header.setFirstPageOfStream(true);
  header.setPageSequenceNumber(4);
  EXPECT_EQ(header.render()[5] & 0x02, 0);
}

TEST(OggPage, headerWithoutSegmentsOrCaptureIsInvalid)
{
  Ogg::Page page(ByteVectorList{ packetOf(10) }, 1, 1);
  // Cutting at 27 bytes leaves the fixed header alone. With the count set to 0 it announces no
  // segments; shortTable below keeps the count of 1 for the 10-byte packet but lacks the table
  // entry.
  ByteVector noSegments = page.render().mid(0, 27);
  noSegments[26] = 0;
  ByteVector badCapture = page.render();
  badCapture[0] = 'X';
  const ByteVector shortTable = page.render().mid(0, 27);
  for(const ByteVector &bytes : { noSegments, badCapture, shortTable }) {
    ByteVectorStream stream(bytes);
    PlainFile file(&stream);
    Ogg::Page read(&file, 0);
    EXPECT_FALSE(read.header()->isValid());
    EXPECT_TRUE(read.packets().isEmpty());
  }
}

TEST(OggPage, granuleIsMinusOneOnlyWhereNoPacketEnds)
{
  // The open 255-byte packet does not end on this page, hence -1. In the next case the 5-byte
  // packet ends before the open one, which is enough for a granule position of 0.
  EXPECT_EQ(Ogg::Page(ByteVectorList{ packetOf(255) }, 1, 1, false, false)
                .header()
                ->absoluteGranularPosition(),
            -1);
  EXPECT_EQ(Ogg::Page(ByteVectorList{ packetOf(5), packetOf(255) }, 1, 1, false, false)
                .header()
                ->absoluteGranularPosition(),
            0);
  EXPECT_EQ(Ogg::Page(ByteVectorList{ packetOf(5) }, 1, 1).header()->absoluteGranularPosition(), 0);
}

TEST(OggPage, containsPacketPlacement)
{
  // The only packet is continued from an earlier page and also left open, so it is first and last
  // on the page but not a WholePacket.
  Ogg::Page one(ByteVectorList{ packetOf(255) }, 1, 1, true, false);
  one.setFirstPacketIndex(4);
  EXPECT_EQ(one.containsPacket(3), Ogg::Page::NotContained);
  EXPECT_EQ(one.containsPacket(5), Ogg::Page::NotContained);
  EXPECT_EQ(one.containsPacket(4), Ogg::Page::FirstOnPage | Ogg::Page::LastOnPage);

  Ogg::Page three(ByteVectorList{ packetOf(5), packetOf(5), packetOf(255) }, 1, 1, true, false);
  three.setFirstPacketIndex(0);
  // Packet 0 began on an earlier page and packet 2 runs on past this one, so only the middle
  // packet is whole.
  EXPECT_EQ(three.containsPacket(0), Ogg::Page::FirstOnPage);
  EXPECT_EQ(three.containsPacket(1), Ogg::Page::WholePacket);
  EXPECT_EQ(three.containsPacket(2), Ogg::Page::LastOnPage);

  Ogg::Page whole(ByteVectorList{ packetOf(5) }, 1, 1);
  whole.setFirstPacketIndex(0);
  EXPECT_EQ(whole.containsPacket(0),
            Ogg::Page::WholePacket | Ogg::Page::FirstOnPage | Ogg::Page::LastOnPage);
}

TEST(OggPage, paginateOnePageFallsBackToSplitPieces)
{
  // 254 packets of 1 byte need 254 segments: one page.
  ByteVectorList small;
  for(int i = 0; i < 254; ++i)
    small.append(packetOf(1));
  List<Ogg::Page *> pages = Ogg::Page::paginate(small, Ogg::Page::OnePage, 9, 2);
  // The list holds raw pointers; with auto-delete on, it frees the pages even when an ASSERT
  // leaves the test early.
  pages.setAutoDelete(true);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages.front()->packetCount(), 254u);

  // 70000 + 100 bytes need more than 255 segments: 8160-byte pieces.
  List<Ogg::Page *> split = Ogg::Page::paginate(ByteVectorList{ packetOf(70000), packetOf(100) },
                                                Ogg::Page::OnePage, 9, 2, false, false, true);
  split.setAutoDelete(true);
  // 70000 is 8 times 8160 plus 4720, which gives nine pieces, and the 100-byte packet takes the
  // tenth page. 8160 is 32 times 255, so a full piece needs no ending lacing value.
  ASSERT_EQ(split.size(), 10u);
  int n = 0;
  for(const Ogg::Page *p : split) {
    const bool lastPieceOfFirst = n == 8;
    const bool secondPacket = n == 9;
    EXPECT_EQ(p->pageSequenceNumber(), 2 + n);
    EXPECT_EQ(p->header()->packetSizes(), List<int>{ secondPacket       ? 100
                                                     : lastPieceOfFirst ? 70000 - 8 * 8160
                                                                        : 8160 });
    EXPECT_EQ(p->header()->firstPacketContinued(), n > 0 && !secondPacket) << n;
    // The final page holds all 100 bytes of its packet, yet counts as not completed because the
    // paginate call passes false for the last packet. Its granule position is therefore -1 as
    // well.
    EXPECT_EQ(p->header()->lastPacketCompleted(), lastPieceOfFirst) << n;
    EXPECT_EQ(p->header()->absoluteGranularPosition(), lastPieceOfFirst ? 0 : -1) << n;
    EXPECT_EQ(p->header()->lastPageOfStream(), secondPacket) << n;
    ++n;
  }
}

TEST(OggPage, splitPacketsKeepsAnEmptyPacketOnAPageOfItsOwn)
{
  List<Ogg::Page *> pages = Ogg::Page::paginate(ByteVectorList{ ByteVector(), packetOf(3) },
                                                Ogg::Page::SplitPackets, 1, 0);
  pages.setAutoDelete(true);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages.front()->header()->packetSizes(), List<int>{ 0 });
  // An empty packet still needs one lacing value of 0; without that entry a reader could not tell
  // that the packet exists.
  EXPECT_EQ(lacingOf(pages.front()->render()), std::vector<unsigned char>{ 0 });
  EXPECT_EQ(pages.back()->header()->packetSizes(), List<int>{ 3 });
}
