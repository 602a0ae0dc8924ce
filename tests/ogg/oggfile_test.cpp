/*
 * Tests how Ogg packets are read and replaced, whatever the codec. Input is either rendered page
 * by page in memory or copied from a fixture; a PlainFile then replaces a packet with setPacket()
 * and writes it with save(). The result is taken apart again by walkPages(), packetsOf() and
 * streamProblems(), which work on the raw bytes. Apart from the packets, the tests watch what a
 * save must leave alone: other streams, granule positions and pages that need no new number.
 */
#include <gtest/gtest.h>

#include <random>

#include "ogg/oggtestutil.h"
#include "orvalo/core/bytevectorlist.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/ogg/oggpage.h"
#include "support/failingstream.h"
#include "support/testutil.h"

using namespace Orvalo;
using namespace OggTest;

namespace {

ByteVector filled(unsigned int size, char fill) { return ByteVector(size, fill); }

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes
// everywhere. Unlike a constant fill, noise reveals pieces of a packet that were swapped or
// shifted.
ByteVector noise(unsigned int size, unsigned int seed)
{
  std::mt19937 gen(seed);
  ByteVector v(size);
  for(unsigned int i = 0; i < size; ++i)
    v[static_cast<int>(i)] = static_cast<char>(gen() & 0xFF);
  return v;
}

std::string str(const ByteVector &v) { return std::string(v.data(), v.size()); }

ByteVector bytesOf(const std::string &s)
{
  return ByteVector(s.data(), static_cast<unsigned int>(s.size()));
}

// With continued set, the first packet carries on from the page before; with completed unset, the
// last one goes on to the next page. Callers pass granule -1 for a page on which no packet ends.
// The position is set before rendering so that it is part of the bytes.
ByteVector renderPage(const ByteVectorList &packets, int sequence, bool continued, bool completed,
                      long long granule, bool last = false, unsigned int serial = 0xABCD)
{
  Ogg::Page page(packets, serial, sequence, continued, completed, last);
  page.header()->setAbsoluteGranularPosition(granule);
  return page.render();
}

// Packet 0 on page 0; packet 1 (20000 bytes) over pages 1 to 3, whose last
// page also holds packet 2; packets 3 and 4 on page 4, the last.  A page of
// another stream lies between pages 1 and 2.
struct SpanningStream
{
  ByteVector p0 = filled(30, 'h');
  ByteVector p1 = noise(20000, 1);
  ByteVector p2 = filled(50, 's');
  ByteVector p3 = filled(40, 'a');
  ByteVector p4 = filled(40, 'b');

  static ByteVector foreign()
  {
    return renderPage({ filled(77, 'f') }, 0, false, true, 0, false, 0x9999);
  }

  // 8160 is 32 * 255, so the lacing values of pages 1 and 2 are all 255 and leave the packet open.
  // The remaining 20000 - 16320 = 3680 bytes go on page 3 and end there.
  ByteVector render() const
  {
    ByteVector file = renderPage({ p0 }, 0, false, true, 0);
    file.append(renderPage({ p1.mid(0, 8160) }, 1, false, false, -1));
    file.append(foreign());
    file.append(renderPage({ p1.mid(8160, 8160) }, 2, true, false, -1));
    file.append(renderPage({ p1.mid(16320), p2 }, 3, true, true, 0));
    file.append(renderPage({ p3, p4 }, 4, false, true, 1000, true));
    return file;
  }
};

} // namespace

TEST(OggFile, packetSpanningThreePagesIsReadWholeAndRewrittenOnce)
{
  SpanningStream s;
  ByteVectorStream stream(s.render());
  PlainFile file(&stream);
  EXPECT_EQ(file.packet(1), s.p1);
  EXPECT_EQ(file.packetSize(1), 20000u);
  EXPECT_EQ(file.packet(2), s.p2);
  EXPECT_EQ(file.packet(4), s.p4);
  EXPECT_TRUE(file.packet(5).isEmpty());

  const ByteVector replacement = filled(100, 'n');
  file.setPacket(1, replacement);
  // The replacement is visible before it has been saved.
  EXPECT_EQ(file.packet(1), replacement);
  ASSERT_TRUE(file.save());

  const auto pages = walkPages(str(*stream.data()));
  // Pages 1 to 3 shrink to one page with the new packet and packet 2, 150 bytes together. With
  // page 0, the foreign page and the last page that makes four.
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(streamProblems(pages, 0xABCD), "");
  // The foreign page now follows the rewritten one, unchanged. Its header is 27 bytes plus one
  // lacing value, so the body starts at 28.
  EXPECT_EQ(pages[2].body, str(s.foreign().mid(28)));
  EXPECT_EQ(pages[3].granule, 1000);
  // The end-of-stream flag has to survive the renumbering of the last page.
  EXPECT_EQ(pages[3].flags & 0x04, 0x04);
  EXPECT_EQ(
      packetsOf(pages, 0xABCD),
      (std::vector<std::string>{ str(s.p0), str(replacement), str(s.p2), str(s.p3), str(s.p4) }));

  // The same object reads the changed file.
  EXPECT_EQ(file.packet(2), s.p2);
  EXPECT_EQ(file.packet(4), s.p4);
}

TEST(OggFile, emptyPacketsSharingASplitPageKeepTheirIndex)
{
  const ByteVector audio = filled(60, 'a');
  ByteVector bytes = renderPage({ filled(30, 'h') }, 0, false, true, 0);
  // An empty packet has no body bytes, only a lacing value of 0 in the segment table. Here the
  // table reads 100, 0, 0, 255, 45.
  bytes.append(renderPage({ filled(100, 'c'), ByteVector(), ByteVector(), filled(300, 's') }, 1,
                          false, true, 0));
  bytes.append(renderPage({ audio }, 2, false, true, 500, true));
  ByteVectorStream stream(bytes);
  PlainFile file(&stream);
  // Too large for one page, so the packets that shared the page with it have to be laid out anew
  // behind it. Losing an empty one would turn packet 4 into packet 3 or 2.
  const ByteVector big = noise(70000, 5);
  file.setPacket(1, big);
  ASSERT_TRUE(file.save());

  const auto pages = walkPages(str(*stream.data()));
  EXPECT_EQ(streamProblems(pages, 0xABCD), "");
  EXPECT_EQ(packetsOf(pages, 0xABCD),
            (std::vector<std::string>{ std::string(30, 'h'), str(big), "", "",
                                       std::string(300, 's'), str(audio) }));
}

// The save moves the rest of the file in blocks of 4 MiB; here an audio page
// header starts 20 bytes before the end of the first block and must be
// renumbered all the same, when the comment grows and when it shrinks back.
TEST(OggFile, renumberingReachesPagesAcrossTheMoveBlocks)
{
  ByteVector bytes = renderPage({ filled(30, 'h') }, 0, false, true, 0);
  bytes.append(renderPage({ filled(100, 'c') }, 1, false, true, 0));
  const ByteVector original = [&] {
    ByteVector b = bytes;
    // 5736 bytes of page, then pages of 4043 bytes: the header of page 1037
    // behind it begins at 4 MiB - 20.
    b.append(renderPage({ noise(5686, 7) }, 2, false, true, 100));
    // Neighbouring pages get different seeds, so a page written in its neighbour's place would not
    // pass unnoticed.
    for(int k = 1; k <= 1100; ++k)
      b.append(renderPage({ noise(4000, 8 + k % 5) }, 2 + k, false, true, 100 + k, k == 1100));
    return b;
  }();
  const auto originalPages = walkPages(str(original));
  // 1036 pages lie between the first one and page 1037: 5736 + 1036 * 4043 = 4194284, which is 4
  // MiB - 20. The sequence number takes bytes 18 to 21 of a page header, so the block boundary
  // cuts right through it. Changing a packet size above moves the header away from the boundary,
  // and this assertion then stops the test.
  ASSERT_EQ(originalPages[1037 + 2].offset - originalPages[2].offset, 4 * 1024 * 1024 - 20);
  const auto originalPackets = packetsOf(originalPages, 0xABCD);

  ByteVectorStream stream(original);
  const ByteVector big = noise(70000, 3);
  // The first turn grows the comment over several pages, the second restores the original 100
  // bytes. Each turn opens a new PlainFile on the stream the last one left.
  for(const ByteVector &comment : { big, filled(100, 'c') }) {
    PlainFile file(&stream);
    file.setPacket(1, comment);
    ASSERT_TRUE(file.save());
    const auto pages = walkPages(str(*stream.data()));
    EXPECT_EQ(streamProblems(pages, 0xABCD), "");
    auto expected = originalPackets;
    expected[1] = str(comment);
    EXPECT_EQ(packetsOf(pages, 0xABCD), expected);
  }
  // Growing and shrinking back gives the same bytes, including every sequence number and checksum.
  EXPECT_EQ(*stream.data(), original);
}

TEST(OggFile, packetThatStillFitsLeavesFollowingPagesUntouched)
{
  SpanningStream s;
  const ByteVector original = s.render();
  ByteVectorStream stream(original);
  PlainFile file(&stream);
  file.setPacket(0, filled(200, 'H'));
  ASSERT_TRUE(file.save());

  const ByteVector after = *stream.data();
  // A page header is 27 bytes plus one lacing value per started 255 bytes. Both 30 and 200 bytes
  // need just one, so the rest of the file moves from offset 58 to 228 but keeps its bytes and
  // page numbers.
  const unsigned int oldFirst = 27 + 1 + 30;
  const unsigned int newFirst = 27 + 1 + 200;
  EXPECT_EQ(after.mid(newFirst), original.mid(oldFirst));
  EXPECT_EQ(streamProblems(walkPages(str(after)), 0xABCD), "");
}

TEST(OggFile, commentGrowsPastOnePageAndShrinksBackOnRealFile)
{
  TestUtil::ScopedCopy copy("ogg/vorbis.ogg");
  const std::string original = copy.contents();
  const auto originalPages = walkPages(original);
  const unsigned int serial = originalPages.front().serial;
  const auto originalPackets = packetsOf(originalPages, serial);
  // Three header packets and at least one of audio, so that there is something behind the headers
  // to compare.
  ASSERT_GT(originalPackets.size(), 3u);

  // A comment packet of 200 KiB, as a large cover makes it.
  ByteVector big("\x03vorbis");
  big.append(noise(200 * 1024, 2));
  {
    PlainFile file(copy.c_str());
    ASSERT_EQ(str(file.packet(1)), originalPackets[1]);
    file.setPacket(1, big);
    ASSERT_TRUE(file.save());
  }
  std::string grown = copy.contents();
  bool whole = false;
  auto pages = walkPages(grown, &whole);
  EXPECT_TRUE(whole);
  EXPECT_EQ(streamProblems(pages, serial), "");
  // The packet has 204807 bytes, which at no more than 8160 a page needs 26 pages.
  EXPECT_GT(pages.size(), originalPages.size() + 20);
  auto packets = packetsOf(pages, serial);
  ASSERT_EQ(packets.size(), originalPackets.size());
  EXPECT_EQ(packets[1], str(big));
  for(size_t i = 0; i < packets.size(); ++i) {
    if(i != 1) {
      EXPECT_EQ(packets[i], originalPackets[i]) << "packet " << i;
    }
  }
  for(const RawPage &p : pages)
    EXPECT_LE(p.body.size(), 8160u);
  // The audio pages keep their granule positions.
  EXPECT_EQ(pages.back().granule, originalPages.back().granule);

  {
    PlainFile file(copy.c_str());
    file.setPacket(1, bytesOf(originalPackets[1]));
    ASSERT_TRUE(file.save());
  }
  // The comment is on one page again; the setup header keeps a page of its own.
  const std::string shrunk = copy.contents();
  pages = walkPages(shrunk, &whole);
  EXPECT_TRUE(whole);
  EXPECT_EQ(streamProblems(pages, serial), "");
  EXPECT_EQ(pages.size(), originalPages.size() + 1);
  EXPECT_EQ(packetsOf(pages, serial), originalPackets);
}

TEST(OggFile, savesOnlyTheFirstStreamOfMultiplexedFile)
{
  TestUtil::ScopedCopy copy("ogg/multiplexed.ogg");
  const auto before = walkPages(copy.contents());
  const unsigned int first = before.front().serial;
  // Zero stands for not found; the assertion behind the loop makes sure the file really has a
  // second stream.
  unsigned int second = 0;
  for(const RawPage &p : before) {
    if(p.serial != first)
      second = p.serial;
  }
  ASSERT_NE(second, 0u);
  const auto firstPackets = packetsOf(before, first);
  const auto secondPackets = packetsOf(before, second);

  ByteVector big("\x03vorbis");
  big.append(noise(70000, 3));
  {
    PlainFile file(copy.c_str());
    EXPECT_EQ(str(file.packet(1)), firstPackets[1]);
    EXPECT_EQ(str(file.packet(3)), firstPackets[3]);
    ASSERT_NE(file.lastPageHeader(), nullptr);
    EXPECT_EQ(file.lastPageHeader()->streamSerialNumber(), first);
    // As the muxer wrote it: 8000 samples plus 2^32.
    EXPECT_EQ(file.lastPageHeader()->absoluteGranularPosition(), 8000 + (1LL << 32));
    file.setPacket(1, big);
    ASSERT_TRUE(file.save());
  }
  bool whole = false;
  const auto after = walkPages(copy.contents(), &whole);
  EXPECT_TRUE(whole);
  EXPECT_EQ(streamProblems(after, first), "");
  // The pages of the second stream are moved by the save but must keep their own numbering.
  EXPECT_EQ(streamProblems(after, second), "");
  EXPECT_EQ(packetsOf(after, second), secondPackets);
  auto packets = packetsOf(after, first);
  ASSERT_EQ(packets.size(), firstPackets.size());
  EXPECT_EQ(packets[1], str(big));
  // With the old comment put back, a single comparison covers all the other packets.
  packets[1] = firstPackets[1];
  EXPECT_EQ(packets, firstPackets);
}

TEST(OggFile, chainedStreamBehindTheFirstIsKept)
{
  TestUtil::ScopedCopy copy("ogg/chained.ogg");
  const std::string before = copy.contents();
  const std::string single = TestUtil::readFile(TestUtil::dataPath("ogg/vorbis.ogg"));
  // The fixture starts with the whole of vorbis.ogg, so what lies beyond that length is the second
  // link.
  const std::string secondLink = before.substr(single.size());

  ByteVector big("\x03vorbis");
  big.append(noise(20000, 4));
  {
    PlainFile file(copy.c_str());
    file.setPacket(1, big);
    ASSERT_TRUE(file.save());
  }
  const std::string after = copy.contents();
  // Without this the unsigned subtraction below could wrap around.
  ASSERT_GT(after.size(), secondLink.size());
  EXPECT_EQ(after.substr(after.size() - secondLink.size()), secondLink);
  const auto pages = walkPages(after);
  EXPECT_EQ(streamProblems(pages, pages.front().serial), "");
}

TEST(OggFile, packetBeyondTheStreamIsIgnored)
{
  SpanningStream s;
  const ByteVector original = s.render();
  ByteVectorStream stream(original);
  PlainFile file(&stream);
  // The stream has packets 0 to 4. Setting number 9 is no error: save() succeeds and writes
  // nothing new.
  file.setPacket(9, filled(3, 'z'));
  EXPECT_TRUE(file.packet(9).isEmpty());
  EXPECT_TRUE(file.save());
  EXPECT_EQ(*stream.data(), original);
}

TEST(OggFile, streamWithoutPagesHasNoPacketsOrHeaders)
{
  // Opening and asking must cope with a search that finds no page at all; the headers are then
  // null and a packet is empty.
  ByteVectorStream stream(ByteVector("no pages in here at all", 23));
  PlainFile file(&stream);
  EXPECT_TRUE(file.packet(0).isEmpty());
  EXPECT_EQ(file.firstPageHeader(), nullptr);
  EXPECT_EQ(file.lastPageHeader(), nullptr);
}

TEST(OggFile, firstAndLastPageHeadersOfRealFile)
{
  PlainFile file(TestUtil::dataPath("ogg/opus.opus").c_str());
  ASSERT_NE(file.firstPageHeader(), nullptr);
  ASSERT_NE(file.lastPageHeader(), nullptr);
  EXPECT_EQ(file.firstPageHeader()->absoluteGranularPosition(), 0);
  EXPECT_TRUE(file.firstPageHeader()->firstPageOfStream());
  EXPECT_EQ(file.lastPageHeader()->absoluteGranularPosition(), 48312);
  EXPECT_TRUE(file.lastPageHeader()->lastPageOfStream());
}

TEST(OggFile, refusedWritesMakeSaveFalse)
{
  SpanningStream s;
  const ByteVector original = s.render();

  TestUtil::FailingStream readOnly(original, "x.ogg");
  readOnly.setReadOnly(true);
  PlainFile roFile(&readOnly);
  roFile.setPacket(1, filled(10, 'q'));
  EXPECT_FALSE(roFile.save());
  EXPECT_EQ(readOnly.data(), original);

  // The insert goes through; the renumbering of the later pages does not.
  TestUtil::FailingStream failing(original, "x.ogg");
  PlainFile file(&failing);
  file.setPacket(1, filled(10, 'q'));
  failing.failWritesAfter(95);
  // By now part of the file has changed, so only the return value is checked here and not the
  // data.
  EXPECT_FALSE(file.save());
}

TEST(OggFile, lastPageIsFoundBehindTrailingBytesAndWhateverItsCRC)
{
  const std::string original = TestUtil::readFile(TestUtil::dataPath("ogg/vorbis.ogg"));
  std::string tagged = original + "TAG" + std::string(125, ' ');
  std::string badCRC = original;
  // Byte 22 of a page header is the first of the checksum, and flipping some of its bits makes it
  // wrong for certain.
  badCRC[walkPages(original).back().offset + 22] ^= 0x55;
  for(const std::string &bytes : { tagged, badCRC }) {
    ByteVectorStream stream(bytesOf(bytes));
    PlainFile file(&stream);
    ASSERT_NE(file.lastPageHeader(), nullptr);
    EXPECT_EQ(file.lastPageHeader()->absoluteGranularPosition(), 8000);
  }
  // A capture pattern inside the last page's data is not a page.
  std::string fake = original;
  // Four bytes replace four, so the sizes in the segment table still hold. A search from the end
  // of the file meets this pattern before the real header and has to go on past it.
  fake.replace(fake.size() - 40, 4, "OggS");
  ByteVectorStream stream(bytesOf(fake));
  PlainFile file(&stream);
  ASSERT_NE(file.lastPageHeader(), nullptr);
  EXPECT_EQ(file.lastPageHeader()->absoluteGranularPosition(), 8000);
}
