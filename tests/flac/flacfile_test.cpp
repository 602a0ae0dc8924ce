/*
 * Checks reading and saving of FLAC files by comparing what the library reports and writes with an
 * independent parse of the same bytes. Most tests open a copy of a fixture, edit tags or pictures,
 * save, and run parseFLAC() over the result to compare audio, block order and padding with the
 * state before. Damaged or very large inputs are put together in memory from raw blocks and opened
 * through a stream. Streams that count moves and reads, or fail on purpose, show how much work a
 * save or an open costs and that a refused save leaves the bytes alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "flac/flactestutil.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/flac/flacfile.h"
#include "orvalo/flac/flacunknownmetadatablock.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/ogg/xiphcomment.h"
#include "support/failingstream.h"
#include "support/testutil.h"

#include <sys/stat.h>

using namespace Orvalo;
using namespace FLACTest;
using TestUtil::ScopedCopy;

namespace {

// The values of a row depend on each other: lengthMs is sampleFrames divided by sampleRate. For
// tags16.flac that is 8820 / 44100 = 0.2 seconds, so 200.
struct PropertiesCase
{
  const char *fixture;
  int sampleRate;
  int channels;
  int bitsPerSample;
  unsigned long long sampleFrames;
  // The signature as 32 lower case hex digits, two for each of its 16 bytes. It covers the decoded
  // samples, so fixtures with the same sound share it however they were tagged.
  const char *md5;
  // Also the divisor for the expected bitrate: bits per millisecond equal kilobits per second, and
  // adding 0.5 rounds to the nearest. 5000 audio bytes in 200 ms would give 40000 / 200 = 200.
  int lengthMs;
};

// The values metaflac --list gives for the fixtures.
const PropertiesCase propertiesCases[] = {
  { "tags16.flac", 44100, 2, 16, 8820, "2ed4291a6b23373adc72b3ad89523f9e", 200 },
  { "picture24.flac", 96000, 1, 24, 9600, "214b3fdab6f713bb92b0d5b6670d1ddc", 100 },
  { "cuesheet.flac", 48000, 1, 16, 14400, "a17d7370bd75871aa4a4a1dc1cee9c01", 300 },
  { "metaflac.flac", 88200, 2, 24, 8820, "b48ea30563cc4f4f4331eac5ff883a64", 100 },
  { "mutagen.flac", 44100, 2, 16, 8820, "2ed4291a6b23373adc72b3ad89523f9e", 200 },
  { "ffmpeg.flac", 48000, 1, 16, 14400, "a17d7370bd75871aa4a4a1dc1cee9c01", 300 },
  { "id3.flac", 48000, 1, 16, 14400, "a17d7370bd75871aa4a4a1dc1cee9c01", 300 },
  { "blocks.flac", 48000, 1, 16, 14400, "a17d7370bd75871aa4a4a1dc1cee9c01", 300 },
  { "nocomment.flac", 48000, 1, 16, 14400, "a17d7370bd75871aa4a4a1dc1cee9c01", 300 },
};

// Holds id3v2.flac as well, which has no row in the table above, so the save test and the
// isSupported test also meet a file that starts with a tag.
const char *const allFixtures[] = { "tags16.flac",   "picture24.flac", "cuesheet.flac",
                                    "metaflac.flac", "mutagen.flac",   "ffmpeg.flac",
                                    "id3.flac",      "id3v2.flac",     "blocks.flac",
                                    "nocomment.flac" };

std::string fixture(const char *name) { return std::string("flac/") + name; }

ByteVector bv(const std::string &s)
{
  // The size is passed along because the data contains zero bytes, at which a plain C string would
  // end.
  return ByteVector(s.data(), static_cast<unsigned int>(s.size()));
}

// Builds one metadata block: a header of four bytes, then the data. The length is written as 24
// bits, highest byte first, so 4096 becomes 00 10 00. Data of 2^24 bytes or more would lose its
// upper bits here.
std::string blockBytes(int type, bool last, const std::string &data)
{
  std::string s;
  // The top bit marks the last block and the other seven hold the type: a final padding block,
  // type 1, starts with 0x81.
  s += static_cast<char>(type | (last ? 0x80 : 0));
  s += static_cast<char>(data.size() >> 16);
  s += static_cast<char>(data.size() >> 8);
  s += static_cast<char>(data.size());
  return s + data;
}

// A file rebuilt from raw blocks in front of the fixture's audio.
std::string rebuilt(const RawFile &raw, const std::vector<RawBlock> &blocks)
{
  std::string s = "fLaC";
  // The last-block flag comes from the position alone; the flag stored in a RawBlock is ignored.
  // Callers can therefore insert, drop or reorder blocks and write false everywhere, and the chain
  // still ends properly.
  for(size_t i = 0; i < blocks.size(); ++i)
    s += blockBytes(blocks[i].type, i + 1 == blocks.size(), blocks[i].data);
  return s + raw.audio;
}

} // namespace

TEST(FLACFile, propertiesMatchTheStreamInfo)
{
  for(const PropertiesCase &c : propertiesCases) {
    SCOPED_TRACE(c.fixture);
    const std::string bytes = TestUtil::readFile(TestUtil::dataPath(fixture(c.fixture)));
    // A second parse, independent of the library, supplies the size of the audio for the bitrate
    // check below.
    const RawFile raw = parseFLAC(bytes);
    ASSERT_TRUE(raw.ok);
    FLAC::File f(TestUtil::dataPath(fixture(c.fixture)).c_str());
    ASSERT_TRUE(f.isValid());
    const FLAC::Properties *p = f.audioProperties();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->sampleRate(), c.sampleRate);
    EXPECT_EQ(p->channels(), c.channels);
    EXPECT_EQ(p->bitsPerSample(), c.bitsPerSample);
    EXPECT_EQ(p->sampleFrames(), c.sampleFrames);
    // Takes 32 characters by count, so the comparison does not depend on a terminating zero.
    EXPECT_EQ(std::string(p->signature().toHex().data(), 32), c.md5);
    EXPECT_EQ(p->lengthInMilliseconds(), c.lengthMs);
    // The audio bytes between the blocks and an ID3v1 tag give the bitrate.
    EXPECT_EQ(p->bitrate(), static_cast<int>(raw.audio.size() * 8.0 / c.lengthMs + 0.5));
  }
}

TEST(FLACFile, readsTheCommentAndTheID3Tags)
{
  FLAC::File f(TestUtil::dataPath("flac/tags16.flac").c_str());
  ASSERT_TRUE(f.isValid());
  EXPECT_TRUE(f.hasXiphComment());
  EXPECT_FALSE(f.hasID3v2Tag());
  EXPECT_FALSE(f.hasID3v1Tag());
  EXPECT_EQ(f.tag()->title(), "Sine Title");
  // A repeated field comes back as one list in file order, not just as its first value.
  EXPECT_EQ(f.properties()["ARTIST"], StringList({ "Sine Artist", "Second Artist" }));
  EXPECT_EQ(f.tag()->track(), 3u);

  FLAC::File id3(TestUtil::dataPath("flac/id3.flac").c_str());
  ASSERT_TRUE(id3.isValid());
  // This fixture carries three kinds of tag at once. The ID3 titles differ from the comment's
  // title, so the checks below can tell which tag gave the answer.
  EXPECT_TRUE(id3.hasID3v2Tag());
  EXPECT_TRUE(id3.hasID3v1Tag());
  // The comment answers first; the ID3 tags fill in what it lacks.
  EXPECT_EQ(id3.tag()->title(), "Xiph Title");
  EXPECT_EQ(id3.tag()->artist(), "ID3 Artist");
  ASSERT_NE(id3.ID3v2Tag(), nullptr);
  EXPECT_EQ(id3.ID3v2Tag()->title(), "ID3 Title");
  ASSERT_NE(id3.ID3v1Tag(), nullptr);
  EXPECT_EQ(id3.ID3v1Tag()->title(), "ID3 Title");
}

TEST(FLACFile, readsTheBlocksInFileOrder)
{
  struct Case
  {
    const char *fixture;
    std::vector<int> codes;
  };
  // The numbers are the block types of the FLAC format: 0 STREAMINFO, 2 APPLICATION, 3 SEEKTABLE,
  // 4 VORBIS_COMMENT, 5 CUESHEET, 6 PICTURE. Type 9 is a reserved one, and it has to show up in
  // its place too. None of the lists contains 1, padding.
  const Case cases[] = {
    { "cuesheet.flac", { 0, 3, 5, 4 } }, { "metaflac.flac", { 0, 6, 4 } },
    { "mutagen.flac", { 0, 3, 4, 6 } },  { "blocks.flac", { 0, 2, 9, 3, 4 } },
    { "nocomment.flac", { 0 } },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.fixture);
    FLAC::File f(TestUtil::dataPath(fixture(c.fixture)).c_str());
    ASSERT_TRUE(f.isValid());
    std::vector<int> codes;
    for(const FLAC::MetadataBlock *b : f.metadataBlocks())
      codes.push_back(b->code());
    EXPECT_EQ(codes, c.codes);
  }
  FLAC::File f(TestUtil::dataPath("flac/picture24.flac").c_str());
  const List<FLAC::Picture *> pictures = f.pictureList();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures.front()->type(), FLAC::Picture::FrontCover);
  EXPECT_EQ(pictures.front()->mimeType(), "image/png");
  EXPECT_EQ(pictures.front()->description(), "Front");
  EXPECT_EQ(pictures.front()->width(), 8);
}

// Every fixture: a new title, saved, read back; the audio, the uninterpreted
// blocks and their order unchanged; then grown past the padding, shrunk and
// saved twice through one object.
TEST(FLACFile, saveRoundTripKeepsAudioAndOpaqueBlocks)
{
  for(const char *name : allFixtures) {
    SCOPED_TRACE(name);
    ScopedCopy copy(fixture(name));
    // Parsed before the library touches the copy, as the reference for all comparisons after the
    // saves.
    const RawFile before = parseFLAC(copy.contents());
    ASSERT_TRUE(before.ok);
    {
      FLAC::File f(copy.c_str());
      ASSERT_TRUE(f.isValid());
      f.tag()->setTitle("Round Trip");
      ASSERT_TRUE(f.save());
      // The second and third save use the same object, so it has to work with the offsets that the
      // previous save produced, not with those found on opening. 20000 characters push the audio
      // back; removing the field lets the area shrink again.
      f.xiphComment()->addField("LYRICS", String(std::string(20000, 'x')));
      ASSERT_TRUE(f.save());
      f.xiphComment()->removeFields("LYRICS");
      ASSERT_TRUE(f.save());
    }
    const RawFile after = parseFLAC(copy.contents());
    ASSERT_TRUE(after.ok);
    EXPECT_TRUE(after.audio == before.audio);
    EXPECT_EQ(after.id3v1, before.id3v1);
    // Compared by index, so a block that changed places fails just like one that changed its data.
    const auto a = after.uninterpreted();
    const auto b = before.uninterpreted();
    ASSERT_EQ(a.size(), b.size());
    for(size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].type, b[i].type);
      EXPECT_TRUE(a[i].data == b[i].data);
    }
    // A comment block exists afterwards even for nocomment.flac, which starts without one, because
    // the new title needs a place.
    EXPECT_EQ(after.count(4), 1);
    EXPECT_EQ(after.count(6), before.count(6));
    // Padding ends up as a single block at the very end, wherever and however often it stood
    // before.
    EXPECT_EQ(after.blocks.back().type, 1);
    EXPECT_EQ(after.count(1), 1);

    FLAC::File f(copy.c_str());
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(f.xiphComment()->title(), "Round Trip");
    EXPECT_FALSE(f.xiphComment()->contains("LYRICS"));
  }
}

TEST(FLACFile, saveThatFitsKeepsTheFileSizeAndTheAudioInPlace)
{
  ScopedCopy copy(fixture("tags16.flac"));
  const std::string original = copy.contents();
  const RawFile before = parseFLAC(original);
  {
    FLAC::File f(copy.c_str());
    f.tag()->setTitle("A somewhat longer title than before");
    f.tag()->setComment("and a comment");
    ASSERT_TRUE(f.save());
  }
  const std::string saved = copy.contents();
  // With the size unchanged, the new comment must have been paid for by the padding alone.
  EXPECT_EQ(saved.size(), original.size());
  const RawFile after = parseFLAC(saved);
  EXPECT_EQ(after.audioStart, before.audioStart);
  // Compares from the start of the audio to the end of the file, so anything behind the audio
  // counts too.
  EXPECT_TRUE(saved.compare(after.audioStart, std::string::npos, original, before.audioStart,
                            std::string::npos) == 0);
  // The padding took up exactly what the comment gained.
  EXPECT_EQ(after.blocks.back().data.size() + after.first(4)->data.size(),
            before.blocks.back().data.size() + before.first(4)->data.size());
}

TEST(FLACFile, saveThatGrowsLeaves4096BytesOfPadding)
{
  ScopedCopy copy(fixture("picture24.flac"));
  const RawFile before = parseFLAC(copy.contents());
  {
    FLAC::File f(copy.c_str());
    // The field needs 1016 bytes: 4 for its length, 12 for "DESCRIPTION=" and 1000 for the value.
    // That is more than the old area can take up, so the audio moves and fresh padding is written.
    f.xiphComment()->addField("DESCRIPTION", String(std::string(1000, 'd')));
    ASSERT_TRUE(f.save());
  }
  const RawFile after = parseFLAC(copy.contents());
  ASSERT_TRUE(after.ok);
  EXPECT_EQ(after.blocks.back().type, 1);
  EXPECT_EQ(after.blocks.back().data.size(), 4096u);
  EXPECT_TRUE(after.blocks.back().data == std::string(4096, '\0'));
  EXPECT_TRUE(after.audio == before.audio);
}

// ffmpeg leaves 8192 bytes of padding; in a file this small the padding may
// not exceed 4096 bytes, so even a save that fits rewrites the area smaller.
TEST(FLACFile, paddingAboveTheThresholdIsCutTo4096Bytes)
{
  ScopedCopy copy(fixture("ffmpeg.flac"));
  const std::string original = copy.contents();
  const RawFile before = parseFLAC(original);
  // Guards the premise: with less padding in the fixture, the test would pass without cutting
  // anything.
  ASSERT_EQ(before.blocks.back().data.size(), 8192u);
  {
    FLAC::File f(copy.c_str());
    f.tag()->setTitle("T");
    ASSERT_TRUE(f.save());
  }
  const RawFile after = parseFLAC(copy.contents());
  EXPECT_EQ(after.blocks.back().data.size(), 4096u);
  EXPECT_TRUE(after.audio == before.audio);
}

TEST(FLACFile, leadingID3v2TagKeepsEveryAudioByte)
{
  ScopedCopy copy(fixture("id3v2.flac"));
  const RawFile before = parseFLAC(copy.contents());
  // The marker does not stand at offset 0 because the tag comes first. If it did, the rest of this
  // test would show nothing about leading tags.
  ASSERT_GT(before.marker, 0u);
  {
    FLAC::File f(copy.c_str());
    ASSERT_TRUE(f.hasID3v2Tag());
    EXPECT_EQ(f.ID3v2Tag()->title(), "Leading");
    // 500 characters make the leading tag larger, so everything behind it has to move. Both tags
    // are edited before one save, which has to place them together.
    f.ID3v2Tag()->setTitle(String(std::string(500, 'L')));
    f.xiphComment()->setTitle("Xiph");
    ASSERT_TRUE(f.save());
    // Read while the file object is still open, so save() must have put its data into the file
    // before it returns.
    RawFile mid = parseFLAC(copy.contents());
    ASSERT_TRUE(mid.ok);
    EXPECT_TRUE(mid.audio == before.audio);
    EXPECT_GT(mid.marker, before.marker);

    // strip() and the following save() work as a pair here; the bytes are looked at only after the
    // save. With the tag gone, the file starts with the FLAC marker itself.
    f.strip(FLAC::File::ID3v2);
    ASSERT_TRUE(f.save());
    EXPECT_FALSE(f.hasID3v2Tag());
    const std::string stripped = copy.contents();
    EXPECT_EQ(stripped.compare(0, 4, "fLaC"), 0);
    EXPECT_TRUE(parseFLAC(stripped).audio == before.audio);

    // Passing true creates the tag that was just stripped. This third save through one object has
    // to push the marker back from offset 0 again.
    f.ID3v2Tag(true)->setTitle("Back");
    ASSERT_TRUE(f.save());
  }
  const RawFile after = parseFLAC(copy.contents());
  ASSERT_TRUE(after.ok);
  EXPECT_TRUE(after.audio == before.audio);
  FLAC::File f(copy.c_str());
  EXPECT_TRUE(f.hasID3v2Tag());
  EXPECT_EQ(f.ID3v2Tag()->title(), "Back");
  EXPECT_EQ(f.xiphComment()->title(), "Xiph");
}

TEST(FLACFile, stripAndEmptyTagsRemoveTheID3Tags)
{
  ScopedCopy copy(fixture("id3.flac"));
  const RawFile before = parseFLAC(copy.contents());
  {
    FLAC::File f(copy.c_str());
    // The two ways of losing a tag are mixed on purpose: these two are stripped, while the ID3v2
    // tag is emptied field by field.
    f.strip(FLAC::File::ID3v1 | FLAC::File::XiphComment);
    // Emptied, an ID3v2 tag is removed from the file as well.
    f.ID3v2Tag()->setTitle("");
    f.ID3v2Tag()->setArtist("");
    f.ID3v2Tag()->setComment("");
    ASSERT_TRUE(f.save());
    EXPECT_FALSE(f.hasID3v1Tag());
    EXPECT_FALSE(f.hasID3v2Tag());
  }
  const std::string saved = copy.contents();
  const RawFile after = parseFLAC(saved);
  // An offset of 0 shows that no part of the ID3v2 tag is left in front of the marker, not even an
  // empty one.
  EXPECT_EQ(after.marker, 0u);
  EXPECT_FALSE(after.id3v1);
  EXPECT_TRUE(after.audio == before.audio);
  FLAC::File f(copy.c_str());
  // The combined tag also reads the ID3 tags, so it is empty only if no kind of tag kept a value.
  // The comment is then checked on its own.
  EXPECT_TRUE(f.tag()->isEmpty());
  EXPECT_EQ(f.xiphComment()->fieldCount(), 0u);
}

TEST(FLACFile, fileWithoutCommentGainsOneFromTheID3v2Tag)
{
  ScopedCopy copy(fixture("nocomment.flac"));
  {
    FLAC::File f(copy.c_str());
    EXPECT_FALSE(f.hasXiphComment());
    // Only the ID3v2 tag is edited. The comment appears during save(), which takes over the title,
    // and the same object reports it right afterwards.
    f.ID3v2Tag(true)->setTitle("From ID3v2");
    ASSERT_TRUE(f.save());
    EXPECT_TRUE(f.hasXiphComment());
  }
  FLAC::File f(copy.c_str());
  EXPECT_TRUE(f.hasXiphComment());
  EXPECT_EQ(f.xiphComment()->title(), "From ID3v2");
}

// metaflac.flac has its comment behind the picture, as the order 0, 6, 4 in the block test shows.
// Saving writes the comment afresh at the earlier place, giving 0, 4, 6.
TEST(FLACFile, newCommentGoesInFrontOfTheFirstPicture)
{
  ScopedCopy copy(fixture("metaflac.flac"));
  {
    FLAC::File f(copy.c_str());
    f.tag()->setArtist("Artist");
    ASSERT_TRUE(f.save());
  }
  const RawFile after = parseFLAC(copy.contents());
  ASSERT_GE(after.blocks.size(), 4u);
  EXPECT_EQ(after.blocks[0].type, 0);
  EXPECT_EQ(after.blocks[1].type, 4);
  EXPECT_EQ(after.blocks[2].type, 6);
}

TEST(FLACFile, secondCommentBlockIsDroppedOnSave)
{
  const std::string bytes = TestUtil::readFile(TestUtil::dataPath("flac/tags16.flac"));
  const RawFile raw = parseFLAC(bytes);
  Ogg::XiphComment second;
  second.setTitle("Second");
  std::vector<RawBlock> blocks = raw.blocks;
  // Goes in right behind STREAMINFO and so ahead of the fixture's own comment. That makes it the
  // first one in the file, and the title "Second" read below shows that the first comment wins.
  blocks.insert(
      blocks.begin() + 1,
      RawBlock{ 4, false, std::string(second.render(false).data(), second.render(false).size()) });
  ScopedCopy copy = ScopedCopy::fromBytes(rebuilt(raw, blocks), "two.flac");
  {
    FLAC::File f(copy.c_str());
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(f.tag()->title(), "Second");
    ASSERT_TRUE(f.save());
  }
  const RawFile after = parseFLAC(copy.contents());
  EXPECT_EQ(after.count(4), 1);
  EXPECT_TRUE(after.audio == raw.audio);
}

TEST(FLACFile, picturesThroughTheGenericInterface)
{
  ScopedCopy copy(fixture("mutagen.flac"));
  // The length is given explicitly: one byte for \x89 and 20 for the text behind it.
  const ByteVector image("\x89PNG fake image bytes", 21);
  {
    FLAC::File f(copy.c_str());
    const PictureList pictures = f.pictures();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures.front().description(), "cover");
    EXPECT_EQ(pictures.front().width(), 8);
    EXPECT_EQ(f.pictureFields(), Picture::AllFields);

    Picture back(image, "image/png", Picture::BackCover, "back");
    back.setWidth(3);
    back.setHeight(4);
    back.setColorDepth(24);
    // setPictures() replaces the whole set and returns what it could not store. Of these three,
    // the empty Picture comes back, and the other two are found after reopening.
    const PictureList unstored = f.setPictures({ pictures.front(), back, Picture() });
    EXPECT_EQ(unstored.size(), 1u);
    ASSERT_TRUE(f.save());
  }
  FLAC::File f(copy.c_str());
  const PictureList pictures = f.pictures();
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures.back().type(), Picture::BackCover);
  EXPECT_EQ(pictures.back().data(), image);
  EXPECT_EQ(pictures.back().height(), 4);
  EXPECT_EQ(f.pictureList().size(), 2u);

  // Takes effect on the object at once; no save is needed for the list to be empty.
  f.removePictures();
  EXPECT_TRUE(f.pictures().isEmpty());
}

// A block length has 24 bits and so reaches 16777215 at most. 0x1000000 is 16777216, one more, so
// the image alone no longer fits into a block. The size has to be checked before the first write,
// or the file would be left half changed.
TEST(FLACFile, blockOf2To24BytesIsRefusedAndTheFileUnchanged)
{
  ScopedCopy copy(fixture("tags16.flac"));
  const std::string original = copy.contents();
  FLAC::File f(copy.c_str());
  // Handed over to the file by addPicture(), so the test does not delete it. The pointer is kept
  // to name the picture when it is removed again.
  auto *picture = new FLAC::Picture;
  picture->setMimeType("image/png");
  picture->setData(ByteVector(0x1000000, 'p'));
  f.addPicture(picture);
  EXPECT_FALSE(f.save());
  EXPECT_TRUE(copy.contents() == original);

  // Without it the same object saves again.
  f.removePicture(picture);
  f.tag()->setTitle("Small again");
  EXPECT_TRUE(f.save());

  // A comment of that size too.
  f.xiphComment()->addField("HUGE", String(std::string(0x1000000, 'h')));
  // Taken after the successful save, since that is the state the refused save has to preserve.
  const std::string saved = copy.contents();
  EXPECT_FALSE(f.save());
  EXPECT_TRUE(copy.contents() == saved);
}

TEST(FLACFile, readOnlyAndFailingStreamsReportFailure)
{
  const std::string bytes = TestUtil::readFile(TestUtil::dataPath("flac/tags16.flac"));
  {
    TestUtil::FailingStream stream(bv(bytes), "x.flac");
    stream.setReadOnly(true);
    FLAC::File f(&stream, nullptr);
    ASSERT_TRUE(f.isValid());
    f.tag()->setTitle("No");
    EXPECT_FALSE(f.save());
    EXPECT_EQ(stream.data(), bv(bytes));
  }
  {
    TestUtil::FailingStream stream(bv(bytes), "x.flac");
    // The stream looks writable on opening, and the error comes with the first write. save()
    // therefore has to pass on the result of its writes and cannot rely on a check made
    // beforehand.
    stream.failWritesAfter(0);
    FLAC::File f(&stream, nullptr);
    ASSERT_TRUE(f.isValid());
    f.tag()->setTitle("No");
    EXPECT_FALSE(f.save());
  }
  ScopedCopy copy(fixture("tags16.flac"));
  chmod(copy.c_str(), 0444);
  FLAC::File f(copy.c_str());
  // A user with full rights, such as root, can open the file for writing despite mode 0444. The
  // checks run only where the mode had an effect.
  if(f.readOnly()) {
    f.tag()->setTitle("No");
    EXPECT_FALSE(f.save());
    EXPECT_TRUE(copy.contents() == bytes);
  }
}

// Damaged block chains: each case is the fixture's chain changed in one way.
TEST(FLACFile, hostileBlockChainsAreBoundedAndFollowTheValidityRules)
{
  const std::string bytes = TestUtil::readFile(TestUtil::dataPath("flac/cuesheet.flac"));
  const RawFile raw = parseFLAC(bytes);
  ASSERT_TRUE(raw.ok);
  const std::string streamInfo = raw.blocks[0].data;

  struct Case
  {
    const char *what;
    std::string file;
    bool valid;
  };
  // The second header announces 0xFFFFF0 bytes, about 16 million, for a last comment block, but
  // only five follow. The length must be held against the file size before it is used.
  std::string pastEnd = "fLaC" + blockBytes(0, false, streamInfo);
  pastEnd += std::string("\x84\xFF\xFF\xF0", 4) + "short";
  // No block is marked as the last, so the reader runs on into the audio and takes its first bytes
  // for another block header.
  std::string noLast =
      "fLaC" + blockBytes(0, false, streamInfo) + blockBytes(3, false, "") + raw.audio;
  // Zero length is accepted for a seek table and for padding but not for an application block,
  // which needs at least its four-byte id. A short STREAMINFO or an unreadable picture does not
  // make the file invalid, while a broken chain, type 127 or a wrong first block does.
  const Case cases[] = {
    { "length past the file", pastEnd, false },
    { "no last-block flag", noLast, false },
    { "zero-length seektable", rebuilt(raw, { raw.blocks[0], { 3, false, "" } }), true },
    { "zero-length padding", rebuilt(raw, { raw.blocks[0], { 1, false, "" } }), true },
    { "zero-length application", rebuilt(raw, { raw.blocks[0], { 2, false, "" } }), false },
    { "first block not STREAMINFO", rebuilt(raw, { raw.blocks[3], raw.blocks[0] }), false },
    { "short STREAMINFO", rebuilt(raw, { { 0, false, streamInfo.substr(0, 10) } }), true },
    { "type 127", rebuilt(raw, { raw.blocks[0], { 127, false, "abc" } }), false },
    { "no marker", raw.audio, false },
    { "header cut short", "fLaC" + blockBytes(0, false, streamInfo) + "\x81\x00", false },
    { "unparsable picture", rebuilt(raw, { raw.blocks[0], { 6, false, "tiny" } }), true },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream stream(bv(c.file));
    FLAC::File f(&stream, nullptr);
    EXPECT_EQ(f.isValid(), c.valid);
    // An invalid file offers no properties and refuses to save, so its bytes stay as they were.
    // Without that refusal, a save would write over data whose layout was never understood.
    if(!c.valid) {
      EXPECT_EQ(f.audioProperties(), nullptr);
      EXPECT_FALSE(f.save());
      EXPECT_EQ(*stream.data(), bv(c.file));
      continue;
    }
    ASSERT_NE(f.audioProperties(), nullptr);
    f.tag()->setTitle("Saved");
    EXPECT_TRUE(f.save());
    ByteVectorStream again(*stream.data());
    FLAC::File g(&again, nullptr);
    EXPECT_TRUE(g.isValid());
    EXPECT_EQ(g.tag()->title(), "Saved");
    // Holds for the case with the picture too: its four bytes cannot be parsed as one, so it is
    // left out of the list although the file is valid.
    EXPECT_TRUE(g.pictureList().isEmpty());
  }

  // A short STREAMINFO gives zero properties.
  ByteVectorStream stream(bv(rebuilt(raw, { { 0, false, streamInfo.substr(0, 10) } })));
  FLAC::File f(&stream, nullptr);
  EXPECT_EQ(f.audioProperties()->sampleRate(), 0);
}

TEST(FLACFile, isSupportedLooksBehindALeadingID3v2Tag)
{
  for(const char *name : allFixtures) {
    SCOPED_TRACE(name);
    ByteVectorStream stream(bv(TestUtil::readFile(TestUtil::dataPath(fixture(name)))));
    EXPECT_TRUE(FLAC::File::isSupported(&stream));
  }
  // The counterexample: an MPEG file must be turned down, or the loop above would also pass with a
  // check that accepts everything.
  ByteVectorStream mp3(bv(TestUtil::readFile(TestUtil::dataPath("mpeg/cbr.mp3"))));
  EXPECT_FALSE(FLAC::File::isSupported(&mp3));
}

// The padding rule on a 10 MiB file (threshold 104857 bytes): a comment
// field of \a before bytes and \a padding bytes of padding, saved with the
// field at \a after bytes.
TEST(FLACFile, paddingFollowsTheRoomAndTheThreshold)
{
  struct Case
  {
    const char *what;
    unsigned int padding;
    unsigned int before;
    unsigned int after;
    unsigned int expectedPadding;
    bool keepsSize;
  };
  // Padding left over is the old padding plus the bytes the field lost: 4096 + 1000 - 900 = 4196.
  // A padding block needs a header of 4 bytes, so growth by 4095 leaves 5 bytes, enough for a
  // header and one byte, while growth by 4096 leaves just 4 and the area is written anew. In the
  // last two rows 104000 + 857 meets the threshold exactly and is kept, and 4096 + 195904 = 200000
  // exceeds it and is cut to 4096.
  const Case cases[] = {
    { "shrinks by 100", 4096, 1000, 900, 4196, true },
    { "grows into the padding", 4096, 1000, 2000, 3096, true },
    { "room of exactly 5 bytes", 4096, 1000, 1000 + 4096 - 1, 1, true },
    { "room of 4 bytes", 4096, 1000, 1000 + 4096, 4096, false },
    { "grows past the area", 4096, 1000, 9000, 4096, false },
    { "padding at the threshold", 104000, 1000, 1000 - 857, 104857, true },
    { "padding past the threshold", 4096, 200000, 4096, 4096, false },
  };
  const std::string streamInfo =
      parseFLAC(TestUtil::readFile(TestUtil::dataPath("flac/tags16.flac"))).blocks[0].data;
  const unsigned int fileSize = 10485760;
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Ogg::XiphComment comment;
    // "X=" takes two bytes of the field, so the value is two shorter and the field has exactly the
    // size given in the table.
    comment.addField("X", String(std::string(c.before - 2, 'x')));
    const ByteVector commentData = comment.render(false);
    std::string file = "fLaC" + blockBytes(0, false, streamInfo) +
                       blockBytes(4, false, std::string(commentData.data(), commentData.size())) +
                       blockBytes(1, true, std::string(c.padding, '\0'));
    const size_t audioStart = file.size();
    // Fills the file up to exactly 10485760 bytes, because the threshold depends on the size: a
    // hundredth of it, rounded down, is 104857. The filler only stands in the place of the audio
    // and is no real FLAC frame.
    file += std::string(fileSize - file.size(), '\x5A');

    ByteVectorStream stream(bv(file));
    FLAC::File f(&stream, nullptr, false);
    ASSERT_TRUE(f.isValid());
    f.xiphComment()->addField("X", String(std::string(c.after - 2, 'x')));
    ASSERT_TRUE(f.save());
    const std::string saved(stream.data()->data(), stream.data()->size());
    const RawFile raw = parseFLAC(saved);
    ASSERT_TRUE(raw.ok);
    EXPECT_EQ(raw.blocks.back().type, 1);
    EXPECT_EQ(raw.blocks.back().data.size(), c.expectedPadding);
    EXPECT_EQ(saved.size() == file.size(), c.keepsSize);
    EXPECT_EQ(raw.audioStart == audioStart, c.keepsSize);
    // The audio keeps its length whether it moved or not. Together with the start offset this
    // shows that nothing was cut off or added.
    EXPECT_EQ(raw.audio.size(), fileSize - audioStart);
  }
}

TEST(FLACFile, fileRefOpensByExtensionAndByContent)
{
  ScopedCopy copy(fixture("id3v2.flac"));
  {
    FileRef ref(copy.c_str());
    ASSERT_FALSE(ref.isNull());
    EXPECT_NE(dynamic_cast<FLAC::File *>(ref.file()), nullptr);
    EXPECT_EQ(ref.audioProperties()->sampleRate(), 48000);
    // Starts from the existing properties and changes one entry, so the other fields are passed
    // back in and not dropped.
    PropertyMap map = ref.properties();
    map["TITLE"] = StringList("Through FileRef");
    ref.setProperties(map);
    ASSERT_TRUE(ref.save());
  }
  const std::string bytes = copy.contents();
  // The name has no extension to go by, so the type must be found from the content. The file
  // starts with an ID3v2 tag, so the search has to look behind it for the FLAC marker.
  TestUtil::FailingStream stream(bv(bytes), "noextension");
  FileRef ref(&stream);
  ASSERT_FALSE(ref.isNull());
  auto *flac = dynamic_cast<FLAC::File *>(ref.file());
  ASSERT_NE(flac, nullptr);
  EXPECT_EQ(flac->xiphComment()->title(), "Through FileRef");
  EXPECT_TRUE(flac->hasID3v2Tag());
}

namespace {

// Counts the writes that move the bytes behind them.
class MoveCountingStream : public ByteVectorStream
{
public:
  explicit MoveCountingStream(const ByteVector &data) : ByteVectorStream(data) {}
  bool insert(const ByteVector &data, unsigned long start, unsigned long replace) override
  {
    // Data that replaces a range of equal size leaves the bytes behind it where they are, so it
    // does not count as a move.
    if(data.size() != replace)
      ++moves;
    // A shrinking insert removes bytes through removeBlock().
    inInsert = true;
    const bool done = ByteVectorStream::insert(data, start, replace);
    inInsert = false;
    return done;
  }
  bool removeBlock(unsigned long start, unsigned long length) override
  {
    // Skips the removal that insert() itself causes; that move is already counted there and would
    // otherwise appear twice.
    if(!inInsert)
      ++moves;
    return ByteVectorStream::removeBlock(start, length);
  }
  int moves = 0;
  bool inInsert = false;
};

} // namespace

// The ID3v2 tag and the metadata area are rewritten together: growing,
// adding or removing the tag moves the audio once at most, a save that fits
// not at all.
TEST(FLACFile, audioMovesAtMostOncePerSave)
{
  const std::string bytes = TestUtil::readFile(TestUtil::dataPath("flac/id3v2.flac"));
  const RawFile before = parseFLAC(bytes);
  struct Step
  {
    const char *what;
    std::function<void(FLAC::File &)> edit;
    int moves;
  };
  // The steps run in this order on one open file and build on each other. The first leaves fresh
  // padding that the second fits into, and the tag added last is the one removed just before.
  const Step steps[] = {
    { "both grow",
      [](FLAC::File &f) {
        f.ID3v2Tag()->setComment(String(std::string(3000, 'c')));
        f.xiphComment()->setComment(String(std::string(3000, 'x')));
      },
      1 },
    { "both fit", [](FLAC::File &f) { f.xiphComment()->setTitle("A longer title"); }, 0 },
    { "ID3v2 removed", [](FLAC::File &f) { f.strip(FLAC::File::ID3v2); }, 1 },
    { "ID3v2 added", [](FLAC::File &f) { f.ID3v2Tag(true)->setTitle("New"); }, 1 },
  };
  MoveCountingStream stream(bv(bytes));
  FLAC::File f(&stream, nullptr);
  for(const Step &step : steps) {
    SCOPED_TRACE(step.what);
    step.edit(f);
    // Reset for each step, so the count belongs to the coming save alone.
    stream.moves = 0;
    const unsigned int sizeBefore = stream.data()->size();
    ASSERT_TRUE(f.save());
    // The size serves as a cross-check on the counter: it stays the same exactly in the step that
    // expects no move.
    EXPECT_EQ(stream.data()->size() == sizeBefore, step.moves == 0);
    EXPECT_EQ(stream.moves, step.moves);
    const RawFile raw = parseFLAC(std::string(stream.data()->data(), stream.data()->size()));
    ASSERT_TRUE(raw.ok);
    EXPECT_TRUE(raw.audio == before.audio);
  }
  ByteVectorStream again(*stream.data());
  FLAC::File g(&again, nullptr);
  EXPECT_EQ(g.ID3v2Tag()->title(), "New");
  EXPECT_EQ(g.xiphComment()->title(), "A longer title");
}

namespace {

// Counts the bytes the library reads.
class ReadCountingStream : public ByteVectorStream
{
public:
  explicit ReadCountingStream(const ByteVector &data) : ByteVectorStream(data) {}
  ByteVector readBlock(unsigned long length) override
  {
    const ByteVector block = ByteVectorStream::readBlock(length);
    // Counts what was actually delivered, so asking for more than the file holds does not inflate
    // the sum.
    bytesRead += block.size();
    ++reads;
    return block;
  }
  unsigned long bytesRead = 0;
  unsigned long reads = 0;
};

// Gives the content of a picture block without the block header; rebuilt() puts that in front
// through blockBytes().
std::string pictureBlock(const std::string &image)
{
  FLAC::Picture p;
  p.setType(FLAC::Picture::FrontCover);
  p.setMimeType("image/jpeg");
  p.setDescription("front");
  p.setWidth(640);
  p.setData(bv(image));
  const ByteVector data = p.render();
  return std::string(data.data(), data.size());
}

} // namespace

// A large picture's data is skipped on open and read when it is asked for,
// whichever way that is: the lists, a picture handed over, or a save.
TEST(FLACFile, pictureDataIsReadWhenAskedFor)
{
  const RawFile raw = parseFLAC(TestUtil::readFile(TestUtil::dataPath("flac/cuesheet.flac")));
  ASSERT_TRUE(raw.ok);
  std::string image(100000, '\0');
  // i * 7 alone would repeat every 256 bytes. The added i / 251 shifts the pattern as it goes on,
  // so data read from a wrong offset is noticed.
  for(size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<char>(i * 7 + i / 251);
  const std::string file = rebuilt(raw, { raw.blocks[0],
                                          { 4, false, raw.first(4)->data },
                                          { 6, false, pictureBlock(image) },
                                          { 1, false, std::string(8192, '\0') } });

  // One entry for each way of asking. The loop gives each a new stream and a new file object, so
  // none profits from data that an earlier one has read.
  const std::function<void(FLAC::File &)> uses[] = {
    [&](FLAC::File &f) { EXPECT_EQ(f.pictures().front().data(), bv(image)); },
    [&](FLAC::File &f) { EXPECT_EQ(f.pictureList().front()->data(), bv(image)); },
    [&](FLAC::File &f) {
      FLAC::Picture *p = f.pictureList().front();
      // With false the picture is released and not deleted, so the caller owns it and deletes it
      // below. Its data must still be available although the file no longer lists it.
      f.removePicture(p, false);
      EXPECT_EQ(p->data(), bv(image));
      EXPECT_EQ(p->description(), "front");
      delete p;
    },
    [&](FLAC::File &f) {
      // Index 2 is the picture, behind STREAMINFO and the comment in the order built above.
      auto *p = dynamic_cast<FLAC::Picture *>(f.metadataBlocks()[2]);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->data(), bv(image));
    },
  };
  for(const auto &use : uses) {
    ReadCountingStream stream(bv(file));
    FLAC::File f(&stream, nullptr);
    ASSERT_TRUE(f.isValid());
    // Far below the 100000 bytes of the image, so opening cannot have read it. This has to be
    // checked before pictureList() is called, since that is one of the ways that fetch the data.
    EXPECT_LT(stream.bytesRead, 32768u);
    EXPECT_EQ(f.pictureList().size(), 1u);
    use(f);
  }

  // A save writes the picture back whole; when its data can no longer be
  // read, nothing is written.
  ReadCountingStream stream(bv(file));
  {
    FLAC::File f(&stream, nullptr);
    f.tag()->setTitle("Saved");
    ASSERT_TRUE(f.save());
  }
  FLAC::File g(&stream, nullptr);
  EXPECT_EQ(g.tag()->title(), "Saved");
  EXPECT_EQ(g.pictures().front().data(), bv(image));
  EXPECT_EQ(g.pictures().front().width(), 640);

  TestUtil::FailingStream failing(bv(file));
  // Opening gets by with fewer than 32768 bytes, as checked above, so it still succeeds. The limit
  // is reached when save() fetches the picture, which must happen before anything is written.
  failing.failReadsAfter(32768);
  FLAC::File h(&failing, nullptr);
  ASSERT_TRUE(h.isValid());
  h.tag()->setTitle("Not saved");
  EXPECT_FALSE(h.save());
  EXPECT_EQ(failing.data(), bv(file));
}

// A chain of tiny blocks would cost an object per four bytes: past 4096
// blocks kept besides the comment, more than any encoder writes, the file is
// taken as damaged, after reading little more than those.  A chain at the
// bound is read and written back block for block (gaining a comment), and a
// save that would pass it is refused.
TEST(FLACFile, chainOfTinyBlocksIsBounded)
{
  const RawFile raw = parseFLAC(TestUtil::readFile(TestUtil::dataPath("flac/cuesheet.flac")));
  ASSERT_TRUE(raw.ok);
  // count includes STREAMINFO, so the loop adds count - 1 blocks. Application blocks get different
  // texts such as "app1" and "app2", so that a swapped or lost block shows; blocks of other types
  // stay empty.
  const auto chain = [&](size_t count, int type) {
    std::vector<RawBlock> blocks = { raw.blocks[0] };
    for(size_t i = 1; i < count; ++i)
      blocks.push_back({ type, false, type == 2 ? "app" + std::to_string(i) : std::string() });
    return rebuilt(raw, blocks);
  };
  {
    // STREAMINFO and a million empty SEEKTABLE blocks: 4 MB.
    std::string seekTables(4000000, '\0');
    // Every fourth byte becomes 3 and the rest stay zero, so each group of four is the header of a
    // seek table without data.
    for(size_t i = 0; i < seekTables.size(); i += 4)
      seekTables[i] = 3;
    const std::string hostile = "fLaC" + blockBytes(0, false, raw.blocks[0].data) + seekTables +
                                blockBytes(1, true, "") + raw.audio;
    ReadCountingStream stream(bv(hostile));
    FLAC::File f(&stream, nullptr);
    EXPECT_FALSE(f.isValid());
    // The first 4096 headers take only 16384 bytes, so 64 KiB leaves room for reading in larger
    // pieces but is a small part of the 4 MB chain.
    EXPECT_LT(stream.bytesRead, 64u * 1024);
    EXPECT_FALSE(f.save());
  }
  {
    // One block above the bound, to show together with the chain of 4096 below where exactly the
    // limit lies.
    ByteVectorStream stream(bv(chain(4097, 2)));
    EXPECT_FALSE(FLAC::File(&stream, nullptr).isValid());
  }
  {
    // Blocks that are skipped, not kept, are still read in windows: here
    // 100,000 further comment blocks behind a large padding block.
    std::string dropped;
    // Each of these blocks is 5 bytes long, half a million bytes together. One read per block
    // would need 100,000 calls, while fewer than 200 are allowed below.
    for(int i = 0; i < 100000; ++i)
      dropped += blockBytes(4, false, "x");
    const std::string file = "fLaC" + blockBytes(0, false, raw.blocks[0].data) +
                             blockBytes(1, false, std::string(10000, '\0')) + dropped +
                             blockBytes(1, true, "") + raw.audio;
    ReadCountingStream stream(bv(file));
    FLAC::File f(&stream, nullptr);
    EXPECT_TRUE(f.isValid());
    EXPECT_LT(stream.reads, 200u);
  }

  const std::string many = chain(4096, 2);
  ByteVectorStream stream(bv(many));
  FLAC::File f(&stream, nullptr);
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.metadataBlocks().size(), 4096u);
  EXPECT_FALSE(f.hasXiphComment());
  // The comment this creates is a further block in the chain, but it does not count towards the
  // 4096, so the save still goes through.
  f.tag()->setTitle("Many");
  ASSERT_TRUE(f.save());
  const RawFile after = parseFLAC(std::string(stream.data()->data(), stream.data()->size()));
  ASSERT_TRUE(after.ok);
  const std::vector<RawBlock> before = parseFLAC(many).uninterpreted();
  const std::vector<RawBlock> kept = after.uninterpreted();
  ASSERT_EQ(kept.size(), before.size());
  // Stops at the first difference, since one misplaced block would otherwise report thousands of
  // failures.
  for(size_t i = 0; i < before.size(); ++i)
    ASSERT_EQ(kept[i].data, before[i].data);
  EXPECT_TRUE(after.audio == raw.audio);

  const ByteVector saved = *stream.data();
  // A picture does count towards the bound, so this would be block 4097. The save is refused
  // before it writes, and the earlier result with its title can still be opened.
  f.addPicture(new FLAC::Picture);
  EXPECT_FALSE(f.save());
  EXPECT_EQ(*stream.data(), saved);
  ByteVectorStream again(saved);
  EXPECT_EQ(FLAC::File(&again, nullptr).tag()->title(), "Many");
}
