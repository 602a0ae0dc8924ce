/*
 * Checks how MPEG files find, read, write and strip their ID3v2, APE and ID3v1 tags around the
 * audio, and how frames are searched. Files are opened from fixtures, from temporary copies or on
 * memory streams built with damaged sizes and misleading bytes. After a change the tests compare
 * the audio bytes with the original and usually open a second file on the result, because the
 * first still holds its tags in memory. Special streams count moves, record inserts or refuse
 * writes to show how a save reached the stream. Where a path is reopened or a stream reread, the
 * writing object usually sits in its own block so that it is gone by then.
 */
#include "orvalo/ape/apetag.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/filestream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/mpeg/mpegfile.h"
#include "orvalo/mpeg/mpegheader.h"

#include "mpegtestutil.h"
#include "support/bytes.h"
#include "support/failingstream.h"
#include "support/movecountingstream.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Orvalo;
using MpegTest::audioOf;
using MpegTest::layoutOf;
using MpegTest::sameBytes;
using TestUtil::bytes;
using TestUtil::le32;
using TestUtil::str;
using TestUtil::synchSafe;

namespace {

// Gives the fixture's bytes; they are changed in memory or in a temporary copy, never in the data
// directory.
std::string fixture(const std::string &name)
{
  return TestUtil::readFile(TestUtil::dataPath("mpeg/" + name));
}

// These fourteen names feed both the content check and the save combinations, so a new entry here
// adds sixteen save cases.
const char *const audioFixtures[] = {
  "cbr.mp3",    "cbr-info.mp3",     "vbr-xing.mp3",      "mpeg2-22050.mp3", "mpeg25-8000.mp3",
  "layer2.mp2", "mpeg2-layer2.mp2", "id3v23.mp3",        "id3v24.mp3",      "id3v1.mp3",
  "ape.mp3",    "lame-tags.mp3",    "ffmpeg-id3v23.mp3", "all-tags.mp3",
};

// --- reading ------------------------------------------------------------

TEST(MPEGFile, readsTagsOfRealTaggers)
{
  // The flags say which tags were read from the file. Title, year and track go through tag(),
  // which merges the three tags, so "" and 0 stand for a field that none of them has.
  const struct
  {
    const char *fixture;
    bool id3v2, ape, id3v1;
    const char *title;
    unsigned int year, track;
  } cases[] = {
    { "cbr.mp3", false, false, false, "", 0, 0 },
    { "id3v23.mp3", true, false, false, "Title 2.3", 2003, 3 },
    { "id3v1.mp3", false, false, true, "Title v1", 1999, 9 },
    { "ape.mp3", false, true, false, "Title APE", 2005, 5 },
    { "lame-tags.mp3", true, false, true, "Lame title", 2010, 7 },
    { "ffmpeg-id3v23.mp3", true, false, false, "ffmpeg title", 0, 11 },
    { "all-tags.mp3", true, true, true, "Title all", 2020, 0 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.fixture);
    MPEG::File f(TestUtil::dataPath(std::string("mpeg/") + c.fixture).c_str());
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(c.id3v2, f.hasID3v2Tag());
    EXPECT_EQ(c.ape, f.hasAPETag());
    EXPECT_EQ(c.id3v1, f.hasID3v1Tag());
    EXPECT_EQ(String(c.title), f.tag()->title());
    EXPECT_EQ(c.year, f.tag()->year());
    EXPECT_EQ(c.track, f.tag()->track());
    // The ID3v2 and ID3v1 slots always hold a tag, the APE slot only when read.
    EXPECT_NE(nullptr, f.ID3v2Tag());
    EXPECT_NE(nullptr, f.ID3v1Tag());
    // The pointer and the flag must agree for APE, whereas for the other two only the flag tells
    // whether the file had the tag.
    EXPECT_EQ(c.ape, f.APETag() != nullptr);
  }
}

TEST(MPEGFile, readsEachTagOfAFileWithAllThree)
{
  // Each tag has its own title, so a value taken from the wrong tag would show at once.
  MPEG::File f(TestUtil::dataPath("mpeg/all-tags.mp3").c_str());
  EXPECT_EQ(String("Title all"), f.ID3v2Tag()->title());
  ASSERT_NE(nullptr, f.APETag());
  EXPECT_EQ(String("Title APE all"), f.APETag()->title());
  EXPECT_EQ(String("Title v1 all"), f.ID3v1Tag()->title());
  // Only ID3v2 is asked; the APE album shows through where ID3v2 has none.
  EXPECT_EQ(String("Album APE"), f.tag()->album());
}

TEST(MPEGFile, readsID3v24Text)
{
  MPEG::File f(TestUtil::dataPath("mpeg/id3v24.mp3").c_str());
  // C3 BC is the UTF-8 form of one character; reading it as Latin-1 would give two.
  EXPECT_EQ(String("Title 2.4 \xc3\xbc", String::UTF8), f.tag()->title());
  EXPECT_EQ(String("Rock"), f.tag()->genre());
  EXPECT_EQ(4u, f.tag()->track());
}

TEST(MPEGFile, readsTagBehindLeadingJunk)
{
  const std::string junk(100, 'j');
  const std::string original = junk + fixture("id3v23.mp3");
  auto copy = TestUtil::ScopedCopy::fromBytes(original, "junk.mp3");
  {
    MPEG::File f(copy.c_str());
    EXPECT_TRUE(f.hasID3v2Tag());
    EXPECT_EQ(String("Title 2.3"), f.tag()->title());
    // Offsets count from the start of the file, junk included. The helper is given the length of
    // the junk, so that it starts its own look behind it.
    EXPECT_EQ(static_cast<long>(layoutOf(original, 100).audioBegin), f.firstFrameOffset());
    ASSERT_NE(nullptr, f.audioProperties());
    EXPECT_EQ(1045, f.audioProperties()->lengthInMilliseconds());

    f.tag()->setTitle("Behind junk");
    ASSERT_TRUE(f.save());
  }
  const std::string saved = copy.contents();
  EXPECT_EQ(junk, saved.substr(0, 100)) << "the junk stays where it was";
  EXPECT_TRUE(sameBytes(audioOf(original, 100), audioOf(saved, 100)));
  MPEG::File f(copy.c_str());
  EXPECT_EQ(String("Behind junk"), f.ID3v2Tag()->title());
}

// A tag whose size claims more than the file holds, or runs into the ID3v1
// tag, would have a save replace the audio behind it; the tag ends at the
// first frame instead.
TEST(MPEGFile, tagSizePastTheAudioKeepsTheAudio)
{
  const std::string intoID3v1 = fixture("lame-tags.mp3");
  const struct
  {
    const char *fixture;
    // The first size is the largest the field can hold. The second makes the tag end at 10 + (size
    // - 64 - 10), which is 64 bytes before the end of the file and so in the middle of the
    // 128-byte ID3v1 block.
    std::string size;
  } cases[] = {
    { "id3v23.mp3", std::string("\x7f\x7f\x7f\x7f", 4) },
    { "lame-tags.mp3", synchSafe(intoID3v1.size() - 64 - 10) },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string good = fixture(c.fixture);
    const std::string audio = audioOf(good);
    std::string damaged = good;
    damaged.replace(6, 4, c.size);
    auto copy = TestUtil::ScopedCopy::fromBytes(damaged, "damaged.mp3");
    {
      MPEG::File f(copy.c_str());
      EXPECT_TRUE(f.hasID3v2Tag());
      // The first frame must be found where it lies in the undamaged file, however large the tag
      // claims to be.
      EXPECT_EQ(static_cast<long>(layoutOf(good).audioBegin), f.firstFrameOffset());
      f.tag()->setTitle("Mended");
      ASSERT_TRUE(f.save());
    }
    const std::string saved = copy.contents();
    EXPECT_TRUE(sameBytes(audio, audioOf(saved)));
    MPEG::File f(copy.c_str());
    EXPECT_EQ(String("Mended"), f.tag()->title());
  }
}

// An "ID3" block right behind the tag whose size runs past the end is no tag
// (its size is not counted), until a save lengthens the file enough for it
// to fit.  Then it must not hide the audio it covers from the next save.
TEST(MPEGFile, blockBehindTheTagThatFitsAfterASaveKeepsTheAudio)
{
  const std::string good = fixture("id3v23.mp3");
  const MpegTest::Layout l = layoutOf(good);
  const std::string audio = audioOf(good);
  // The fixture has no end tags, so the difference is the length of the audio. With 50 more the
  // block runs 50 bytes past the end of the file at first. The ID3v1 block of the first save adds
  // 128 bytes behind the audio, and from then on the claimed range fits.
  const size_t claimed = good.size() - l.audioBegin + 50;
  const std::string block = std::string("ID3\x03\x00\x00", 6) + synchSafe(claimed);
  auto copy =
      TestUtil::ScopedCopy::fromBytes(good.substr(0, l.audioBegin) + block + audio, "block.mp3");
  // The first pass makes the block fit, the second is the one that could lose the audio.
  for(const char *title : { "First save", "Second save" }) {
    SCOPED_TRACE(title);
    {
      MPEG::File f(copy.c_str());
      ASSERT_GT(f.firstFrameOffset(), 0);
      f.tag()->setTitle(String(std::string(2000, 'x')));
      f.ID3v1Tag(true)->setTitle(title);
      ASSERT_TRUE(f.save());
    }
    const std::string saved = copy.contents();
    // The audio is looked for as one unbroken run at any place, so the check does not depend on
    // whether the odd block is still in front of it.
    EXPECT_NE(std::string::npos, saved.find(audio));
  }
}

TEST(MPEGFile, noTagBehindAFrameAtTheStart)
{
  // An ID3v2 tag after the audio is not looked for: the file starts with a frame.
  const std::string tag =
      fixture("id3v23.mp3").substr(0, layoutOf(fixture("id3v23.mp3")).audioBegin);
  const std::string data = fixture("cbr.mp3") + tag;
  ByteVectorStream stream(bytes(data));
  MPEG::File f(&stream, ID3v2::FrameFactory::instance());
  EXPECT_FALSE(f.hasID3v2Tag());
  EXPECT_TRUE(f.tag()->title().isEmpty());
  EXPECT_EQ(0, f.firstFrameOffset());
}

TEST(MPEGFile, unopenableFileIsInvalid)
{
  MPEG::File f("no/such/dir/missing.mp3");
  EXPECT_FALSE(f.isValid());
  EXPECT_EQ(nullptr, f.audioProperties());
  // A file that could not be opened has no tag objects, but tag() can still be called and gives an
  // empty tag.
  EXPECT_EQ(nullptr, f.ID3v2Tag());
  EXPECT_FALSE(f.hasID3v2Tag());
  EXPECT_TRUE(f.tag()->isEmpty());
  EXPECT_FALSE(f.save());
}

// Neither a tag nor a frame: not MPEG audio, and a save must not prepend a
// tag to what may be another format.  A tag alone keeps the file valid.
TEST(MPEGFile, bytesWithoutTagOrFrameAreInvalidAndNeverWritten)
{
  std::string noise(4096, '\0');
  // A fixed seed makes the noise the same on every run. Other random bytes might happen to contain
  // something that passes for a frame, and the test would then fail by chance.
  unsigned int state = 12345;
  for(char &c : noise) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  // Noise, zeros and an empty file: even the empty one must not receive a tag.
  const std::string inputs[] = { noise, std::string(5000, '\0'), std::string() };
  for(const std::string &input : inputs) {
    ByteVectorStream stream(bytes(input));
    MPEG::File f(&stream, ID3v2::FrameFactory::instance());
    EXPECT_FALSE(f.isValid());
    f.tag()->setTitle("T");
    EXPECT_FALSE(f.save());
    EXPECT_FALSE(f.strip());
    EXPECT_EQ(input, str(*stream.data()));
  }

  ID3v2::Tag tag;
  tag.setTitle("only a tag");
  // The stream holds the rendered tag and no audio at all, which is enough for a valid file.
  ByteVectorStream tagged(tag.render());
  MPEG::File f(&tagged, ID3v2::FrameFactory::instance());
  EXPECT_TRUE(f.isValid());
  EXPECT_EQ(String("only a tag"), f.tag()->title());
}

TEST(MPEGFile, readsWithoutAudioProperties)
{
  // With false the audio properties are not read and their pointer is null; the tags are read all
  // the same.
  MPEG::File f(TestUtil::dataPath("mpeg/all-tags.mp3").c_str(), false);
  EXPECT_EQ(nullptr, f.audioProperties());
  EXPECT_EQ(String("Title all"), f.tag()->title());
}

// --- frame searches --------------------------------------------------------

TEST(MPEGFile, frameSearchesReturnFrameStartsAndEnds)
{
  MPEG::File f(TestUtil::dataPath("mpeg/cbr.mp3").c_str(), false);
  ASSERT_EQ(0, f.firstFrameOffset());
  // The last argument of false takes the header by itself. True, as used in the comparison test
  // below, also asks for a fitting frame behind it.
  const int firstLength = MPEG::Header(&f, 0, false).frameLength();
  // Starting at 1 skips the frame at 0, so the next start is where the first frame ends.
  EXPECT_EQ(firstLength, f.nextFrameOffset(1));
  // Backwards the search gives the end of the frame it found, not its start.
  EXPECT_EQ(firstLength, f.previousFrameOffset(firstLength));
  // No frame can lie in front of the first byte, hence -1.
  EXPECT_EQ(-1, f.previousFrameOffset(0));
  // The last frame has no successor to agree with; the end of the one before
  // it is the start of the last frame.
  const long last = f.lastFrameOffset();
  const MPEG::Header lastHeader(&f, last, false);
  ASSERT_TRUE(lastHeader.isValid());
  // This fixture has no tags, so its last frame ends exactly at the end of the file.
  EXPECT_EQ(f.length(), last + lastHeader.frameLength());

  // Positions past the end see no more bytes than the end itself, however
  // far out they are.
  const long end = f.length();
  // LONG_MAX cannot take even one more without overflow, so a search that added to the position
  // before limiting it to the file would go wrong here.
  for(long beyond : { end + 1, end + 100000000L, LONG_MAX }) {
    EXPECT_EQ(-1, f.nextFrameOffset(beyond)) << beyond;
    EXPECT_EQ(last, f.previousFrameOffset(beyond)) << beyond;
  }
}

// The searches decide most candidates from the block they read; they must
// give what a header check at every sync would give.
TEST(MPEGFile, frameSearchesAgreeWithAHeaderCheckAtEverySync)
{
  // Three kinds of stream in a row give two places where a frame is followed by one that does not
  // match it.
  std::string data = fixture("cbr.mp3") + fixture("mpeg2-22050.mp3") + fixture("layer2.mp2");
  // False syncs: lone headers, headers cut short, and a run of headers that
  // announce frames of 417 bytes but lie 4 bytes apart.
  for(size_t at = 300; at + 4 < data.size(); at += 1111)
    data.replace(at, 4, std::string("\xFF\xFB\x90\x64", 4));
  // 1500 headers of 4 bytes make 6000 bytes. Since 417 is 4 * 104 + 1, the place where a header's
  // next frame should start lies one byte into another header, so inside the run they do not
  // confirm one another.
  std::string run;
  for(int i = 0; i < 1500; ++i)
    run += std::string("\xFF\xFB\x90\x64", 4);
  // Inserted after the loop above has scattered its headers, so the run stays unbroken.
  data.insert(5000, run);
  // The data ends with a sync that lacks its fourth byte, so a search must cope with a header it
  // cannot read in full.
  data += std::string("\xFF\xFB\x90", 3);

  ByteVectorStream stream(bytes(data));
  MPEG::File f(&stream, ID3v2::FrameFactory::instance(), false);
  const long size = static_cast<long>(data.size());
  // Reads two bytes, so a caller has to keep o + 1 below the size.
  auto isSync = [&](long o) {
    return MPEG::Header::isFrameSync(static_cast<unsigned char>(data[o]),
                                     static_cast<unsigned char>(data[o + 1]));
  };
  // Forward reference: the first offset at or behind p that has a sync and whose header is
  // confirmed by its successor.
  auto naiveNext = [&](long p) -> long {
    for(long o = p; o + 1 < size; ++o)
      if(isSync(o) && MPEG::Header(&f, o, true).isValid())
        return o;
    return -1;
  };
  // Backward reference: it starts at p - 2, so that both sync bytes lie in front of p. It returns
  // the end of the frame found, which may lie behind p, as previousFrameOffset() does.
  auto naivePrevious = [&](long p) -> long {
    for(long o = p - 2; o >= 0; --o) {
      if(isSync(o)) {
        const MPEG::Header h(&f, o, true);
        if(h.isValid())
          return o + h.frameLength();
      }
    }
    return -1;
  };
  // A step of 97 is one more than a multiple of 4, so in the run of headers the starting points go
  // through all four byte positions. The first disagreement ends the test.
  for(long p = 0; p <= size; p += 97) {
    ASSERT_EQ(naiveNext(p), f.nextFrameOffset(p)) << "from " << p;
    ASSERT_EQ(naivePrevious(p), f.previousFrameOffset(p)) << "from " << p;
  }
}

TEST(MPEGFile, ID3v2SearchSeesAcrossBlocksAndStopsAtAFrame)
{
  const std::string tagged = fixture("id3v24.mp3");
  // With 1023 bytes of junk the "I" is the last byte of the first 1024 and "D3" opens the next
  // block. Two frames that agree mean that audio has begun and end the search, but a single header
  // with no successor does not.
  const struct
  {
    const char *why;
    std::string junk;
    bool found;
  } cases[] = {
    { "identifier across the first block boundary", std::string(1023, 'j'), true },
    { "far behind", std::string(200000, '\0'), true },
    { "a frame and its successor in the junk", fixture("cbr.mp3").substr(0, 1000), false },
    { "a lone frame header in the junk", std::string("\xFF\xFB\x90\x64", 4) + std::string(600, 'j'),
      true },
  };
  for(const auto &c : cases) {
    ByteVectorStream stream(bytes(c.junk + tagged));
    MPEG::File f(&stream, ID3v2::FrameFactory::instance(), false);
    EXPECT_EQ(c.found, f.hasID3v2Tag()) << c.why;
    // In the case that expects no tag, title and offset have nothing to be compared with.
    if(c.found) {
      EXPECT_EQ(String("Title 2.4 \xc3\xbc", String::UTF8), f.tag()->title()) << c.why;
      EXPECT_EQ(static_cast<long>(layoutOf(c.junk + tagged, c.junk.size()).audioBegin),
                f.firstFrameOffset())
          << c.why;
    }
  }
}

TEST(MPEGFile, lastFrameSearchStartsInFrontOfTheEndTags)
{
  const std::string data = fixture("all-tags.mp3");
  MPEG::File f(TestUtil::dataPath("mpeg/all-tags.mp3").c_str(), false);
  const long last = f.lastFrameOffset();
  const MPEG::Header lastHeader(&f, last, false);
  ASSERT_TRUE(lastHeader.isValid());
  // The last frame must end where the APE tag begins and not at the end of the file; the search
  // may not take tag bytes for frames.
  EXPECT_EQ(static_cast<long>(layoutOf(data).audioEnd), last + lastHeader.frameLength());
}

TEST(MPEGFile, loneFrameIsNotAStream)
{
  // The first 208 bytes hold no second frame to confirm the first, so neither search accepts it
  // and the content check refuses the stream.
  ByteVectorStream stream(bytes(fixture("cbr.mp3").substr(0, 208)));
  MPEG::File f(&stream, ID3v2::FrameFactory::instance());
  EXPECT_EQ(-1, f.firstFrameOffset());
  EXPECT_EQ(-1, f.lastFrameOffset());
  EXPECT_FALSE(MPEG::File::isSupported(&stream));
}

TEST(MPEGFile, isSupportedLooksForAStreamBehindTheID3v2Tag)
{
  for(const char *name : audioFixtures) {
    ByteVectorStream stream(bytes(fixture(name)));
    // The position is set to 5 to show that the check puts it back where the caller had it.
    stream.seek(5);
    EXPECT_TRUE(MPEG::File::isSupported(&stream)) << name;
    EXPECT_EQ(5, stream.tell()) << name;
  }
  // The last entry is a tag with no audio. The content check refuses it, although a file opened on
  // such bytes is valid: an ID3v2 tag alone does not say which format follows.
  const std::string others[] = {
    "Just some text, nothing like MPEG audio at all, but long enough to look at.",
    std::string(4096, '\0'),
    std::string(),
    // An ID3v2 tag with nothing behind it.
    fixture("id3v24.mp3").substr(0, layoutOf(fixture("id3v24.mp3")).audioBegin),
  };
  for(const std::string &data : others) {
    ByteVectorStream stream(bytes(data));
    EXPECT_FALSE(MPEG::File::isSupported(&stream)) << data.size();
  }
  // Null is an allowed argument and means not supported.
  EXPECT_FALSE(MPEG::File::isSupported(nullptr));
}

// --- saving -------------------------------------------------------------

struct SaveCase
{
  const char *fixture;
  // A bit mask of the tags to write; 0 asks for none.
  int tags;
  File::StripTags strip;
};

// Builds every mix of fixture, tag mask from 0 to 7 and strip mode: 14 * 8 * 2 = 224 cases.
std::vector<SaveCase> saveCases()
{
  std::vector<SaveCase> cases;
  for(const char *name : audioFixtures)
    for(int tags = 0; tags < 8; ++tags)
      for(File::StripTags strip : { File::StripOthers, File::StripNone })
        cases.push_back({ name, tags, strip });
  return cases;
}

// Carries only the parameter type; each case sets up its own copy of the file.
class SaveCombinations : public ::testing::TestWithParam<SaveCase>
{};

// Saves a copy with the tags asked for, looks at the raw bytes, then reads them through a new
// file, and in the end strips all tags. What is left must equal the original audio byte for byte.
TEST_P(SaveCombinations, keepAudioAndWriteTheTagsAsked)
{
  const SaveCase &c = GetParam();
  // Odd masks write version 3 and even ones version 4, so both are covered without doubling the
  // number of cases.
  const ID3v2::Version version = (c.tags & 1) ? ID3v2::Version3 : ID3v2::Version4;
  TestUtil::ScopedCopy copy(std::string("mpeg/") + c.fixture);
  const std::string original = copy.contents();
  const MpegTest::Layout before = layoutOf(original);

  // Kept outside the block so that they can be compared with what the reopened file reports.
  int lengthMs, bitrate, sampleRate, channels;
  {
    MPEG::File f(copy.c_str());
    ASSERT_NE(nullptr, f.audioProperties());
    lengthMs = f.audioProperties()->lengthInMilliseconds();
    bitrate = f.audioProperties()->bitrate();
    sampleRate = f.audioProperties()->sampleRate();
    channels = f.audioProperties()->channels();

    // An APE tag exists only if the file had one, so it is created here, before the fields are
    // set.
    if(c.tags & MPEG::File::APE)
      f.APETag(true);
    f.tag()->setTitle("Saved title");
    f.tag()->setArtist("Saved artist");
    f.tag()->setYear(1987);
    // Duplicate lets the tags being written fill fields they lack from one another, so each tag
    // asked for has something to store.
    ASSERT_TRUE(f.save(c.tags, c.strip, version, File::Duplicate));
  }

  const std::string saved = copy.contents();
  const MpegTest::Layout after = layoutOf(saved);
  EXPECT_TRUE(sameBytes(audioOf(original), audioOf(saved))) << "audio bytes changed";

  const bool keep = c.strip == File::StripNone;
  // A tag is expected if it was asked for, or if it was there before and nothing was stripped. For
  // all-tags.mp3 and mask 0, StripNone leaves all three and StripOthers leaves none.
  const bool id3v2 = (c.tags & MPEG::File::ID3v2) || (keep && before.id3v2);
  const bool ape = (c.tags & MPEG::File::APE) || (keep && before.ape);
  const bool id3v1 = (c.tags & MPEG::File::ID3v1) || (keep && before.id3v1);
  EXPECT_EQ(id3v2, after.id3v2);
  EXPECT_EQ(ape, after.ape);
  EXPECT_EQ(id3v1, after.id3v1);

  {
    MPEG::File f(copy.c_str());
    EXPECT_EQ(id3v2, f.hasID3v2Tag());
    EXPECT_EQ(ape, f.hasAPETag());
    EXPECT_EQ(id3v1, f.hasID3v1Tag());
    if(c.tags & MPEG::File::ID3v2) {
      EXPECT_EQ(String("Saved title"), f.ID3v2Tag()->title());
      EXPECT_EQ(1987u, f.ID3v2Tag()->year());
      // The enum value is compared with the major version in the written header, which shows that
      // the version asked for was really used.
      EXPECT_EQ(static_cast<unsigned int>(version), f.ID3v2Tag()->header()->majorVersion());
    }
    if(c.tags & MPEG::File::APE) {
      ASSERT_NE(nullptr, f.APETag());
      EXPECT_EQ(String("Saved artist"), f.APETag()->artist());
    }
    if(c.tags & MPEG::File::ID3v1) {
      EXPECT_EQ(String("Saved title"), f.ID3v1Tag()->title());
    }

    ASSERT_NE(nullptr, f.audioProperties());
    // New tags around the audio must not change what is computed from it, such as a length or
    // bitrate taken from the number of bytes.
    EXPECT_EQ(lengthMs, f.audioProperties()->lengthInMilliseconds());
    EXPECT_EQ(bitrate, f.audioProperties()->bitrate());
    EXPECT_EQ(sampleRate, f.audioProperties()->sampleRate());
    EXPECT_EQ(channels, f.audioProperties()->channels());

    // Without arguments strip() removes all three tags, also those that the save had kept.
    ASSERT_TRUE(f.strip());
    EXPECT_FALSE(f.hasID3v2Tag() || f.hasAPETag() || f.hasID3v1Tag());
  }
  EXPECT_TRUE(sameBytes(audioOf(original), copy.contents()))
      << "stripping left more than the audio";
}

// Test names have to be unique and may hold only letters, digits and underscores. For cbr.mp3 with
// mask 3 and StripOthers the name becomes "cbr_mp3_tags3_strip".
INSTANTIATE_TEST_SUITE_P(AllFixtures, SaveCombinations, ::testing::ValuesIn(saveCases()),
                         [](const ::testing::TestParamInfo<SaveCase> &info) {
                           std::string name = info.param.fixture;
                           // The cast is needed because isalnum() is undefined for negative
                           // values, which a plain char can have.
                           for(char &ch : name)
                             if(!isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return name + "_tags" + std::to_string(info.param.tags) +
                                  (info.param.strip == File::StripOthers ? "_strip" : "_keep");
                         });

TEST(MPEGFile, savingTwiceThroughOneObjectFollowsTheMovedTags)
{
  TestUtil::ScopedCopy copy("mpeg/all-tags.mp3");
  const std::string original = copy.contents();
  {
    MPEG::File f(copy.c_str());
    // Far more than the padding holds: the audio and the end tags move.
    f.ID3v2Tag()->setComment(String(std::string(3000, 'c')));
    // Writing the longer ID3v2 tag pushes the audio and both end tags back. The object has to
    // shift the offsets it remembers, or the next save would write the end tags into the audio.
    ASSERT_TRUE(f.save(MPEG::File::ID3v2, File::StripNone, ID3v2::Version4, File::DoNotDuplicate));
    f.APETag()->setTitle("Second APE");
    f.ID3v1Tag()->setTitle("Second v1");
    ASSERT_TRUE(f.save(MPEG::File::APE | MPEG::File::ID3v1, File::StripNone, ID3v2::Version4,
                       File::DoNotDuplicate));
    // Now the ID3v2 tag has much less to hold, and all three tags are written in one call.
    f.ID3v2Tag()->setComment("short again");
    ASSERT_TRUE(
        f.save(MPEG::File::AllTags, File::StripNone, ID3v2::Version4, File::DoNotDuplicate));
  }
  EXPECT_TRUE(sameBytes(audioOf(original), audioOf(copy.contents())));
  MPEG::File f(copy.c_str());
  EXPECT_EQ(String("Title all"), f.ID3v2Tag()->title());
  EXPECT_EQ(String("short again"), f.ID3v2Tag()->comment());
  EXPECT_EQ(String("Second APE"), f.APETag()->title());
  // The album was never set here, so it shows that the old APE fields survived the rewriting.
  EXPECT_EQ(String("Album APE"), f.APETag()->album());
  EXPECT_EQ(String("Second v1"), f.ID3v1Tag()->title());
}

TEST(MPEGFile, endTagSaveWritesOnlyTheEndTagsInPlace)
{
  // An edit of the APE tag and the ID3v1 block behind it writes them over
  // the old ones: nothing moves, the bytes written are the new end tags, and
  // everything in front of them stays as it was.
  struct Case
  {
    const char *name;
    int tags;
    const char *apeTitle; // "" empties the APE tag
    const char *comment;  // into the APE tag
    // The two "kept" flags mean that the tag was not asked for and its bytes must be the old ones;
    // the two "after" flags say whether the tag is there once saved.
    bool apeKept, id3v1Kept, apeAfter, id3v1After;
  };
  // The cases store only a pointer to this text, so it has to live as long as they do.
  const std::string longComment(8192, 'c');
  const Case cases[] = {
    { "short edit of both", MPEG::File::APE | MPEG::File::ID3v1, "Short", "", false, false, true,
      true },
    { "APE tag grows", MPEG::File::APE | MPEG::File::ID3v1, "Title", longComment.c_str(), false,
      false, true, true },
    { "APE tag alone", MPEG::File::APE, "APE alone", "", false, true, true, true },
    { "ID3v1 block alone", MPEG::File::ID3v1, "Not saved", "", true, false, true, true },
    { "APE tag emptied", MPEG::File::APE | MPEG::File::ID3v1, "", "", false, false, false, true },
  };
  const std::string original = fixture("all-tags.mp3");
  const size_t endStart = layoutOf(original).audioEnd;
  // The APE tag fills the space between the end of the audio and the last 128 bytes, which are the
  // ID3v1 block.
  const std::string apeBefore = original.substr(endStart, original.size() - 128 - endStart);
  const std::string id3v1Before = original.substr(original.size() - 128);
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TestUtil::MoveCountingStream stream(bytes(original));
    {
      MPEG::File f(&stream, ID3v2::FrameFactory::instance());
      ASSERT_TRUE(f.hasAPETag() && f.hasID3v1Tag());
      f.APETag()->setTitle(c.apeTitle);
      // An empty title empties the album too. With no comment either, the APE tag has no field
      // left and is dropped by the save.
      f.APETag()->setAlbum(*c.apeTitle ? "Album" : "");
      f.APETag()->setComment(c.comment);
      // Set in every case, also when ID3v1 is not asked for; the old title must then still be in
      // the file.
      f.ID3v1Tag()->setTitle("Short v1");
      ASSERT_TRUE(f.save(c.tags, File::StripNone, ID3v2::Version4, File::DoNotDuplicate));
      EXPECT_EQ(c.apeAfter, f.hasAPETag());
      EXPECT_EQ(c.id3v1After, f.hasID3v1Tag());
    }
    const std::string saved = str(*stream.data());
    // Neither a growing nor a vanishing APE tag may cause existing data to be moved.
    EXPECT_EQ(0, stream.moved);
    // The ID3v2 tag and the audio are not touched: only the end tags are
    // written, behind them.
    ASSERT_GE(saved.size(), endStart);
    EXPECT_TRUE(sameBytes(original.substr(0, endStart), saved.substr(0, endStart)));
    // What may be written is the part behind the audio, less an APE tag that stays. For the ID3v1
    // block alone this comes to 128 bytes. When only the APE tag is saved, the unchanged block
    // behind it is still written again and counted.
    EXPECT_EQ(static_cast<long long>(saved.size() - endStart) -
                  (c.apeKept ? static_cast<long long>(apeBefore.size()) : 0),
              stream.written);
    const MpegTest::Layout after = layoutOf(saved);
    EXPECT_EQ(endStart, after.audioEnd);
    EXPECT_EQ(c.apeAfter, after.ape);
    EXPECT_EQ(c.id3v1After, after.id3v1);
    if(c.apeKept) {
      EXPECT_EQ(apeBefore, saved.substr(endStart, apeBefore.size()));
    }
    if(c.id3v1Kept) {
      EXPECT_EQ(id3v1Before, saved.substr(saved.size() - 128));
    }

    ByteVectorStream reread(bytes(saved));
    MPEG::File f(&reread, ID3v2::FrameFactory::instance());
    EXPECT_EQ(String("Title all"), f.ID3v2Tag()->title());
    EXPECT_EQ(String(c.id3v1Kept ? "Title v1 all" : "Short v1"), f.ID3v1Tag()->title());
    if(c.apeAfter) {
      ASSERT_NE(nullptr, f.APETag());
      EXPECT_EQ(String(c.apeKept ? "Title APE all" : c.apeTitle), f.APETag()->title());
      EXPECT_EQ(String(c.apeKept ? "" : c.comment), f.APETag()->comment());
    }
  }
}

TEST(MPEGFile, savedID3v2ReusesItsPadding)
{
  const std::string original = fixture("id3v24.mp3");
  MpegTest::RecordingStream stream(bytes(original));
  MPEG::File f(&stream, ID3v2::FrameFactory::instance());
  // The tag starts at 0, so the offset of the first audio byte is also the size of the tag with
  // its padding.
  const unsigned long tagSize = layoutOf(original).audioBegin;

  f.ID3v2Tag()->setTitle("Title 2.4, a little longer");
  ASSERT_TRUE(f.save(MPEG::File::ID3v2, File::StripNone, ID3v2::Version4, File::Duplicate));
  // One insert that replaces as many bytes as it writes leaves the audio where it is.
  ASSERT_EQ(1u, stream.inserts.size());
  EXPECT_EQ(0u, stream.inserts[0].start);
  EXPECT_EQ(tagSize, stream.inserts[0].replace);
  EXPECT_EQ(tagSize, stream.inserts[0].size) << "the tag should have kept its size";
  EXPECT_EQ(original.size(), stream.data()->size());
  EXPECT_TRUE(sameBytes(audioOf(original), audioOf(str(*stream.data()))));

  // Past the padding the tag grows, and saving again needs no further move.
  f.ID3v2Tag()->setComment(String(std::string(2000, 'x')));
  ASSERT_TRUE(f.save(MPEG::File::ID3v2, File::StripNone, ID3v2::Version4, File::Duplicate));
  ASSERT_EQ(2u, stream.inserts.size());
  // More bytes are written than replaced: this is the one save that has to move the audio.
  EXPECT_GT(stream.inserts[1].size, stream.inserts[1].replace);
  // Ten characters more than before must fit into the padding that the save above left, so size
  // and replaced range are equal again.
  f.ID3v2Tag()->setComment(String(std::string(2010, 'y')));
  ASSERT_TRUE(f.save(MPEG::File::ID3v2, File::StripNone, ID3v2::Version4, File::Duplicate));
  ASSERT_EQ(3u, stream.inserts.size());
  EXPECT_EQ(stream.inserts[2].replace, stream.inserts[2].size);
  EXPECT_TRUE(sameBytes(audioOf(original), audioOf(str(*stream.data()))));
}

TEST(MPEGFile, saveCopiesTheTitleIntoANewID3v1Tag)
{
  TestUtil::ScopedCopy copy("mpeg/id3v24.mp3");
  {
    MPEG::File f(copy.c_str());
    ASSERT_FALSE(f.hasID3v1Tag());
    f.tag()->setTitle("Both tags");
    // With its default arguments save() also writes an ID3v1 tag that the file did not have,
    // filled from the other tags.
    ASSERT_TRUE(f.save());
    EXPECT_TRUE(f.hasID3v1Tag());
  }
  MPEG::File f(copy.c_str());
  EXPECT_TRUE(f.hasID3v1Tag());
  EXPECT_EQ(String("Both tags"), f.ID3v1Tag()->title());
  // Fields the ID3v1 tag lacked come from ID3v2.
  EXPECT_EQ(String("Artist"), f.ID3v1Tag()->artist());
  EXPECT_EQ(2004u, f.ID3v1Tag()->year());
}

TEST(MPEGFile, strippedTagsAreWrittenAgainFromMemory)
{
  TestUtil::ScopedCopy copy("mpeg/all-tags.mp3");
  const std::string original = copy.contents();
  MPEG::File f(copy.c_str());
  // The file loses its APE and ID3v1 tags and the flags follow, but the object keeps both tags in
  // memory. The later save of all tags can therefore put them back with their old titles.
  ASSERT_TRUE(f.save(MPEG::File::ID3v2, true));
  EXPECT_FALSE(f.hasAPETag());
  EXPECT_FALSE(f.hasID3v1Tag());
  {
    MPEG::File reread(copy.c_str());
    EXPECT_TRUE(reread.hasID3v2Tag());
    EXPECT_FALSE(reread.hasAPETag());
    EXPECT_FALSE(reread.hasID3v1Tag());
  }
  ASSERT_TRUE(f.save(MPEG::File::AllTags, File::StripNone, ID3v2::Version4, File::DoNotDuplicate));
  MPEG::File reread(copy.c_str());
  ASSERT_TRUE(reread.hasAPETag());
  EXPECT_EQ(String("Title APE all"), reread.APETag()->title());
  EXPECT_EQ(String("Title v1 all"), reread.ID3v1Tag()->title());
  EXPECT_TRUE(sameBytes(audioOf(original), audioOf(copy.contents())));
}

TEST(MPEGFile, savingAnEmptyTagWithoutDuplicatingChangesNothing)
{
  TestUtil::ScopedCopy copy("mpeg/id3v24.mp3");
  const std::string original = copy.contents();
  {
    MPEG::File f(copy.c_str());
    // This fixture has no ID3v1 tag and the one in memory is empty. Without duplication nothing
    // fills it, so there is nothing to write; the call still counts as a success.
    ASSERT_TRUE(f.save(MPEG::File::ID3v1, File::StripNone, ID3v2::Version4, File::DoNotDuplicate));
  }
  EXPECT_TRUE(sameBytes(original, copy.contents()));
}

TEST(MPEGFile, emptiedTagsAreRemovedOnSave)
{
  TestUtil::ScopedCopy copy("mpeg/all-tags.mp3");
  const std::string original = copy.contents();
  {
    MPEG::File f(copy.c_str());
    // eyeD3 wrote only these three frames.
    f.ID3v2Tag()->setTitle("");
    f.ID3v2Tag()->setArtist("");
    f.ID3v2Tag()->setYear(0);
    // Makes sure that no other frame is left, since a tag that is not empty would be written and
    // not removed.
    ASSERT_TRUE(f.ID3v2Tag()->isEmpty());
    f.APETag()->setTitle("");
    f.APETag()->setAlbum("");
    ASSERT_TRUE(
        f.save(MPEG::File::AllTags, File::StripNone, ID3v2::Version4, File::DoNotDuplicate));
    EXPECT_FALSE(f.hasID3v2Tag());
    EXPECT_FALSE(f.hasAPETag());
    // The ID3v1 tag was not emptied, so it has to stay, down to its last byte as compared below.
    EXPECT_TRUE(f.hasID3v1Tag());
  }
  const std::string saved = copy.contents();
  EXPECT_TRUE(sameBytes(audioOf(original), audioOf(saved)));
  EXPECT_EQ(original.substr(original.size() - 128), saved.substr(saved.size() - 128));
}

TEST(MPEGFile, stripWithAndWithoutFreeingTheTags)
{
  TestUtil::ScopedCopy copy("mpeg/all-tags.mp3");
  const std::string original = copy.contents();
  MPEG::File f(copy.c_str());
  // False takes the tag out of the file but keeps the object, so its fields can still be read
  // although the flag is now off.
  ASSERT_TRUE(f.strip(MPEG::File::ID3v2, false));
  EXPECT_FALSE(f.hasID3v2Tag());
  ASSERT_NE(nullptr, f.ID3v2Tag());
  EXPECT_EQ(String("Title all"), f.ID3v2Tag()->title());

  ASSERT_TRUE(f.strip(MPEG::File::APE));
  // By default the object goes as well and the getter gives null, so a pointer fetched before the
  // strip must not be used after it.
  EXPECT_EQ(nullptr, f.APETag());
  EXPECT_TRUE(f.hasID3v1Tag());

  ASSERT_TRUE(f.strip(MPEG::File::ID3v1));
  EXPECT_EQ(nullptr, f.ID3v1Tag());
  // With the third tag gone the whole file is audio, so it can be compared without cutting
  // anything off.
  EXPECT_TRUE(sameBytes(audioOf(original), copy.contents()));
}

TEST(MPEGFile, readOnlyFileIsNeverChanged)
{
  TestUtil::ScopedCopy copy("mpeg/all-tags.mp3");
  const std::string original = copy.contents();
  // True opens the stream for reading only, and the file takes that state over from it.
  FileStream stream(copy.c_str(), true);
  MPEG::File f(&stream, ID3v2::FrameFactory::instance());
  ASSERT_TRUE(f.isValid());
  ASSERT_TRUE(f.readOnly());
  f.tag()->setTitle("Not written");
  EXPECT_FALSE(f.save());
  EXPECT_FALSE(f.strip());
  // A refused strip must leave the object's state alone too: the tag is still in the file.
  EXPECT_TRUE(f.hasID3v2Tag());
  EXPECT_TRUE(sameBytes(original, copy.contents()));
}

TEST(MPEGFile, saveReportsEveryRefusedWrite)
{
  // The stream takes so many bytes, then refuses every write, as a full disk.
  const char *const fixtures[] = { "id3v24.mp3", "cbr.mp3", "id3v1.mp3", "all-tags.mp3" };
  const int tagSets[] = { MPEG::File::AllTags, MPEG::File::ID3v2, MPEG::File::ID3v1,
                          MPEG::File::APE, MPEG::File::NoTags };
  for(const char *name : fixtures) {
    const std::string original = fixture(name);
    for(int tags : tagSets) {
      for(unsigned long limit : { 0UL, 100UL, 1200UL, 100000UL }) {
        // A new stream for each run, because a failed save may leave it half written and its limit
        // used up.
        TestUtil::FailingStream stream(bytes(original));
        stream.failWritesAfter(limit);
        MPEG::File f(&stream, ID3v2::FrameFactory::instance());
        f.APETag(true);
        f.tag()->setTitle("Maybe lost");
        const bool saved = f.save(tags, File::StripOthers, ID3v2::Version4, File::Duplicate);
        // The result has to match the stream's own record in both directions: a refused write
        // makes save() fail, and a save that met no refusal must succeed, even with a limit of 0.
        EXPECT_EQ(!stream.writeFailed(), saved) << name << " tags " << tags << " limit " << limit;
      }
    }
  }

  // Nothing reaches the stream: the file is as it was.
  TestUtil::FailingStream stream(bytes(fixture("id3v24.mp3")));
  stream.failWritesAfter(0);
  MPEG::File f(&stream, ID3v2::FrameFactory::instance());
  f.tag()->setTitle("Lost");
  EXPECT_FALSE(f.save(MPEG::File::ID3v2, File::StripNone, ID3v2::Version4, File::DoNotDuplicate));
  EXPECT_TRUE(sameBytes(fixture("id3v24.mp3"), str(stream.data())));
}

// Builds a 32-byte APE footer without items: 8 bytes of identifier, four 32-bit fields and 8 zero
// bytes. The size field is the caller's, so a test can make it lie about where the tag starts.
std::string apeFooter(unsigned int tagSize)
{
  return "APETAGEX" + le32(2000) + le32(tagSize) + le32(0) + le32(0) + std::string(8, '\0');
}

TEST(MPEGFile, apeSizeReachingIntoTheAudioIsNotBelieved)
{
  // A footer whose size would put the tag's start inside the ID3v2 tag:
  // replacing or removing that range would take all the audio with it.
  const std::string audio = fixture("id3v24.mp3");
  // The file is audio.size() + 32 bytes long and the footer claims 100 less than that, so the tag
  // would start at offset 100.
  const std::string data = audio + apeFooter(static_cast<unsigned int>(audio.size()) + 32 - 100);
  ByteVectorStream stream(bytes(data));
  MPEG::File f(&stream, ID3v2::FrameFactory::instance());
  EXPECT_FALSE(f.hasAPETag());
  EXPECT_TRUE(f.hasID3v2Tag());
  // There is no APE tag to remove, so the strip succeeds and changes nothing.
  ASSERT_TRUE(f.strip(MPEG::File::APE));
  EXPECT_TRUE(sameBytes(data, str(*stream.data())));
}

TEST(MPEGFile, apeTagWinsOverAnID3v2SizeWhenNoFrameLiesBetween)
{
  // Behind the ID3v2 tag a cut-off "ID3" block, which the ID3v2 tag takes in
  // with a size read from the APE header's bytes: the two tags overlap.
  ID3v2::Tag id3v2;
  id3v2.setTitle("ID3v2 title");
  APE::Tag ape;
  ape.setTitle("APE title");
  // The block is two bytes short of a full ID3v2 header, so the first two bytes of the APE tag,
  // "AP", complete its size field: 0x41 * 128 + 0x50 = 8400 bytes.
  const std::string data =
      str(id3v2.render()) + std::string("ID3\x04\x00\x00\x00\x00", 8) + str(ape.render());
  ByteVectorStream stream(bytes(data));
  {
    MPEG::File f(&stream, ID3v2::FrameFactory::instance());
    EXPECT_TRUE(f.hasID3v2Tag());
    ASSERT_TRUE(f.hasAPETag());
    EXPECT_EQ(String("APE title"), f.APETag()->title());
    f.APETag()->setArtist("APE artist");
    // Saving only the APE tag must not lose the ID3v2 tag in front, even though the range computed
    // for it reached into the APE tag.
    ASSERT_TRUE(f.save(MPEG::File::APE, File::StripNone, ID3v2::Version4, File::DoNotDuplicate));
  }
  MPEG::File f(&stream, ID3v2::FrameFactory::instance());
  ASSERT_TRUE(f.hasAPETag());
  EXPECT_EQ(String("APE artist"), f.APETag()->artist());
  EXPECT_EQ(String("ID3v2 title"), f.ID3v2Tag()->title());
}

TEST(MPEGFile, apeSizeBeyondTheFileTouchesOnlyTheFooter)
{
  const std::string audio = fixture("cbr.mp3");
  // The claimed 0x0100FFFF is 16842751 bytes, much more than the file has, so the start of the tag
  // cannot be worked out. Only the 32 footer bytes are taken away.
  const std::string data = audio + apeFooter(0x0100FFFF);
  ByteVectorStream stream(bytes(data));
  MPEG::File f(&stream, ID3v2::FrameFactory::instance());
  ASSERT_TRUE(f.strip(MPEG::File::APE));
  EXPECT_TRUE(sameBytes(audio, str(*stream.data())));
}

// Makes a 128-byte ID3v1 block: the identifier and title, zeros up to 127 bytes, and a last byte
// of FF, which stands for no genre. The title should stay within 30 characters, as the bytes
// behind it belong to the next field.
std::string id3v1Block(const std::string &title)
{
  std::string block = "TAG" + title;
  block.resize(127, '\0');
  return block + '\xFF';
}

TEST(MPEGFile, endTagsWinOverTheID3v2Search)
{
  // Without frames the ID3v2 search runs to the end of the file; the "ID3"
  // it meets in an ID3v1 title is no tag.
  ByteVectorStream text(bytes(std::string(1000, '\0') + id3v1Block("ID3 in the title")));
  MPEG::File f(&text, ID3v2::FrameFactory::instance());
  EXPECT_FALSE(f.hasID3v2Tag());
  EXPECT_TRUE(f.hasID3v1Tag());
  EXPECT_EQ(String("ID3 in the title"), f.tag()->title());
}

TEST(MPEGFile, textInOrBeforeAnAPETagIsNoID3v1Tag)
{
  // "TAG" 128 bytes before the end of the file, where an ID3v1 block would
  // start: once inside a long APE comment, once in the audio in front of a
  // short APE tag.
  std::string comment(200, 'x');
  // The tag ends with 32 footer bytes behind the comment, so a mark 96 bytes before the end of the
  // comment is 96 + 32 = 128 bytes before the end of the file.
  comment.replace(comment.size() - 96, 3, "TAG");
  APE::Tag shortTag;
  shortTag.setTitle("T");
  std::string audio = fixture("cbr.mp3");
  // The tag is rendered first to learn its size; the mark goes as far into the audio as the tag is
  // short of 128 bytes. This works only while the tag is shorter than that.
  audio.replace(audio.size() - (128 - shortTag.render().size()), 3, "TAG");
  const struct
  {
    std::string audio;
    String title;
    String comment;
  } cases[] = { { fixture("cbr.mp3"), String(), String(comment) },
                { audio, String("T"), String() } };
  for(const auto &c : cases) {
    ByteVectorStream stream(bytes(c.audio));
    {
      MPEG::File f(&stream, ID3v2::FrameFactory::instance());
      f.APETag(true)->setTitle(c.title);
      f.APETag()->setComment(c.comment);
      ASSERT_TRUE(f.save(MPEG::File::APE, File::StripNone, ID3v2::Version4, File::DoNotDuplicate));
    }
    const std::string saved = str(*stream.data());
    // Confirms that the mark really landed where an ID3v1 block would start; otherwise the checks
    // below would prove nothing.
    ASSERT_EQ(0, saved.compare(saved.size() - 128, 3, "TAG"));
    MPEG::File f(&stream, ID3v2::FrameFactory::instance());
    EXPECT_FALSE(f.hasID3v1Tag());
    ASSERT_TRUE(f.hasAPETag());
    EXPECT_EQ(c.comment, f.APETag()->comment());
  }
}

TEST(MPEGFile, ID3v2SizeReachingTheID3v1TagStopsInFrontOfIt)
{
  // A header claiming 256 MiB in a file of a few hundred bytes.
  const std::string data = std::string("ID3\x04\x00\x00\x7F\x7F\x7F\x7F", 10) +
                           std::string(500, '\0') + id3v1Block("End tag");
  ByteVectorStream stream(bytes(data));
  {
    MPEG::File f(&stream, ID3v2::FrameFactory::instance());
    EXPECT_TRUE(f.hasID3v2Tag());
    ASSERT_TRUE(f.hasID3v1Tag());
    EXPECT_EQ(String("End tag"), f.ID3v1Tag()->title());
    f.tag()->setTitle("Both");
    // If the ID3v2 tag took in the ID3v1 block, this save would write over it; both tags have to
    // be readable afterwards.
    ASSERT_TRUE(f.save());
  }
  MPEG::File f(&stream, ID3v2::FrameFactory::instance());
  EXPECT_EQ(String("Both"), f.ID3v2Tag()->title());
  ASSERT_TRUE(f.hasID3v1Tag());
  EXPECT_EQ(String("Both"), f.ID3v1Tag()->title());
}

// --- property maps ------------------------------------------------------

TEST(MPEGFile, propertiesComeFromTheFirstNonEmptyTag)
{
  MPEG::File f(TestUtil::dataPath("mpeg/all-tags.mp3").c_str());
  EXPECT_EQ(StringList("Title all"), f.properties()["TITLE"]);

  // This fixture has no ID3v2 tag, so the APE tag is the first one with something to give.
  MPEG::File ape(TestUtil::dataPath("mpeg/ape.mp3").c_str());
  EXPECT_EQ(StringList("Title APE"), ape.properties()["TITLE"]);
}

TEST(MPEGFile, setPropertiesWritesID3v2AndID3v1ButNotAPE)
{
  // The fixture is opened in place because the test never saves; the changes stay in memory.
  MPEG::File f(TestUtil::dataPath("mpeg/all-tags.mp3").c_str());
  PropertyMap map;
  map.insert("TITLE", StringList("Mapped"));
  map.insert("LYRICIST", StringList("Someone"));
  const PropertyMap rest = f.setProperties(map);
  // ID3v1 has no field for a lyricist, yet nothing is returned as rejected: it is enough that the
  // ID3v2 tag took the name.
  EXPECT_TRUE(rest.isEmpty());
  EXPECT_EQ(String("Mapped"), f.ID3v2Tag()->title());
  EXPECT_EQ(StringList("Someone"), f.ID3v2Tag()->properties()["LYRICIST"]);
  EXPECT_EQ(String("Mapped"), f.ID3v1Tag()->title());
  // The map has no artist, so the one in the ID3v1 tag is cleared, while the APE tag keeps its old
  // title.
  EXPECT_TRUE(f.ID3v1Tag()->artist().isEmpty());
  EXPECT_EQ(String("Title APE all"), f.APETag()->title());

  // Through the base class the same override runs.
  Orvalo::File &base = f;
  EXPECT_EQ(StringList("Mapped"), base.properties()["TITLE"]);
}

} // namespace
