/*
 * Checks chapter (CHAP) and table of contents (CTOC) frames, both of which carry an element
 * identifier, fixed fields and a list of embedded frames. The helpers build the expected bytes by
 * hand, so a test can parse them, look at the fields and then compare a render with those bytes as
 * hex. Most frames are built directly, while tests of compression and nesting go through the
 * FrameFactory, which handles those for the embedded frames too. Further tests read sample MP3
 * files and look up frames by element identifier or by the top-level flag. A table refers to its
 * chapters by identifier alone, so going from one to the other takes a lookup in the tag.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "orvalo/id3v2/frames/attachedpictureframe.h"
#include "orvalo/id3v2/frames/chapterframe.h"
#include "orvalo/id3v2/frames/podcastframe.h"
#include "orvalo/id3v2/frames/tableofcontentsframe.h"
#include "orvalo/id3v2/frames/textidentificationframe.h"
#include "orvalo/id3v2/frames/urllinkframe.h"
#include "orvalo/id3v2/id3v2synchdata.h"

#include "id3v2/frames/fixtureframes.h"
#include "id3v2/frametestutil.h"

using namespace Orvalo;
using namespace Orvalo::ID3v2;
using FixtureFrames::FixtureTag;
using FrameTestUtil::bytes;
using FrameTestUtil::frame;
using FrameTestUtil::hex;
using FrameTestUtil::text;

namespace {

// An offset of 0xffffffff counts as not given: toString() leaves it out. chapterBody() appends
// this value twice, for the start and the end offset.
const ByteVector unused = bytes({ 0xff, 0xff, 0xff, 0xff });

// The body is the identifier, a zero byte and four 32-bit big-endian numbers, so it takes 17 bytes
// plus the length of the identifier. "ch1" gives 20 bytes, and 10000 is stored as 00 00 27 10.
ByteVector chapterBody(const char *id, unsigned int start, unsigned int end)
{
  return text(id) + bytes({ 0 }) + ByteVector::fromUInt(start, true) +
         ByteVector::fromUInt(end, true) + unused + unused;
}

// The leading zero byte is the text encoding, Latin-1. Its length has to be given, since "\0" as a
// plain C string would be empty. The version must match that of the enclosing frame, as it decides
// how the size is written.
ByteVector title(const std::string &s, unsigned int version = 4)
{
  return frame("TIT2", ByteVector("\0", 1) + text(s), version);
}

// Returns the text of the first TIT2. Without one the result is an empty string, so comparing with
// a non-empty title also proves that the frame exists.
String embeddedTitle(const FrameList &frames)
{
  for(Frame *f : frames) {
    if(f->frameID() == "TIT2")
      return f->toString();
  }
  return String();
}

// CHAP frames nested inside each other, `levels` deep, built in one pass:
// every frame's size is known from the sizes of those inside it.
ByteVector nestedChapters(unsigned int levels)
{
  std::vector<unsigned int> sizes(levels);
  unsigned int inner = 0;
  // Sizes are worked out from the innermost frame outwards. A body has 18 bytes of its own ("c",
  // its terminator and 16 bytes of numbers), and each nested frame adds a 10-byte header. Three
  // levels give 74, 46 and 18. Testing before the decrement keeps the unsigned index from wrapping
  // below zero, and no levels at all give an empty vector.
  for(unsigned int i = levels; i-- > 0;) {
    sizes[i] = 18 + inner;
    inner = sizes[i] + 10;
  }
  ByteVector v;
  // Embedded frames come last in a body, so nothing has to be written after the inner frame.
  // Appending header and fields from the outside in therefore gives the whole chain without
  // copying inner frames again at each level.
  for(unsigned int i = 0; i < levels; ++i) {
    v.append("CHAP");
    v.append(SynchData::fromUInt(sizes[i]));
    v.append(bytes({ 0, 0 }));
    // The start time records the level, 0 for the outermost, so that a reader can tell how deep it
    // has got.
    v.append(chapterBody("c", i, i + 1));
  }
  return v;
}

// A version 2.4 frame with a zlib-compressed body and its data length.
ByteVector compressedFrame(const char *id, const ByteVector &body)
{
  // compressBound() gives the worst case for the buffer. compress() then sets size to the length
  // really used, and only that many bytes go into the frame.
  uLongf size = compressBound(body.size());
  std::vector<Bytef> out(size);
  compress(out.data(), &size, reinterpret_cast<const Bytef *>(body.data()), body.size());
  const ByteVector stored = SynchData::fromUInt(body.size()) +
                            ByteVector(reinterpret_cast<const char *>(out.data()), size);
  // 0x09 joins compression (0x08) with the data length indicator (0x01), the synch-safe
  // uncompressed size placed before the stream.
  return frame(id, stored, 4, 0, 0x09);
}

} // namespace

TEST(ChapterFrame, readsFieldsAndEmbeddedTitle)
{
  ChapterFrame chapter(nullptr, frame("CHAP", chapterBody("ch1", 0, 10000) + title("Intro")));
  EXPECT_EQ(ByteVector("ch1"), chapter.elementID());
  EXPECT_EQ(0u, chapter.startTime());
  EXPECT_EQ(10000u, chapter.endTime());
  EXPECT_EQ(0xffffffffu, chapter.startOffset());
  EXPECT_EQ(0xffffffffu, chapter.endOffset());
  ASSERT_EQ(1u, chapter.embeddedFrameList().size());
  ASSERT_EQ(1u, chapter.embeddedFrameList("TIT2").size());
  EXPECT_EQ(String("Intro"), chapter.embeddedFrameList("TIT2").front()->toString());
  EXPECT_TRUE(chapter.embeddedFrameList("TPE1").isEmpty());
  EXPECT_EQ(String("ch1: start time: 0, end time: 10000, sub-frames: [ TIT2 ]"),
            chapter.toString());
  // Rendering a frame just read must give back the same bytes, including the unused offsets and
  // the embedded title.
  EXPECT_EQ(hex(frame("CHAP", chapterBody("ch1", 0, 10000) + title("Intro"))),
            hex(chapter.render()));
}

TEST(ChapterFrame, describesOffsetsWhenUsed)
{
  // Each offset is judged by itself: the start offset of 3 is shown although the end offset is
  // unused.
  ChapterFrame chapter("c", 1, 2, 3, 0xffffffff);
  EXPECT_EQ(String("c: start time: 1, end time: 2, start offset: 3"), chapter.toString());
  // 4000000000 does not fit a signed 32-bit number, so this also checks that offsets are printed
  // as unsigned.
  chapter.setEndOffset(4000000000u);
  EXPECT_EQ(String("c: start time: 1, end time: 2, start offset: 3, end offset: 4000000000"),
            chapter.toString());
}

TEST(ChapterFrame, ignoresShortBodies)
{
  ChapterFrame chapter("keep", 5, 6, 7, 8);
  // The full body would be 20 bytes; 17 leave just one byte of the end offset. The identifier and
  // both times are complete in it, yet none is taken over: a short body changes nothing instead of
  // filling some fields.
  chapter.setData(frame("CHAP", chapterBody("ch1", 0, 1).mid(0, 17)));
  EXPECT_EQ(ByteVector("keep"), chapter.elementID());
  EXPECT_EQ(5u, chapter.startTime());
}

TEST(ChapterFrame, setElementIdDropsOneTerminator)
{
  ChapterFrame chapter(ByteVector("ch1\0", 4), 0, 0, 0, 0);
  EXPECT_EQ(ByteVector("ch1"), chapter.elementID());
  // One trailing zero is taken as the terminator and dropped. A second one stays part of the
  // identifier.
  chapter.setElementID(ByteVector("x\0\0", 3));
  EXPECT_EQ(ByteVector("x\0", 2), chapter.elementID());
}

TEST(ChapterFrame, ownsAndRemovesEmbeddedFrames)
{
  FrameList frames;
  auto *t = new TextIdentificationFrame("TIT2", String::Latin1);
  t->setText("Part one");
  auto *p = new TextIdentificationFrame("TPE1", String::Latin1);
  p->setText("Someone");
  frames.append(t);
  frames.append(p);
  ChapterFrame chapter("c1", 0, 100, 0xffffffff, 0xffffffff, frames);
  ASSERT_EQ(2u, chapter.embeddedFrameList().size());
  // The same pointer comes back, so the chapter holds the frames it was given and not copies of
  // them.
  EXPECT_EQ(t, chapter.embeddedFrameList("TIT2").front());
  EXPECT_EQ(2u, chapter.embeddedFrameListMap().size());

  // Passing false takes the frame out of the chapter without deleting it. The caller owns it
  // again, hence the delete below.
  chapter.removeEmbeddedFrame(p, false);
  EXPECT_EQ(1u, chapter.embeddedFrameList().size());
  EXPECT_TRUE(chapter.embeddedFrameListMap().find("TPE1") == chapter.embeddedFrameListMap().end() ||
              chapter.embeddedFrameList("TPE1").isEmpty());
  delete p;

  chapter.addEmbeddedFrame(new TextIdentificationFrame("TIT2", String::Latin1));
  // Removal by identifier takes out every match, here both the first title and the one just added.
  chapter.removeEmbeddedFrames("TIT2");
  EXPECT_TRUE(chapter.embeddedFrameList().isEmpty());
  EXPECT_EQ(String("c1: start time: 0, end time: 100"), chapter.toString());
}

TEST(ChapterFrame, rendersEmbeddedFramesInItsOwnVersion)
{
  // 200 characters and the encoding byte make 201 bytes. The length has to exceed 127, because up
  // to there the plain and the synch-safe form of a size are the same.
  const std::string longTitle(200, 'x');
  auto *t = new TextIdentificationFrame("TIT2", String::Latin1);
  t->setText(String(longTitle));
  FrameList frames;
  frames.append(t);
  ChapterFrame chapter("c", 0, 1, 0xffffffff, 0xffffffff, frames);

  // 201 bytes: synch-safe 00 00 01 49 for 2.4, plain 00 00 00 C9 for 2.3.
  EXPECT_EQ(hex(frame("CHAP", chapterBody("c", 0, 1) + title(longTitle, 4), 4)),
            hex(chapter.render()));
  // Only the chapter's version changes. The embedded title must follow it, although its own header
  // is not touched here.
  chapter.header()->setVersion(3);
  EXPECT_EQ(hex(frame("CHAP", chapterBody("c", 0, 1) + title(longTitle, 3), 3)),
            hex(chapter.render()));
}

TEST(ChapterFrame, leavesOutEmbeddedFramesThatWouldEndTheList)
{
  // An empty frame would stop the next read of the chapter right there.
  FrameList frames;
  // This frame has a header but a size of zero. It comes before the title, so writing it out would
  // hide the title from a later reader.
  frames.append(new PodcastFrame(frame("PCST", ByteVector())));
  auto *t = new TextIdentificationFrame("TIT2", String::Latin1);
  t->setText("After");
  frames.append(t);
  ChapterFrame chapter("c", 0, 1, 0xffffffff, 0xffffffff, frames);
  const ByteVector rendered = chapter.render();
  EXPECT_EQ(hex(frame("CHAP", chapterBody("c", 0, 1) + title("After"))), hex(rendered));

  ChapterFrame again(nullptr, rendered);
  EXPECT_EQ(String("After"), embeddedTitle(again.embeddedFrameList()));
}

TEST(ChapterFrame, embeddedListEndsAtTheFirstBadFrame)
{
  // The middle frame has a correct size and only its lower-case identifier is invalid. A reader
  // could step over it, but the list ends there and "two" is not read.
  const ByteVector body =
      chapterBody("c", 0, 1) + title("one") + ByteVector("tit2\0\0\0\x02\0\0ab", 12) + title("two");
  ChapterFrame chapter(nullptr, frame("CHAP", body));
  ASSERT_EQ(1u, chapter.embeddedFrameList().size());
  EXPECT_EQ(String("one"), chapter.embeddedFrameList().front()->toString());
}

TEST(ChapterFrame, clipsAnEmbeddedFrameThatRunsPastTheChapter)
{
  // The TIT2 claims 9 bytes but only 4 follow: it is cut and ends the list.
  const ByteVector body = chapterBody("c", 0, 1) + ByteVector("TIT2\0\0\0\x09\0\0\0abc", 14);
  ChapterFrame chapter(nullptr, frame("CHAP", body));
  ASSERT_EQ(1u, chapter.embeddedFrameList().size());
  // The four bytes left are the encoding byte and "abc", so the clipped frame still yields its
  // text.
  EXPECT_EQ(String("abc"), chapter.embeddedFrameList().front()->toString());
}

TEST(ChapterFrame, boundsNestingDepth)
{
  // Far deeper than any stack would take without a bound.
  const unsigned int levels = 50000;
  const ByteVector chain = nestedChapters(levels);
  Frame *top = FrameFactory::instance()->createFrame(chain, 4U);
  auto *chapter = dynamic_cast<ChapterFrame *>(top);
  ASSERT_NE(nullptr, chapter);

  unsigned int depth = 1;
  // Walks down one chapter at a time. On each pass depth equals the level of the chapter just
  // reached, which must match its start time; after the loop it is the number of chapters seen.
  while(!chapter->embeddedFrameList().isEmpty()) {
    ASSERT_EQ(1u, chapter->embeddedFrameList().size());
    chapter = dynamic_cast<ChapterFrame *>(chapter->embeddedFrameList().front());
    ASSERT_NE(nullptr, chapter);
    EXPECT_EQ(depth, chapter->startTime());
    ++depth;
  }
  // The top chapter and three nested ones read their embedded frames; the
  // fifth keeps its fields only.
  EXPECT_EQ(5u, depth);
  EXPECT_EQ(4u, chapter->startTime());
  // The nested chapters belong to the top one, so it may only be deleted after the last look at
  // chapter.
  delete top;
}

TEST(ChapterFrame, doesNotInflateInsideInflatedBytes)
{
  const ByteVector inner =
      compressedFrame("TIT2", ByteVector("\0", 1) + text(std::string(500, 'a')));

  // A plain chapter reads a compressed title.
  Frame *plain =
      FrameFactory::instance()->createFrame(frame("CHAP", chapterBody("c", 0, 1) + inner), 4U);
  auto *chapter = dynamic_cast<ChapterFrame *>(plain);
  ASSERT_NE(nullptr, chapter);
  ASSERT_EQ(1u, chapter->embeddedFrameList().size());
  // The inflated body has 501 bytes; the encoding byte is not part of the text.
  EXPECT_EQ(500u, chapter->embeddedFrameList().front()->toString().size());
  delete plain;

  // A compressed chapter reads plain frames, but a compressed one ends the
  // list: each inflation may multiply the size again.
  const ByteVector body = chapterBody("c", 0, 1) + title("plain") + inner + title("after");
  Frame *packed = FrameFactory::instance()->createFrame(compressedFrame("CHAP", body), 4U);
  chapter = dynamic_cast<ChapterFrame *>(packed);
  ASSERT_NE(nullptr, chapter);
  EXPECT_EQ(ByteVector("c"), chapter->elementID());
  ASSERT_EQ(1u, chapter->embeddedFrameList().size());
  EXPECT_EQ(String("plain"), chapter->embeddedFrameList().front()->toString());
  delete packed;

  // The same holds below a nested table inside the compressed chapter.
  const ByteVector nested = frame("CTOC", ByteVector("t\0\0\0", 4) + inner);
  packed = FrameFactory::instance()->createFrame(
      compressedFrame("CHAP", chapterBody("c", 0, 1) + nested), 4U);
  chapter = dynamic_cast<ChapterFrame *>(packed);
  ASSERT_NE(nullptr, chapter);
  ASSERT_EQ(1u, chapter->embeddedFrameList().size());
  auto *toc = dynamic_cast<TableOfContentsFrame *>(chapter->embeddedFrameList().front());
  ASSERT_NE(nullptr, toc);
  EXPECT_TRUE(toc->embeddedFrameList().isEmpty());
  delete packed;
}

TEST(ChapterFrame, findsByElementId)
{
  for(const char *name : { "chapters-v24.mp3", "chapters-v23.mp3", "chapters-ffmpeg.mp3" }) {
    SCOPED_TRACE(name);
    FixtureTag fixture(name);
    ChapterFrame *ch1 = ChapterFrame::findByElementID(&fixture.tag, "ch1");
    ASSERT_NE(nullptr, ch1);
    EXPECT_EQ(ByteVector("ch1"), ch1->elementID());
    // Identifiers must match in full, so the prefix "ch" finds nothing. "toc" does exist in these
    // files, but on a CTOC frame, which a chapter lookup passes over.
    EXPECT_EQ(nullptr, ChapterFrame::findByElementID(&fixture.tag, "ch"));
    EXPECT_EQ(nullptr, ChapterFrame::findByElementID(&fixture.tag, "toc"));
  }
}

TEST(ChapterFrame, readsMutagenChaptersOfBothVersions)
{
  for(const char *name : { "chapters-v24.mp3", "chapters-v23.mp3" }) {
    SCOPED_TRACE(name);
    FixtureTag fixture(name);
    ASSERT_EQ(3u, fixture.tag.frameList("CHAP").size());

    ChapterFrame *ch0 = ChapterFrame::findByElementID(&fixture.tag, "ch0");
    ASSERT_NE(nullptr, ch0);
    EXPECT_EQ(String("ch0: start time: 0, end time: 300, sub-frames: [ TIT2 ]"), ch0->toString());
    EXPECT_EQ(String("Intro \xe2\x99\xaa", String::UTF8), embeddedTitle(ch0->embeddedFrameList()));

    ChapterFrame *ch1 = ChapterFrame::findByElementID(&fixture.tag, "ch1");
    ASSERT_NE(nullptr, ch1);
    EXPECT_EQ(300u, ch1->startTime());
    EXPECT_EQ(700u, ch1->endTime());
    EXPECT_EQ(400u, ch1->startOffset());
    EXPECT_EQ(800u, ch1->endOffset());
    ASSERT_EQ(4u, ch1->embeddedFrameList().size());
    EXPECT_EQ(String("Middle"), embeddedTitle(ch1->embeddedFrameList()));
    EXPECT_EQ(String("Guest"), ch1->embeddedFrameList("TPE1").front()->toString());
    auto *url = dynamic_cast<UserUrlLinkFrame *>(ch1->embeddedFrameList("WXXX").front());
    ASSERT_NE(nullptr, url);
    EXPECT_EQ(String("http://example.org/ch1"), url->url());
    auto *picture = dynamic_cast<AttachedPictureFrame *>(ch1->embeddedFrameList("APIC").front());
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(String("ch1 [image/png]"), picture->toString());
    EXPECT_EQ(101u, picture->picture().size());

    // A 272-byte comment, whose size reads differently as plain and as
    // synch-safe number: the embedded frames follow the tag's version.
    ChapterFrame *ch2 = ChapterFrame::findByElementID(&fixture.tag, "ch2");
    ASSERT_NE(nullptr, ch2);
    ASSERT_EQ(1u, ch2->embeddedFrameList().size());
    // 272 is 00 00 01 10 as a plain number and 00 00 02 10 as a synch-safe one. Reading the plain
    // form as synch-safe would give 144 and cut the comment short.
    EXPECT_EQ(272u, ch2->embeddedFrameList("COMM").front()->size());
    EXPECT_EQ(String(std::string(266, 'n')), ch2->embeddedFrameList("COMM").front()->toString());
  }
}

TEST(ChapterFrame, readsFfmpegChapters)
{
  FixtureTag fixture("chapters-ffmpeg.mp3");
  TableOfContentsFrame *toc = TableOfContentsFrame::findTopLevel(&fixture.tag);
  ASSERT_NE(nullptr, toc);
  EXPECT_EQ(String("toc: top level: true, ordered: true, chapters: [ ch0, ch1 ]"), toc->toString());
  const char *titles[] = { "Opening", "Closing" };
  // Chapters adjoin, so three times describe two of them: chapter i runs from times[i] to times[i
  // + 1].
  const unsigned int times[] = { 0, 400, 1000 };
  unsigned int i = 0;
  for(const ByteVector &id : toc->childElements()) {
    ChapterFrame *chapter = ChapterFrame::findByElementID(&fixture.tag, id);
    ASSERT_NE(nullptr, chapter);
    EXPECT_EQ(times[i], chapter->startTime());
    EXPECT_EQ(times[i + 1], chapter->endTime());
    EXPECT_EQ(String(titles[i]), embeddedTitle(chapter->embeddedFrameList()));
    ++i;
  }
  // Without this count the test would pass on a table with no children, as the loop would check
  // nothing.
  EXPECT_EQ(2u, i);
}

TEST(TableOfContentsFrame, readsAndRendersFlagsAndChildren)
{
  // After the identifier come the flags, 0x02 for top level and 0x01 for ordered, and then the
  // number of children. The literal is split because "\x02" followed by "c" would be read as one
  // longer hex escape.
  const ByteVector body = ByteVector("toc\0\x03\x02"
                                     "ch1\0ch2\0",
                                     14);
  TableOfContentsFrame toc(nullptr, frame("CTOC", body));
  EXPECT_EQ(ByteVector("toc"), toc.elementID());
  EXPECT_TRUE(toc.isTopLevel());
  EXPECT_TRUE(toc.isOrdered());
  EXPECT_EQ(2u, toc.entryCount());
  ByteVectorList expected;
  expected.append("ch1");
  expected.append("ch2");
  EXPECT_EQ(expected, toc.childElements());
  EXPECT_EQ(String("toc: top level: true, ordered: true, chapters: [ ch1, ch2 ]"), toc.toString());
  EXPECT_EQ(hex(frame("CTOC", body)), hex(toc.render()));

  toc.setIsTopLevel(false);
  // Index 14 is the flags byte, after the 10-byte frame header and the four bytes of "toc" with
  // its terminator. Only the ordered bit is left.
  EXPECT_EQ(0x01, toc.render().at(10 + 4));
}

TEST(TableOfContentsFrame, editsChildren)
{
  ByteVectorList children;
  children.append(ByteVector("ch1\0", 4));
  children.append("ch2");
  TableOfContentsFrame toc(ByteVector("toc\0", 4), children);
  EXPECT_EQ(ByteVector("toc"), toc.elementID());
  EXPECT_FALSE(toc.isTopLevel());
  EXPECT_FALSE(toc.isOrdered());

  // As with the table's own identifier, one trailing zero is dropped from each child, whether set
  // as a list or added singly. Otherwise "ch1" would not compare equal to the identifier of its
  // chapter.
  toc.setChildElements(children);
  EXPECT_EQ(ByteVector("ch1"), toc.childElements().front());
  toc.addChildElement(ByteVector("ch3\0", 4));
  EXPECT_EQ(3u, toc.entryCount());
  EXPECT_EQ(ByteVector("ch3"), toc.childElements().back());
  toc.removeChildElement("ch2");
  // Removing an identifier that is not in the list does nothing.
  toc.removeChildElement("nope");
  EXPECT_EQ(String("toc: top level: false, ordered: false, chapters: [ ch1, ch3 ]"),
            toc.toString());
}

TEST(TableOfContentsFrame, stopsAtChildrenPastTheFrame)
{
  // The count promises 255 children; two follow, then nothing.
  TableOfContentsFrame toc(nullptr, frame("CTOC", ByteVector("toc\0\x02\xff"
                                                             "a\0b\0",
                                                             10)));
  EXPECT_EQ(2u, toc.entryCount());
  EXPECT_TRUE(toc.isTopLevel());
  // The count is written from the children held, so the 0xff that was read becomes 0x02.
  EXPECT_EQ(hex(frame("CTOC", ByteVector("toc\0\x02\x02"
                                         "a\0b\0",
                                         10))),
            hex(toc.render()));
}

TEST(TableOfContentsFrame, writesAtMost255Children)
{
  TableOfContentsFrame toc("toc");
  // The child count is a single byte, so only "0" to "254" of these 300 can be written.
  for(int i = 0; i < 300; ++i)
    toc.addChildElement(text(std::to_string(i)));
  auto *t = new TextIdentificationFrame("TIT2", String::Latin1);
  t->setText("Contents");
  toc.addEmbeddedFrame(t);

  TableOfContentsFrame again(nullptr, toc.render());
  EXPECT_EQ(255u, again.entryCount());
  EXPECT_EQ(ByteVector("254"), again.childElements().back());
  // The title is found only if the 45 surplus children are left out of the body as well. Their
  // bytes would otherwise stand where the reader expects the first embedded frame.
  EXPECT_EQ(String("Contents"), embeddedTitle(again.embeddedFrameList()));
}

TEST(TableOfContentsFrame, readsMutagenTablesOfBothVersions)
{
  for(const char *name : { "chapters-v24.mp3", "chapters-v23.mp3" }) {
    SCOPED_TRACE(name);
    FixtureTag fixture(name);
    ASSERT_EQ(2u, fixture.tag.frameList("CTOC").size());
    TableOfContentsFrame *top = TableOfContentsFrame::findTopLevel(&fixture.tag);
    ASSERT_NE(nullptr, top);
    EXPECT_EQ(String("toc: top level: true, ordered: true, chapters: [ ch0, ch1, ch2 ], "
                     "sub-frames: [ TIT2 ]"),
              top->toString());
    EXPECT_EQ(String("Contents"), embeddedTitle(top->embeddedFrameList()));

    TableOfContentsFrame *sub = TableOfContentsFrame::findByElementID(&fixture.tag, "sub");
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(String("sub: top level: false, ordered: false, chapters: [ ch1 ]"), sub->toString());
    // "ch1" is a child of both tables, but the lookup compares a table's own identifier and not
    // those of its children.
    EXPECT_EQ(nullptr, TableOfContentsFrame::findByElementID(&fixture.tag, "ch1"));
  }
}

TEST(TableOfContentsFrame, selfReferenceIsJustAnIdentifier)
{
  ByteVectorList children;
  children.append("toc");
  TableOfContentsFrame toc("toc", children);
  toc.setIsTopLevel(true);
  ID3v2::Tag tag;
  // Reading the table back must not follow the child "toc" to a frame, which here would lead to
  // the table itself.
  tag.addFrame(new TableOfContentsFrame(nullptr, toc.render()));
  TableOfContentsFrame *found =
      TableOfContentsFrame::findByElementID(&tag, toc.childElements().front());
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(found, TableOfContentsFrame::findTopLevel(&tag));
  EXPECT_EQ(String("toc: top level: true, ordered: false, chapters: [ toc ]"), found->toString());
}

TEST(ChapterFrames, listElementIdsAsUnsupportedData)
{
  ChapterFrame chapter("ch1", 0, 1, 0, 0);
  EXPECT_EQ(StringList("CHAP/ch1"), chapter.asProperties().unsupportedData());
  // Unsupported entries do not count as properties, so the map is empty even though it names the
  // frame.
  EXPECT_TRUE(chapter.asProperties().isEmpty());
  TableOfContentsFrame toc("toc");
  EXPECT_EQ(StringList("CTOC/toc"), toc.asProperties().unsupportedData());
}
