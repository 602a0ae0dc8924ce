/*
 * Drives the ID3v2 tag through its public calls: reading hand-made bytes, editing frames, the
 * generic fields and the property map, and rendering as version 2.4 or 2.3. Most tests either
 * build a tag from frames they hand to addFrame(), which then belong to the tag, or read one from
 * a file in memory. What a render produced is checked as bytes or read again through a second tag.
 * The Latin-1 handler is shared by all tags, so the test that installs one has to remove it again.
 */
#include "orvalo/core/propertymap.h"
#include "orvalo/id3v2/frames/attachedpictureframe.h"
#include "orvalo/id3v2/frames/commentsframe.h"
#include "orvalo/id3v2/frames/textidentificationframe.h"
#include "orvalo/id3v2/frames/unknownframe.h"
#include "orvalo/id3v2/frames/unsynchronizedlyricsframe.h"
#include "orvalo/id3v2/frames/urllinkframe.h"
#include "orvalo/id3v2/id3v2extendedheader.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2tag.h"

#include "id3v2/id3v2tagtestutil.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace Orvalo;
using namespace Orvalo::ID3v2;
using namespace ID3v2TagTest;

namespace {

// Keeps a file in memory together with the tag read from it. The order of the members matters: the
// tag's constructor reads from file, so file must be built first, and it is then destroyed last.
struct ReadTag
{
  explicit ReadTag(const ByteVector &data) : file(data), tag(&file, 0, FrameFactory::instance()) {}
  MemoryFile file;
  ID3v2::Tag tag;
};

// A stream that claims to be much longer than the bytes it holds, for the
// padding rules of large files.
class LongStream : public ByteVectorStream
{
public:
  // The length is fixed at construction and does not follow the bytes. That lets the padding tests
  // act on a 50 MB file while holding about 4 kB.
  LongStream(const ByteVector &data, long length) : ByteVectorStream(data), m_length(length) {}
  long length() override { return m_length; }

private:
  long m_length;
};

// A file over a stream the test supplies. The tests declare the stream before the file, so it
// outlives the file that points to it.
class LongFile : public File
{
public:
  explicit LongFile(IOStream *stream) : File(stream) {}
  Orvalo::Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

// Returns a new frame that the caller owns until addFrame() takes it. The id needs at least four
// characters, since exactly four are read. For TXXX the first field is the description and the
// rest are the values.
TextIdentificationFrame *textFrame(const char *id, const StringList &fields)
{
  TextIdentificationFrame *frame = new TextIdentificationFrame(ByteVector(id, 4), String::Latin1);
  frame->setText(fields);
  return frame;
}

// The frames of a version 2.3 rendering, read back.
struct Downgraded
{
  // Rendering as 2.3 and reading back turns 2.3 identifiers into their 2.4 names, so text() and
  // has() must be asked for TDRC or TIPL, not for TYER or IPLS.
  explicit Downgraded(const ID3v2::Tag &tag) : read(tag.render(Version3)) {}
  // Gives the first frame's text. A missing frame also gives an empty string, so use has() where
  // the difference matters.
  String text(const char *id) const
  {
    const FrameList &frames = read.tag.frameList(id);
    return frames.isEmpty() ? String() : frames.front()->toString();
  }
  bool has(const char *id) const { return !read.tag.frameList(id).isEmpty(); }
  ReadTag read;
};

} // namespace

TEST(ID3v2Tag, rendersNewTagWithMinimumPadding)
{
  ID3v2::Tag tag;
  EXPECT_TRUE(tag.isEmpty());
  tag.setTitle("Title");
  EXPECT_FALSE(tag.isEmpty());

  const ByteVector data = tag.render();
  // Ten bytes of tag header, then a 16-byte frame (10 of header, 1 for the encoding, 5 of text),
  // then the padding.
  ASSERT_EQ(10U + 16U + 1024U, data.size());
  // The size is synch-safe and leaves out the header itself: 08 10 is 8 * 128 + 16 = 1040, which
  // is 16 + 1024.
  EXPECT_EQ(ByteVector("ID3\x04\x00\x00\x00\x00\x08\x10", 10), data.mid(0, 10));
  EXPECT_EQ(ByteVector("TIT2\0\0\0\x06\0\0\0Title", 16), data.mid(10, 16));
  EXPECT_EQ(ByteVector(1024, '\0'), data.mid(26));

  // Rendering again keeps the size.
  EXPECT_EQ(data, tag.render());
}

TEST(ID3v2Tag, keepsOldSizeWhenPaddingIsReasonable)
{
  // A tag of 4000 bytes that now needs far less.
  const ByteVector body = frame24("TIT2", latin1Text("Title")) + ByteVector(4000 - 16, '\0');
  struct Case
  {
    long fileLength;
    unsigned int expectedTagSize;
  };
  const Case cases[] = {
    { 50000000, 4000 },    // 1% of the file is 500 kB: the old size stays
    { 50000, 16 + 1024 },  // small file: at most 1024 bytes of padding
    { 200000, 16 + 1024 }, // 1% is 2000 bytes, less than the 3984 needed
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.fileLength);
    LongStream stream(tag(4, body), c.fileLength);
    LongFile file(&stream);
    ID3v2::Tag read(&file, 0, FrameFactory::instance());
    // Makes sure the tag starts out at its old size, as the expectations are about keeping or
    // dropping exactly those 4000 bytes.
    ASSERT_EQ(4000U, read.header()->tagSize());
    const ByteVector data = read.render();
    EXPECT_EQ(c.expectedTagSize + 10, data.size());
    // render() also writes the new size into the tag's header. Code that replaces the old tag in a
    // file has to fetch the old size before it renders.
    EXPECT_EQ(c.expectedTagSize, read.header()->tagSize());
  }
}

TEST(ID3v2Tag, stopsAtPaddingAndAtBadFrames)
{
  const ByteVector title = frame24("TIT2", latin1Text("Title"));
  const ByteVector artist = frame24("TPE1", latin1Text("Artist"));
  struct Case
  {
    const char *name;
    ByteVector body;
    unsigned int frames;
  };
  // Each body starts with a good title or has no frames at all. Damage ends the reading but keeps
  // the frames before it: 7F 7F as a synch-safe size is 127 * 128 + 127 = 16383, far past the end,
  // so the artist behind it is not read.
  const Case cases[] = {
    { "only padding", ByteVector(100, '\0'), 0 },
    { "padding after frames",
      title + artist + ByteVector(50, '\0') + frame24("TALB", latin1Text("Lost")), 2 },
    // Frames of size 0 are stepped over (as a save leaves them out), but not
    // when their identifier is not valid.
    { "zero-size frame in the middle", title + ByteVector("TPE2\0\0\0\0\0\0", 10) + artist, 2 },
    { "zero-size frames first", ByteVector("TENC\0\0\0\0\0\0WXXX\0\0\0\0\0\0", 20) + title + artist,
      2 },
    { "zero-size frame with a bad identifier",
      title + ByteVector("T\x01T2\0\0\0\0\0\0", 10) + artist, 1 },
    { "zero-size frame before padding",
      title + ByteVector("MCDI\0\0\0\0\0\0", 10) + ByteVector(20, '\0'), 1 },
    { "size past the end", title + ByteVector("TPE1\0\0\x7f\x7f\0\0", 10) + artist, 1 },
    { "bad identifier", title + frame24("T\x01T2", latin1Text("x")) + artist, 1 },
    { "frame that ends the tag exactly", title + artist, 2 },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ReadTag read(tag(4, c.body));
    EXPECT_EQ(c.frames, read.tag.frameList().size());
    // Without frames there is no title to compare.
    if(c.frames > 0) {
      EXPECT_EQ(String("Title"), read.tag.title());
    }
  }
}

TEST(ID3v2Tag, readsLastFrameBehindExtendedHeaderWithoutPadding)
{
  // The extended header's bytes must not be taken off the end of the frame
  // area as well as off its start.
  const ByteVector extended = SynchData::fromUInt(6) + ByteVector("\x01\x00", 2);
  const ByteVector body =
      extended + frame24("TIT2", latin1Text("Title")) + frame24("TRCK", latin1Text("7"));
  // Flag 0x40 in the tag header announces the extended header. Without it these bytes would be
  // taken for frames.
  ReadTag read(tag(4, body, 0x40));
  ASSERT_NE(nullptr, read.tag.extendedHeader());
  // In 2.4 the size counts its own four bytes, so 6 stands for the size field and the two bytes
  // behind it.
  EXPECT_EQ(6U, read.tag.extendedHeader()->size());
  EXPECT_EQ(String("Title"), read.tag.title());
  // TRCK is 12 bytes long and ends the tag exactly. If the frame area were six bytes too short at
  // its end, this frame would no longer fit and the track would be 0.
  EXPECT_EQ(7U, read.tag.track());
}

TEST(ID3v2Tag, readsNoTagWithoutHeader)
{
  // No data, data shorter than a header, and a wrong identifier. Each must give an empty tag whose
  // header can still be asked for its size.
  for(const ByteVector &data :
      { ByteVector(), ByteVector("ID3\x04"), ByteVector("XYZ\x04\0\0\0\0\0\x20TIT2") }) {
    ReadTag read(data);
    EXPECT_TRUE(read.tag.isEmpty());
    EXPECT_EQ(0U, read.tag.header()->tagSize());
  }
  // A null file is allowed and gives an empty tag.
  ID3v2::Tag noFile(nullptr, 0, FrameFactory::instance());
  EXPECT_TRUE(noFile.isEmpty());
}

TEST(ID3v2Tag, readsNoMoreThanTheFileHolds)
{
  // The header claims 256 MB; the reader must not ask for them.
  class CountingStream : public ByteVectorStream
  {
  public:
    using ByteVectorStream::ByteVectorStream;
    // Notes the longest read asked for before passing the call on, because the base class would
    // hide an excessive request by returning fewer bytes.
    ByteVector readBlock(unsigned long length) override
    {
      largest = std::max(largest, length);
      return ByteVectorStream::readBlock(length);
    }
    unsigned long largest = 0;
  };
  ByteVector data = tag(4, frame24("TIT2", latin1Text("Title")));
  // Replaces just the four size bytes at offset 6 with the largest synch-safe value, 268435455,
  // and leaves the frame as it was.
  data = data.mid(0, 6) + SynchData::fromUInt(0x0FFFFFFF) + data.mid(10);
  CountingStream stream(data);
  LongFile file(&stream);
  ID3v2::Tag read(&file, 0, FrameFactory::instance());
  EXPECT_EQ(String("Title"), read.title());
  // The frame must still be read, yet no single request may ask for more than the stream holds.
  EXPECT_LE(stream.largest, data.size());
}

TEST(ID3v2Tag, absorbsTagsThatFollowDirectly)
{
  const ByteVector data = fixture("raw_two_tags.mp3");
  ReadTag read(data);
  EXPECT_EQ(String("First"), read.tag.title());
  EXPECT_TRUE(read.tag.artist().isEmpty());

  // The first tag is 10 + 15 + 16 bytes, the second 10 + 16 + 23 + 16; the
  // first one's size grows by the whole second tag.
  const Header first(data.mid(0, 10));
  const unsigned int secondOffset = first.completeTagSize();
  // Checks that the second tag really starts where the first one ends, since the offsets below
  // depend on it.
  ASSERT_EQ(ByteVector("ID3"), data.mid(secondOffset, 3));
  const Header second(data.mid(secondOffset, 10));
  // With the sizes above, the first tag's 31 bytes without header grow by the second tag's 65
  // bytes, so 96 is expected.
  EXPECT_EQ(first.tagSize() + second.completeTagSize(), read.tag.header()->tagSize());

  // Writing the rendered tag over completeTagSize() bytes replaces both.
  const unsigned int audioOffset = secondOffset + second.completeTagSize();
  MemoryFile file(data);
  // Inserts over the enlarged size. With the first tag's own size the second tag would be left in
  // front of the audio.
  ASSERT_TRUE(file.insert(read.tag.render(), 0, read.tag.header()->completeTagSize()));
  const ByteVector saved = file.bytes();
  ReadTag reread(saved);
  EXPECT_EQ(String("First"), reread.tag.title());
  // The new tag has its own padding, so the audio may now start elsewhere and the offset has to be
  // read again.
  const unsigned int newAudioOffset = reread.tag.header()->completeTagSize();
  EXPECT_EQ(data.mid(audioOffset), saved.mid(newAudioOffset));
}

TEST(ID3v2Tag, addsAndRemovesFrames)
{
  ID3v2::Tag tag;
  Frame *a = textFrame("TXXX", strings({ "a", "1" }));
  Frame *b = textFrame("TIT2", strings({ "b" }));
  Frame *c = textFrame("TXXX", strings({ "c", "2" }));
  tag.addFrame(a);
  tag.addFrame(b);
  tag.addFrame(c);
  ASSERT_EQ(3U, tag.frameList().size());
  ASSERT_EQ(2U, tag.frameList("TXXX").size());
  // Frames with the same identifier stay in the order they were added, and the tag holds the very
  // objects it was given.
  EXPECT_EQ(a, tag.frameList("TXXX").front());
  EXPECT_EQ(c, tag.frameList("TXXX").back());
  EXPECT_TRUE(tag.frameList("TPE1").isEmpty());

  // Given back to the caller, not deleted.
  tag.removeFrame(b, false);
  EXPECT_EQ(2U, tag.frameList().size());
  EXPECT_TRUE(tag.frameList("TIT2").isEmpty());
  EXPECT_EQ(String("b"), b->toString());
  // After removeFrame() with false the frame belongs to the test again, so it must be deleted
  // here.
  delete b;

  // A frame whose identifier changed after it was added leaves both lists.
  a->header()->setFrameID("TXYZ");
  // The frame was filed under TXXX but now calls itself TXYZ. Looking only under its current
  // identifier would leave a dangling pointer in the TXXX list.
  tag.removeFrame(a);
  EXPECT_EQ(1U, tag.frameList("TXXX").size());
  EXPECT_EQ(c, tag.frameList("TXXX").front());

  tag.removeFrames("TXXX");
  EXPECT_TRUE(tag.isEmpty());
  EXPECT_TRUE(tag.frameList("TXXX").isEmpty());
}

TEST(ID3v2Tag, framesByIdentifierFollowEditsMadeBeforeAndAfterTheFirstLookup)
{
  ReadTag read(tag(4, frame24("TIT2", latin1Text("Title")) + frame24("TXXX", latin1Text("a")) +
                          frame24("TPE1", latin1Text("Artist")) +
                          frame24("TXXX", latin1Text("b"))));
  // The generic getters come first on purpose, so that they are tried before the test asks for the
  // frames by identifier.
  ID3v2::Tag &t = read.tag;
  EXPECT_EQ(String("Title"), t.title());
  EXPECT_EQ(String("Artist"), t.artist());
  // Edits before any lookup by identifier, then the lookups.
  t.removeFrame(t.frameList().back());
  Frame *album = textFrame("TALB", strings({ "Album" }));
  t.addFrame(album);
  const FrameListMap &map = t.frameListMap();
  // The last TXXX went and TALB came, so TIT2, TXXX, TPE1 and TALB remain, one frame each.
  ASSERT_EQ(4U, map.size());
  EXPECT_EQ(1U, t.frameList("TXXX").size());
  EXPECT_EQ(album, t.frameList("TALB").front());
  EXPECT_EQ(String("Album"), t.album());
  // And after them.
  t.addFrame(textFrame("TXXX", strings({ "c", "2" })));
  t.removeFrames("TPE1");
  EXPECT_EQ(2U, t.frameList("TXXX").size());
  EXPECT_TRUE(t.frameList("TPE1").isEmpty());
  EXPECT_TRUE(t.artist().isEmpty());
  // TIT2, the first TXXX, TALB and the new TXXX. The full list and the lists by identifier must
  // agree after each edit.
  EXPECT_EQ(4U, t.frameList().size());
}

TEST(ID3v2Tag, copiesOfFrameListsNeverOwnFrames)
{
  // Held by pointer so that the test can destroy the tag at a chosen point, after the copied lists
  // have gone.
  auto tag = std::make_unique<ID3v2::Tag>();
  tag->setTitle("Title");
  {
    // The copy shares the tag's list until the tag changes it.
    const FrameList copy = tag->frameList();
    const FrameList titles = tag->frameList("TIT2");
    // Adds a frame while the copies are alive. The tag must change a list of its own, so the copy
    // below still has one entry.
    tag->setArtist("Artist");
    // There is no TALB frame, so this removal must do nothing.
    tag->removeFrames("TALB");
    EXPECT_EQ(1U, copy.size());
  }
  // The copies are gone; the frames must still be the tag's.
  EXPECT_EQ(String("Title"), tag->title());
  EXPECT_EQ(String("Artist"), tag->artist());
  EXPECT_EQ(2U, tag->frameList().size());
  // Destroying the tag deletes them (the leak checker sees any left).
  tag.reset();
}

TEST(ID3v2Tag, readsGenericFields)
{
  ID3v2::Tag tag;
  tag.addFrame(textFrame("TIT2", strings({ "Title" })));
  tag.addFrame(textFrame("TPE1", strings({ "A", "B" })));
  tag.addFrame(textFrame("TALB", strings({ "Album" })));
  // "17" resolves to Rock, the second Rock is a duplicate, the empty field is skipped and 200 has
  // no name. What is left is joined as "Rock Pop".
  tag.addFrame(textFrame("TCON", strings({ "17", "Rock", "", "Pop", "200" })));
  tag.addFrame(textFrame("TDRC", strings({ "2004-06-12T10:30" })));
  tag.addFrame(textFrame("TRCK", strings({ "3/12" })));
  EXPECT_EQ(String("Title"), tag.title());
  EXPECT_EQ(String("A B"), tag.artist());
  EXPECT_EQ(String("Album"), tag.album());
  EXPECT_EQ(String("Rock Pop"), tag.genre());
  EXPECT_EQ(2004U, tag.year());
  // The number before the slash is the track, so "3/12" gives 3. Negative numbers and text that is
  // not a number give 0, as the checks below show for track and year.
  EXPECT_EQ(3U, tag.track());
  EXPECT_TRUE(tag.comment().isEmpty());

  tag.removeFrames("TRCK");
  tag.addFrame(textFrame("TRCK", strings({ "-3" })));
  EXPECT_EQ(0U, tag.track());
  tag.removeFrames("TDRC");
  tag.addFrame(textFrame("TDRC", strings({ "abcd" })));
  EXPECT_EQ(0U, tag.year());
}

TEST(ID3v2Tag, listsTheSamePicturesBeforeAndAfterFramesAreLookedUpById)
{
  ID3v2::Tag tag;
  // Text frames are put between the pictures, so pictures() has to pick them out of a mixed list
  // and keep their order.
  for(const char *description : { "front", "back" }) {
    auto *apic = new AttachedPictureFrame();
    apic->setDescription(description);
    apic->setPicture(ByteVector(description));
    tag.addFrame(apic);
    tag.addFrame(textFrame("TIT2", strings({ "Title" })));
  }
  // An ASSERT leaves only this lambda, not the test, so a wrong count in the first call does not
  // stop the second one.
  const auto check = [&tag] {
    const PictureList pictures = tag.pictures();
    ASSERT_EQ(2U, pictures.size());
    EXPECT_EQ(String("front"), pictures.front().description());
    EXPECT_EQ(ByteVector("back"), pictures.back().data());
  };
  check();
  // The frames by identifier are made now and kept up to date from here on.
  EXPECT_EQ(2U, tag.frameList("APIC").size());
  check();
}

TEST(ID3v2Tag, propertiesLeaveTheFramesTextAsItIs)
{
  struct Case
  {
    const char *id;
    StringList fields;
    const char *key;
    StringList values;
  };
  // In the first and third rows the property value differs from the stored field: "17" is given as
  // Rock, and the T in the time becomes a space. A conversion done on the frame's own list would
  // show up in the fieldList() check.
  const Case cases[] = {
    { "TCON", strings({ "17", "Jazz" }), "GENRE", strings({ "Rock", "Jazz" }) },
    { "TCON", strings({ "Jazz" }), "GENRE", strings({ "Jazz" }) },
    { "TDRC", strings({ "2004-06-12T10:30" }), "DATE", strings({ "2004-06-12 10:30" }) },
    { "TDRC", strings({ "2004" }), "DATE", strings({ "2004" }) },
    { "TIT2", strings({ "a", "b" }), "TITLE", strings({ "a", "b" }) },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.id);
    ID3v2::Tag tag;
    tag.addFrame(textFrame(c.id, c.fields));
    PropertyMap properties = tag.properties();
    EXPECT_EQ(c.values, properties[c.key]);
    // The map's values are its own: changing them changes no frame.
    properties[c.key].front() = "changed";
    properties[c.key].append("more");
    // textFrame() made this frame, so its type is known and a static cast is enough.
    const auto *frame = static_cast<TextIdentificationFrame *>(tag.frameList().front());
    EXPECT_EQ(c.fields, frame->fieldList());
    // Asks for a fresh map, which must not contain the edits made to the first one.
    EXPECT_EQ(c.values, tag.properties()[c.key]);
  }
}

TEST(ID3v2Tag, genreOfOneFieldIsItsNameOrTheNumbersName)
{
  // 17 becomes its name, and 200 has no name and gives nothing. 300 is not treated as a genre
  // number and comes back as plain text.
  const std::pair<const char *, const char *> cases[] = {
    { "Jazz", "Jazz" }, { "17", "Rock" }, { "200", "" }, { "300", "300" }, { "", "" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.first);
    ID3v2::Tag tag;
    tag.addFrame(textFrame("TCON", strings({ c.first })));
    EXPECT_EQ(String(c.second), tag.genre());
  }
}

TEST(ID3v2Tag, prefersCommentWithoutDescription)
{
  ID3v2::Tag tag;
  CommentsFrame *described = new CommentsFrame(String::Latin1);
  described->setDescription("x");
  described->setText("a");
  tag.addFrame(described);
  // With no plain comment in the tag, the described one is used.
  EXPECT_EQ(String("a"), tag.comment());

  CommentsFrame *plain = new CommentsFrame(String::Latin1);
  plain->setText("b");
  tag.addFrame(plain);
  EXPECT_EQ(String("b"), tag.comment());

  // Changes the frame that comment() reads and leaves the described one alone.
  tag.setComment("c");
  EXPECT_EQ(String("c"), plain->text());
  EXPECT_EQ(String("a"), described->text());

  // An empty text removes the COMM frames altogether, the described one included.
  tag.setComment(String());
  EXPECT_TRUE(tag.frameList("COMM").isEmpty());

  tag.setComment("new");
  // The language checked below starts at offset 11 of the rendered frame, behind its 10-byte
  // header and the encoding byte.
  ASSERT_EQ(1U, tag.frameList("COMM").size());
  EXPECT_EQ(String("new"), tag.comment());
  // An unset language is written as "XXX".
  EXPECT_EQ(ByteVector("XXX"), tag.frameList("COMM").front()->render().mid(11, 3));
}

TEST(ID3v2Tag, setsGenericFields)
{
  ID3v2::Tag tag;
  tag.setTitle("T");
  tag.setArtist("A");
  tag.setAlbum("L");
  // The text is stored as given and not split into a reference and a name, which is why the check
  // below looks at the field itself and not at genre().
  tag.setGenre("(17)Rock");
  tag.setYear(2004);
  tag.setTrack(7);
  EXPECT_EQ(String("T"), tag.title());
  EXPECT_EQ(
      String("(17)Rock"),
      dynamic_cast<TextIdentificationFrame *>(tag.frameList("TCON").front())->fieldList().front());
  EXPECT_EQ(String("2004"), tag.frameList("TDRC").front()->toString());
  EXPECT_EQ(String("7"), tag.frameList("TRCK").front()->toString());

  // Setting again changes the existing frame.
  tag.setTitle("T2");
  EXPECT_EQ(1U, tag.frameList("TIT2").size());
  EXPECT_EQ(String("T2"), tag.title());

  // An empty string or 0 removes the frame, so that no empty frames stay behind and the tag ends
  // up empty.
  tag.setTitle(String());
  tag.setArtist(String());
  tag.setAlbum(String());
  tag.setGenre(String());
  tag.setYear(0);
  tag.setTrack(0);
  EXPECT_TRUE(tag.isEmpty());
}

TEST(ID3v2Tag, createsFramesInFactoryDefaultEncoding)
{
  class OwnFactory : public FrameFactory
  {};
  // A separate factory, because setting the encoding on FrameFactory::instance() would carry over
  // into other tests. It is declared before the tag, which goes on using it after reading.
  OwnFactory factory;
  factory.setDefaultTextEncoding(String::UTF16);
  MemoryFile file(tag(4, frame24("TIT2", latin1Text("Old"))));
  ID3v2::Tag read(&file, 0, &factory);
  // These frames are created long after the tag was read, so the tag must have kept the factory it
  // was given.
  read.setTrack(7);
  read.setComment("c");
  const TextIdentificationFrame *track =
      dynamic_cast<TextIdentificationFrame *>(read.frameList("TRCK").front());
  ASSERT_NE(nullptr, track);
  EXPECT_EQ(String::UTF16, track->textEncoding());
  const CommentsFrame *comment = dynamic_cast<CommentsFrame *>(read.frameList("COMM").front());
  ASSERT_NE(nullptr, comment);
  EXPECT_EQ(String::UTF16, comment->textEncoding());
  // Frames read through the factory get the encoding too.
  EXPECT_EQ(
      String::UTF16,
      dynamic_cast<TextIdentificationFrame *>(read.frameList("TIT2").front())->textEncoding());
}

TEST(ID3v2Tag, mapsFramesToProperties)
{
  ID3v2::Tag tag;
  tag.addFrame(textFrame("TPE1", strings({ "A" })));
  tag.addFrame(textFrame("TIT2", strings({ "T" })));
  tag.addFrame(textFrame("TPE1", strings({ "B" })));
  tag.addFrame(textFrame("TIPL", strings({ "PRODUCER", "P" })));
  UserTextIdentificationFrame *user = new UserTextIdentificationFrame(String::Latin1);
  user->setDescription("MusicBrainz Album Id");
  user->setText("id");
  tag.addFrame(user);
  tag.addFrame(FrameFactory::instance()->createFrame(frame24("XYZ1", ByteVector("data")), 4U));

  const PropertyMap properties = tag.properties();
  // The two TPE1 frames have another frame between them, yet their values end up under one key in
  // tag order.
  EXPECT_EQ(strings({ "A", "B" }), properties["ARTIST"]);
  EXPECT_EQ(strings({ "T" }), properties["TITLE"]);
  EXPECT_EQ(strings({ "P" }), properties["PRODUCER"]);
  // The description "MusicBrainz Album Id" is translated to the key's own spelling and not just
  // put in upper case.
  EXPECT_EQ(strings({ "id" }), properties["MUSICBRAINZ_ALBUMID"]);
  EXPECT_EQ(strings({ "UNKNOWN/XYZ1" }), properties.unsupportedData());
  // ARTIST, TITLE, PRODUCER and MUSICBRAINZ_ALBUMID. The unknown frame adds to the unsupported
  // data but not to the keys.
  EXPECT_EQ(4U, properties.size());
}

// The tag's map is built without a map per frame; it must still be what
// merging every frame's own map in tag order gives, unsupported data included.
TEST(ID3v2Tag, propertiesAreTheFramesMapsMergedInTagOrder)
{
  ID3v2::Tag tag;
  tag.addFrame(textFrame("TPE1", strings({ "A", "B" })));
  tag.addFrame(textFrame("TCON", strings({ "17", "Jazz" })));
  tag.addFrame(textFrame("TDRC", strings({ "2004-06-12T10:30" })));
  tag.addFrame(textFrame("TXYZ", strings({ "no key" })));
  tag.addFrame(textFrame("TIPL", strings({ "PRODUCER", "P1,P2", "MIX", "M" })));
  // An unknown role makes the whole frame unsupported, not just its pair.
  tag.addFrame(textFrame("TIPL", strings({ "ENGINEER", "E", "ROADIE", "R" })));
  tag.addFrame(textFrame("TMCL", strings({ "piano", "Q" })));
  tag.addFrame(textFrame("TPE1", strings({ "C" })));
  UserTextIdentificationFrame *user = new UserTextIdentificationFrame(String::Latin1);
  user->setDescription("Mood");
  user->setText(strings({ "calm", "slow" }));
  tag.addFrame(user);
  // Covers a comment without description and two with one, since the description can become part
  // of the key, as in COMMENT:NOTES.
  for(const char *description : { "", "Comment", "Note" }) {
    CommentsFrame *comment = new CommentsFrame(String::Latin1);
    comment->setDescription(description);
    comment->setText(String("c:") + description);
    tag.addFrame(comment);
  }
  for(const char *description : { "", "Verse" }) {
    UnsynchronizedLyricsFrame *lyrics = new UnsynchronizedLyricsFrame(String::Latin1);
    lyrics->setDescription(description);
    lyrics->setText(String("l:") + description);
    tag.addFrame(lyrics);
  }
  UserUrlLinkFrame *link = new UserUrlLinkFrame(String::Latin1);
  link->setDescription("Shop");
  link->setUrl("http://example.org/");
  tag.addFrame(link);
  tag.addFrame(new AttachedPictureFrame());
  tag.addFrame(FrameFactory::instance()->createFrame(frame24("XYZ1", ByteVector("data")), 4U));

  // The reference result: each frame makes its own map and these are merged one by one. A change
  // to how properties() or asProperties() maps a frame must be made in both, or this comparison
  // fails.
  PropertyMap merged;
  for(const Frame *frame : tag.frameList())
    merged.merge(frame->asProperties());

  const PropertyMap properties = tag.properties();
  EXPECT_EQ(merged, properties) << properties.toString();
  // Compared separately so that the unsupported entries, with their order, are checked in their
  // own right.
  EXPECT_EQ(merged.unsupportedData(), properties.unsupportedData());
  EXPECT_EQ(strings({ "A", "B", "C" }), properties["ARTIST"]);
  // In tag order. TIPL appears once because only the second of the two frames has an unknown role.
  EXPECT_EQ(strings({ "TXYZ", "TIPL", "APIC", "UNKNOWN/XYZ1" }), properties.unsupportedData());
}

TEST(ID3v2Tag, setPropertiesChangesOnlyWhatDiffers)
{
  ID3v2::Tag tag;
  // The pointers are kept to tell an untouched frame from one that was deleted and made again with
  // equal content.
  Frame *title = textFrame("TIT2", strings({ "T" }));
  Frame *artist = textFrame("TPE1", strings({ "A" }));
  Frame *picture = FrameFactory::instance()->createFrame(
      frame24("APIC", ByteVector("\0image/png\0\x03\0data", 17)), 4U);
  Frame *people = textFrame("TIPL", strings({ "PRODUCER", "P" }));
  tag.addFrame(title);
  tag.addFrame(artist);
  tag.addFrame(picture);
  tag.addFrame(people);

  // The map the tag gives keeps every frame as it is.
  EXPECT_TRUE(tag.setProperties(tag.properties()).isEmpty());
  ASSERT_EQ(4U, tag.frameList().size());
  EXPECT_EQ(title, tag.frameList().front());
  EXPECT_EQ(people, tag.frameList().back());

  // Without ARTIST only TPE1 goes; the picture has no key and stays.
  PropertyMap map = tag.properties();
  map.erase("ARTIST");
  map.replace("ALBUM", strings({ "L" }));
  // The role goes into TIPL next to the producer, while PERFORMER:GUITAR needs a TMCL frame, which
  // the tag does not have yet.
  map.insert("ENGINEER", strings({ "E" }));
  map.insert("PERFORMER:GUITAR", strings({ "G" }));
  map.insert("MY KEY", strings({ "1", "2" }));
  tag.setProperties(map);
  EXPECT_TRUE(tag.frameList("TPE1").isEmpty());
  EXPECT_EQ(title, tag.frameList("TIT2").front());
  EXPECT_EQ(picture, tag.frameList("APIC").front());
  EXPECT_EQ(String("L"), tag.album());
  EXPECT_EQ(strings({ "1", "2" }), tag.properties()["MY KEY"]);
  ASSERT_EQ(1U, tag.frameList("TMCL").size());
  // The involved people changed, so their frame is replaced.  The new frame
  // may take the old one's block, so look at what it holds, not where.
  ASSERT_EQ(1U, tag.frameList("TIPL").size());
  const auto *tipl = dynamic_cast<TextIdentificationFrame *>(tag.frameList("TIPL").front());
  ASSERT_TRUE(tipl);
  // The frame is rebuilt from the property map, so the pairs follow the order of the keys:
  // ENGINEER comes before PRODUCER.
  EXPECT_EQ(strings({ "ENGINEER", "E", "PRODUCER", "P" }), tipl->fieldList());

  PropertyMap expected = map;
  EXPECT_EQ(expected, tag.properties());

  // An empty map leaves only the frames without keys.
  tag.setProperties(PropertyMap());
  ASSERT_EQ(1U, tag.frameList().size());
  EXPECT_EQ(picture, tag.frameList().front());
}

// KEY = [] removes the key, whatever kind of frame holds it, and leaves no
// empty frame behind (neither in memory nor after a save).
TEST(ID3v2Tag, emptyValueListRemovesTheKey)
{
  // The keys lead to different kinds of frames: text, comments, lyrics, links, user-defined text
  // and people lists. Each has its own way to become empty.
  const char *const keys[] = { "TITLE",         "DATE",          "COMMENT",  "COMMENT:NOTES",
                               "LYRICS",        "LYRICS:VERSE",  "URL",      "URL:SHOP",
                               "ARTISTWEBPAGE", "MY CUSTOM KEY", "PRODUCER", "PERFORMER:GUITAR" };
  for(const char *key : keys) {
    SCOPED_TRACE(key);
    ID3v2::Tag tag;
    PropertyMap map;
    map.insert("ARTIST", strings({ "Kept" }));
    // One value has to serve all these keys, and "2001" is also valid as a DATE.
    map.insert(key, strings({ "2001" }));
    tag.setProperties(map);
    ASSERT_TRUE(tag.properties().contains(key)) << tag.properties().toString();
    // Counted with the key present. Each key takes a frame of its own beside ARTIST, so removing
    // it must lower the count by exactly one.
    const unsigned int framesWith = tag.frameList().size();

    map.replace(key, StringList());
    // The returned map holds what could not be stored. An empty list is a valid request to remove
    // the key and must not appear there.
    EXPECT_TRUE(tag.setProperties(map).isEmpty());
    EXPECT_FALSE(tag.properties().contains(key)) << tag.properties().toString();
    EXPECT_EQ(framesWith - 1, tag.frameList().size());
    EXPECT_EQ(strings({ "Kept" }), tag.properties()["ARTIST"]);

    // A key the tag never had makes no frame either.
    PropertyMap absent;
    absent.insert(key, StringList());
    ID3v2::Tag fresh;
    fresh.setProperties(absent);
    EXPECT_TRUE(fresh.frameList().isEmpty());

    // Goes through the rendered bytes as well, where an empty frame would come back as a key that
    // is not expected.
    ReadTag read(tag.render());
    PropertyMap expected;
    expected.insert("ARTIST", strings({ "Kept" }));
    EXPECT_EQ(expected, read.tag.properties()) << read.tag.properties().toString();
  }
}

TEST(ID3v2Tag, removesUnsupportedProperties)
{
  ID3v2::Tag tag;
  auto add = [&tag](const ByteVector &frame) {
    tag.addFrame(FrameFactory::instance()->createFrame(frame, 4U));
  };
  add(frame24("XYZ1", ByteVector("one")));
  add(frame24("XYZ1", ByteVector("two")));
  add(frame24("APIC", ByteVector("\0image/png\0\x03\0data", 17)));
  add(frame24("APIC", ByteVector("\0image/png\0\x04\0data", 17)));
  add(frame24("TXXX", ByteVector("\0foo\0x", 6)));
  add(frame24("TXXX", ByteVector("\0bar\0y", 6)));
  add(frame24("COMM", ByteVector("\0engdesc\0text", 13)));
  add(frame24("TIT2", latin1Text("Title")));

  // The first two entries remove both of their frames, and "TXXX/foo" takes the one with that
  // description. The rest must match nothing: TIT2 is not an unknown frame, no TXXX has an empty
  // description and no COMM is called "other".
  tag.removeUnsupportedProperties(
      strings({ "UNKNOWN/XYZ1", "APIC", "TXXX/foo", "UNKNOWN/TIT2", "TXXX/", "COMM/other" }));
  EXPECT_TRUE(tag.frameList("XYZ1").isEmpty());
  EXPECT_TRUE(tag.frameList("APIC").isEmpty());
  ASSERT_EQ(1U, tag.frameList("TXXX").size());
  EXPECT_EQ(String("[bar] y"), tag.frameList("TXXX").front()->toString());
  EXPECT_EQ(1U, tag.frameList("COMM").size());
  EXPECT_EQ(String("Title"), tag.title());

  tag.removeUnsupportedProperties(strings({ "COMM/desc" }));
  EXPECT_TRUE(tag.frameList("COMM").isEmpty());
}

TEST(ID3v2Tag, removesOneDescribedFramePerEntry)
{
  ID3v2::Tag tag;
  // The digit is a separate literal because "\01" would be read as one octal escape. Each body is
  // six bytes: encoding, three letters, zero and digit.
  for(const char *body : { "\0foo\0"
                           "1",
                           "\0bar\0"
                           "2",
                           "\0foo\0"
                           "3",
                           "\0foo\0"
                           "4" })
    tag.addFrame(FrameFactory::instance()->createFrame(frame24("TXXX", ByteVector(body, 6)), 4U));

  // Each entry takes the first frame that is left with that description.
  tag.removeUnsupportedProperties(strings({ "TXXX/foo", "TXXX/foo" }));
  // The two entries take the foo frames with 1 and 3, so bar with 2 and foo with 4 stay in their
  // order.
  ASSERT_EQ(2U, tag.frameList("TXXX").size());
  EXPECT_EQ(String("[bar] 2"), tag.frameList("TXXX").front()->toString());
  EXPECT_EQ(String("[foo] 4"), tag.frameList("TXXX").back()->toString());

  // Descriptions are compared exactly.
  tag.removeUnsupportedProperties(strings({ "TXXX/FOO", "TXXX/ba" }));
  EXPECT_EQ(2U, tag.frameList("TXXX").size());
}

TEST(ID3v2Tag, downgradesRecordingTime)
{
  struct Case
  {
    const char *tdrc;
    const char *tdat;
    const char *time;
    const char *reread;
  };
  // TDAT is day then month, so 12 June is "1206", and TIME is "1030" for 10:30. Seconds have no
  // place in 2.3 and are lost. A month without a day cannot be written, so "2004-06" keeps its
  // year alone, and "04" is no full year and leaves no frame.
  const Case cases[] = {
    { "2004-06-12T10:30", "1206", "1030", "2004-06-12T10:30" },
    { "2004-06-12T10:30:15", "1206", "1030", "2004-06-12T10:30" },
    { "2004-06-12", "1206", nullptr, "2004-06-12" },
    { "2004-06", nullptr, nullptr, "2004" },
    { "2004", nullptr, nullptr, "2004" },
    { "04", nullptr, nullptr, nullptr },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.tdrc);
    ID3v2::Tag tag;
    tag.addFrame(textFrame("TDRC", strings({ c.tdrc })));
    const ByteVector rendered = tag.render(3);
    EXPECT_EQ(c.reread != nullptr, rendered.find("TYER") >= 0);
    EXPECT_EQ(c.tdat != nullptr, rendered.find("TDAT") >= 0);
    EXPECT_EQ(c.time != nullptr, rendered.find("TIME") >= 0);
    EXPECT_EQ(-1, rendered.find("TDRC"));
    // The eleven bytes are the identifier, the size, two flag bytes and the encoding. The size 5
    // is that encoding byte plus four digits.
    if(c.tdat) {
      EXPECT_NE(-1, rendered.find(ByteVector("TDAT\0\0\0\x05\0\0\0", 11) + ByteVector(c.tdat)));
    }
    if(c.time) {
      EXPECT_NE(-1, rendered.find(ByteVector("TIME\0\0\0\x05\0\0\0", 11) + ByteVector(c.time)));
    }

    // Read back, the separate frames make one recording time again.
    Downgraded v23(tag);
    EXPECT_EQ(3U, v23.read.tag.header()->majorVersion());
    // A null reread stands for no recording time, which text() gives as an empty string.
    EXPECT_EQ(String(c.reread ? c.reread : ""), v23.text("TDRC"));
  }
}

TEST(ID3v2Tag, downgradesVersion24OnlyFrames)
{
  ID3v2::Tag tag;
  tag.addFrame(textFrame("TIT2", strings({ "Title" })));
  tag.addFrame(textFrame("TMOO", strings({ "Happy" })));
  tag.addFrame(textFrame("TDRL", strings({ "2005" })));
  tag.addFrame(textFrame("TDOR", strings({ "1999-01-01" })));
  // "MIX" has no partner, so this last half pair must be dropped from the 2.3 list.
  tag.addFrame(textFrame("TIPL", strings({ "PRODUCER", "A", "MIX" })));
  tag.addFrame(textFrame("TMCL", strings({ "guitar", "G" })));
  tag.addFrame(FrameFactory::instance()->createFrame(
      frame24("RVA2", ByteVector("track\0\x01\xff\0\x10\x7f\xff", 12)), 4U));

  Downgraded v23(tag);
  EXPECT_EQ(String("Title"), v23.text("TIT2"));
  EXPECT_FALSE(v23.has("TMOO"));
  EXPECT_FALSE(v23.has("TDRL"));
  EXPECT_FALSE(v23.has("RVA2"));
  // The musicians move into the single IPLS frame, which is why they are found under TIPL below,
  // ahead of the other people.
  EXPECT_FALSE(v23.has("TMCL"));
  // TORY and IPLS read back as TDOR and TIPL.
  EXPECT_EQ(String("1999"), v23.text("TDOR"));
  const TextIdentificationFrame *ipls =
      dynamic_cast<TextIdentificationFrame *>(v23.read.tag.frameList("TIPL").front());
  ASSERT_NE(nullptr, ipls);
  EXPECT_EQ(strings({ "guitar", "G", "PRODUCER", "A" }), ipls->fieldList());
  const ByteVector rendered = tag.render(Version3);
  EXPECT_NE(-1, rendered.find("IPLS"));
  EXPECT_NE(-1, rendered.find("TORY"));

  // Rendering as 2.3 leaves the tag itself as it was.
  EXPECT_EQ(7U, tag.frameList().size());
  // The 2.4 render comes after the 2.3 ones, so it also shows that TMOO was left out of those
  // renders only.
  ReadTag v24(tag.render(Version4));
  EXPECT_EQ(String("Happy"), v24.tag.frameList("TMOO").front()->toString());
  EXPECT_EQ(4U, v24.tag.header()->majorVersion());
}

TEST(ID3v2Tag, downgradesGenresToReferences)
{
  struct Case
  {
    StringList fields;
    const char *text;
  };
  // A single known name stays a name. With several fields, known genres become references in
  // front, so "Foo", "Rock" gives "(17)Foo". There is room for one free text behind them, so "Bar"
  // is lost.
  const Case cases[] = {
    { strings({ "Rock" }), "Rock" },           { strings({ "17", "Pop" }), "(17)(13)" },
    { strings({ "Foo", "Rock" }), "(17)Foo" }, { strings({ "RX", "Foo", "Bar" }), "(RX)Foo" },
    { strings({ "200" }), "(200)" },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.text);
    ID3v2::Tag tag;
    tag.addFrame(textFrame("TCON", c.fields));
    const ByteVector rendered = tag.render(Version3);
    const ByteVector text(c.text);
    // The size counts the encoding byte as well, hence the + 1. The three zeros are the two flag
    // bytes and the Latin-1 encoding.
    EXPECT_NE(-1, rendered.find(ByteVector("TCON") + ByteVector::fromUInt(text.size() + 1, true) +
                                ByteVector(3, '\0') + text));
  }
}

TEST(ID3v2Tag, rendersWiderTextForVersion23)
{
  ID3v2::Tag tag;
  tag.setTitle(utf8("Ünïcødé ☃"));
  const ByteVector v24 = tag.render(Version4);
  // Offset 20 is the encoding byte, behind the 10-byte tag header and the 10-byte frame header: 3
  // is UTF-8 and 1 is UTF-16 with a byte-order mark, as 2.3 has no UTF-8.
  EXPECT_EQ('\x03', v24[20]);
  const ByteVector v23 = tag.render(Version3);
  EXPECT_EQ('\x01', v23[20]);
  ReadTag read(v23);
  EXPECT_EQ(utf8("Ünïcødé ☃"), read.tag.title());
}

TEST(ID3v2Tag, decodesLatin1ThroughInstalledHandler)
{
  class Upper : public Latin1StringHandler
  {
  public:
    String parse(const ByteVector &data) const override
    {
      return String(data, String::Latin1).upper();
    }
  };
  const Upper upper;
  // The handler is static and points to a local object, so it must be removed before this test
  // ends or later tests would call a dead object.
  ID3v2::Tag::setLatin1StringHandler(&upper);
  const ByteVector data =
      tag(4, frame24("TIT2", latin1Text("title")) + frame24("TPE1", ByteVector("\x03utf8", 5)));
  ReadTag read(data);
  // Removed before the checks, so the expected "TITLE" must come from text decoded while the
  // handler was still installed.
  ID3v2::Tag::setLatin1StringHandler(nullptr);
  EXPECT_EQ(String("TITLE"), read.tag.title());
  // The encoding byte 3 marks this frame as UTF-8, so the handler must not see it and the text
  // stays in lower case.
  EXPECT_EQ(String("utf8"), read.tag.artist());

  // Reading the same bytes again without the handler must give the text unchanged.
  ReadTag plain(data);
  EXPECT_EQ(String("title"), plain.tag.title());
  // Writing is always real Latin-1.
  EXPECT_NE(-1, read.tag.render().find("TITLE"));
}
