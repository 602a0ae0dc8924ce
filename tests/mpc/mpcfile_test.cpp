/*
 * Checks that Musepack files of stream versions 4, 5, 7 and 8 give the expected audio properties,
 * and that saving or stripping tags leaves the audio bytes alone. Most tests load a fixture into a
 * memory stream, open an MPC::File on it, change tags, and then compare the stream's bytes or open
 * a second file on the result. audioOf() and layoutOf() from the MPEG helpers cut the saved bytes
 * apart without asking the file class. The stream is declared before the file that reads it, so it
 * outlives that file.
 */
#include "orvalo/ape/apetag.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/mpc/mpcfile.h"
#include "orvalo/mpc/mpcproperties.h"

#include <gtest/gtest.h>

#include "mpeg/mpegtestutil.h"
#include "support/bytes.h"
#include "support/failingstream.h"
#include "support/testutil.h"

#include <string>

using namespace Orvalo;
using MpegTest::audioOf;
using MpegTest::layoutOf;
using MpegTest::sameBytes;
using TestUtil::bytes;
using TestUtil::str;

namespace {

// Returns the whole fixture as bytes. Tests change a memory copy, so the result also serves as the
// untouched original to compare with.
std::string fixture(const std::string &name)
{
  return TestUtil::readFile(TestUtil::dataPath("mpc/" + name));
}

const char *const fixtures[] = { "id3v2.mpc",       "sv4.mpc", "sv5.mpc",
                                 "sv7-gapless.mpc", "sv7.mpc", "sv8-gain.mpc",
                                 "sv8-mono.mpc",    "sv8.mpc", "tagged.mpc" };

// A version 8 stream of the given packets.
std::string packet(const std::string &key, const std::string &data)
{
  // The size counts the key and the size byte as well as the data: ten bytes of stream header give
  // 2 + 1 + 10 = 13. One size byte carries seven bits, so a packet built here must stay below 128
  // bytes in total.
  const size_t size = 2 + 1 + data.size();
  return key + std::string(1, static_cast<char>(size)) + data;
}

} // namespace

TEST(MPCProperties, agreeWithWhatTheFixturesWereMadeWith)
{
  // Version 8 as mutagen and ffprobe read it; the replay gain as mpcgain
  // stored it (mutagen: -11.68 dB, peak 0.3527).  Versions 4 to 7 are
  // hand-made headers (make_old_headers.py gives the arithmetic); mutagen
  // counts their samples from the last frame differently.
  struct Case
  {
    const char *name;
    int version, length, bitrate, rate, channels;
    unsigned int frames;
    // Gains and peaks are compared as the raw integers of the header, not as decibels or as a
    // fraction.
    int trackGain, trackPeak, albumGain, albumPeak;
  } cases[] = {
    { "sv8.mpc", 8, 200, 210, 44100, 2, 8820, 0, 0, 0, 0 },
    { "sv8-gain.mpc", 8, 200, 210, 44100, 2, 8820, 19584, 22343, 19584, 22343 },
    { "sv8-mono.mpc", 8, 200, 127, 32000, 1, 6400, 0, 0, 0, 0 },
    { "tagged.mpc", 8, 200, 127, 32000, 1, 6400, 0, 0, 0, 0 },
    { "id3v2.mpc", 8, 200, 127, 32000, 1, 6400, 0, 0, 0, 0 },
    { "sv7.mpc", 7, 26109, 0, 44100, 2, 1151424, 18258, 23119, 17874, 21578 },
    { "sv7-gapless.mpc", 7, 238, 15, 48000, 2, 11424, 0, 0, 0, 0 },
    { "sv5.mpc", 5, 5211, 128, 44100, 2, 229824, 0, 0, 0, 0 },
    { "sv4.mpc", 4, 2599, 2, 44100, 2, 114624, 0, 0, 0, 0 },
  };
  // Length follows from frames and rate: 11424 frames at 48000 Hz are 238 ms, 229824 at 44100 Hz
  // are 5211 ms, rounded down. The rows for tagged.mpc and id3v2.mpc equal the one for
  // sv8-mono.mpc, bitrate included, so tag bytes must not be counted as stream bytes.
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ByteVectorStream stream(bytes(fixture(c.name)));
    MPC::File f(&stream);
    ASSERT_TRUE(f.isValid());
    const MPC::Properties *p = f.audioProperties();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(c.version, p->mpcVersion());
    EXPECT_EQ(c.length, p->lengthInMilliseconds());
    EXPECT_EQ(c.bitrate, p->bitrate());
    EXPECT_EQ(c.rate, p->sampleRate());
    EXPECT_EQ(c.channels, p->channels());
    EXPECT_EQ(c.frames, p->sampleFrames());
    EXPECT_EQ(c.trackGain, p->trackGain());
    EXPECT_EQ(c.trackPeak, p->trackPeak());
    EXPECT_EQ(c.albumGain, p->albumGain());
    EXPECT_EQ(c.albumPeak, p->albumPeak());
  }
}

TEST(MPCProperties, version8PacketsThatDoNotFitEndTheWalk)
{
  // CRC, version 8, 8820 samples, no silence, 44100 Hz stereo.
  const std::string sh = std::string(4, '\0') + "\x08\xc4\x74" + std::string(1, '\0') + "\x1b\x1b";
  struct Case
  {
    const char *what;
    // Bad sizes come in three forms. FF 7F decodes to 127 * 128 + 127 = 16383, far past the end;
    // 01 is less than the three bytes that key and size take themselves; and forty FF bytes each
    // announce another byte, so the size never ends. In the rate case, 0xBB has 5 in its top three
    // bits.
    std::string bytes;
    int rate, length;
  } cases[] = {
    { "stream header", "MPCK" + packet("SH", sh) + packet("SE", ""), 44100, 200 },
    { "rate index 5", "MPCK" + packet("SH", sh.substr(0, 8) + "\xbb\x1b"), 0, 0 },
    { "packet past the end", "MPCK" + std::string("SH\xff\x7f") + sh, 0, 0 },
    { "size below its own fields", "MPCK" + std::string("SH\x01") + sh, 0, 0 },
    { "endless size field", "MPCK" + std::string("SH") + std::string(40, '\xff'), 0, 0 },
    { "short stream header", "MPCK" + packet("SH", sh.substr(0, 5)), 0, 0 },
    { "other packets first", "MPCK" + packet("EI", "abcd") + packet("SH", sh), 44100, 200 },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream stream(bytes(c.bytes));
    MPC::File f(&stream);
    // Properties exist even when the walk finds no usable stream header; rate and length are then
    // 0.
    ASSERT_NE(nullptr, f.audioProperties());
    EXPECT_EQ(c.rate, f.audioProperties()->sampleRate());
    EXPECT_EQ(c.length, f.audioProperties()->lengthInMilliseconds());
  }
}

// The tag a save appends behind a stream cut short inside its header must
// not complete that header: the properties stay what the stream gives.
TEST(MPCProperties, aHeaderCutShortKeepsItsPropertiesThroughASave)
{
  for(const char *name : { "sv5.mpc", "sv7.mpc", "sv8.mpc" }) {
    SCOPED_TRACE(name);
    ByteVectorStream stream(bytes(fixture(name).substr(0, 7)));
    // These outlive the first file object, which is gone before the second one opens the saved
    // stream.
    int rate, length, bitrate;
    {
      MPC::File f(&stream);
      ASSERT_TRUE(f.isValid());
      rate = f.audioProperties()->sampleRate();
      length = f.audioProperties()->lengthInMilliseconds();
      bitrate = f.audioProperties()->bitrate();
      // The long title gives the new tag plenty of bytes right behind the seven that are left. A
      // reader that took them for the rest of the header would report other properties after the
      // save.
      f.tag()->setTitle(String(std::string(80, 't')));
      ASSERT_TRUE(f.save());
    }
    MPC::File saved(&stream);
    ASSERT_TRUE(saved.hasAPETag());
    EXPECT_EQ(rate, saved.audioProperties()->sampleRate());
    EXPECT_EQ(length, saved.audioProperties()->lengthInMilliseconds());
    EXPECT_EQ(bitrate, saved.audioProperties()->bitrate());
  }
}

TEST(MPCFile, readsTheTagsAndNotesALeadingID3v2Tag)
{
  {
    ByteVectorStream stream(bytes(fixture("tagged.mpc")));
    MPC::File f(&stream);
    EXPECT_TRUE(f.hasAPETag());
    EXPECT_TRUE(f.hasID3v1Tag());
    // The APE tag is asked first: tag() gives its title, while the ID3v1 tag holds a different
    // one.
    EXPECT_EQ(String("Musepack"), f.tag()->title());
    EXPECT_EQ(String("Mutagen"), f.tag()->artist());
    EXPECT_EQ(2020u, f.tag()->year());
    EXPECT_EQ(String("Musepack v1"), f.ID3v1Tag()->title());
  }
  {
    ByteVectorStream stream(bytes(fixture("id3v2.mpc")));
    MPC::File f(&stream);
    EXPECT_TRUE(f.hasID3v2Tag());
    // The content check refuses a stream that starts with an ID3v2 tag, although a file opened on
    // the same stream skips that tag and finds all 6400 samples.
    EXPECT_FALSE(MPC::File::isSupported(&stream));
    EXPECT_EQ(6400u, f.audioProperties()->sampleFrames());
  }
}

TEST(MPCFile, saveKeepsEveryAudioByte)
{
  for(const char *name : fixtures) {
    SCOPED_TRACE(name);
    const std::string original = fixture(name);
    ByteVectorStream stream(bytes(original));
    MPC::File f(&stream);
    f.tag()->setTitle(String("Saved \u4e2d", String::UTF8));
    ASSERT_TRUE(f.save());
    // Three saves through one object: the first sets a title, the second makes the APE tag grow by
    // 3000 characters, the third makes it shrink. Each has to find the tag where the one before
    // left it, or audio would be overwritten or old tag bytes left behind.
    f.APETag()->addValue("LYRICS", String(std::string(3000, 'l')));
    ASSERT_TRUE(f.save());
    f.APETag()->removeItem("LYRICS");
    ASSERT_TRUE(f.save());
    const std::string saved = str(*stream.data());
    EXPECT_TRUE(sameBytes(audioOf(original), audioOf(saved)));

    ByteVectorStream again(bytes(saved));
    MPC::File g(&again);
    EXPECT_EQ(String("Saved \u4e2d", String::UTF8), g.tag()->title());
    EXPECT_EQ(f.audioProperties()->sampleFrames(), g.audioProperties()->sampleFrames());
    EXPECT_EQ(f.audioProperties()->bitrate(), g.audioProperties()->bitrate());
    // What the object reports after saving must match what a fresh read of the same bytes finds.
    EXPECT_EQ(f.hasID3v1Tag(), g.hasID3v1Tag());
  }
}

TEST(MPCFile, stripRemovesEachTagKindAndLeavesTheOthers)
{
  {
    const std::string original = fixture("tagged.mpc");
    ByteVectorStream stream(bytes(original));
    MPC::File f(&stream);
    // The test saves after the strip and only then looks at the bytes.
    f.strip(MPC::File::ID3v1);
    ASSERT_TRUE(f.save());
    const std::string saved = str(*stream.data());
    EXPECT_TRUE(layoutOf(saved).ape);
    EXPECT_FALSE(layoutOf(saved).id3v1);
    EXPECT_TRUE(sameBytes(audioOf(original), audioOf(saved)));
  }
  {
    // The ID3v2 tag goes; APE and ID3v1 tags written beside it stay.
    const std::string original = fixture("id3v2.mpc");
    ByteVectorStream stream(bytes(original));
    MPC::File f(&stream);
    f.tag()->setTitle("Kept");
    ASSERT_TRUE(f.save());
    // The fixture has no ID3v1 tag, so true asks for a new one. The assertion ends the test on
    // null, since the next line uses the pointer.
    ASSERT_TRUE(f.ID3v1Tag(true));
    f.ID3v1Tag()->setTitle("Kept v1");
    ASSERT_TRUE(f.save());
    f.remove(MPC::File::ID3v2);
    ASSERT_TRUE(f.save());
    EXPECT_FALSE(f.hasID3v2Tag());
    const std::string saved = str(*stream.data());
    // With the leading tag gone, the stream's own identifier has to be the first thing in the
    // file.
    ASSERT_EQ("MPCK", saved.substr(0, 4));
    EXPECT_TRUE(sameBytes(audioOf(original), audioOf(saved)));
    ByteVectorStream again(bytes(saved));
    MPC::File g(&again);
    EXPECT_EQ(String("Kept"), g.APETag()->title());
    EXPECT_EQ(String("Kept v1"), g.ID3v1Tag()->title());
  }
}

TEST(MPCFile, refusedSavesWriteNothing)
{
  const std::string original = fixture("tagged.mpc");
  {
    TestUtil::FailingStream stream(bytes(original));
    stream.setReadOnly(true);
    MPC::File f(&stream);
    f.tag()->setTitle("x");
    EXPECT_FALSE(f.save());
    EXPECT_TRUE(sameBytes(original, str(stream.data())));
  }
  // The value alone is 1000 characters, so each budget runs out before the tag is complete. Bytes
  // within the budget may already have reached the stream, so the result of save() is what counts
  // here.
  for(unsigned long budget : { 0UL, 10UL, 200UL }) {
    SCOPED_TRACE(budget);
    TestUtil::FailingStream stream(bytes(original));
    stream.failWritesAfter(budget);
    MPC::File f(&stream);
    f.APETag()->addValue("LYRICS", String(std::string(1000, 'y')));
    EXPECT_FALSE(f.save());
  }
}

TEST(MPCFile, otherBytesAreNotMusepackAndFileRefFindsIt)
{
  const std::string noise(3000, 'n');
  ByteVectorStream stream(bytes(noise));
  MPC::File f(&stream);
  // Bytes without a Musepack identifier make the file invalid, and an invalid file refuses to
  // save.
  EXPECT_FALSE(f.isValid());
  EXPECT_FALSE(f.save());

  TestUtil::ScopedCopy named("mpc/tagged.mpc");
  FileRef byName(named.c_str());
  ASSERT_FALSE(byName.isNull());
  EXPECT_NE(nullptr, dynamic_cast<MPC::File *>(byName.file()));
  // The extension .bin says nothing about the format, so the type has to be found from the
  // content; the copy above keeps its .mpc name.
  TestUtil::ScopedCopy unnamed("mpc/sv7.mpc", "audio.bin");
  FileRef byContent(unnamed.c_str());
  ASSERT_FALSE(byContent.isNull());
  EXPECT_NE(nullptr, dynamic_cast<MPC::File *>(byContent.file()));
  byContent.tag()->setAlbum("Through FileRef");
  ASSERT_TRUE(byContent.save());
  // The fixture has no tags, so its whole content is what the audio of the saved copy must equal.
  EXPECT_TRUE(sameBytes(fixture("sv7.mpc"), audioOf(unnamed.contents())));
}

TEST(MPCFile, aDamagedID3v2SizeEndsAtTheStream)
{
  // Sizes past the end and short of the stream: the tag ends at "MPCK", so
  // a strip removes the tag alone.
  const std::string original = fixture("id3v2.mpc");
  const size_t stream = original.find("MPCK");
  ASSERT_NE(std::string::npos, stream);
  // The size field leaves out the ten header bytes, hence the - 10. The three sizes are the
  // largest one the field can hold, one that ends 200 bytes inside the audio, and one that ends
  // 100 bytes before it.
  for(unsigned int size : { 0x0fffffffu, static_cast<unsigned int>(stream - 10 + 200),
                            static_cast<unsigned int>(stream - 10 - 100) }) {
    SCOPED_TRACE(size);
    std::string damaged = original;
    // Bytes 6 to 9 of the ID3v2 header hold the size, seven bits to a byte.
    damaged.replace(6, 4, TestUtil::synchSafe(size));
    ByteVectorStream s(bytes(damaged));
    MPC::File f(&s);
    ASSERT_TRUE(f.hasID3v2Tag());
    EXPECT_EQ(6400u, f.audioProperties()->sampleFrames());
    f.tag()->setTitle("After");
    f.strip(MPC::File::ID3v2);
    ASSERT_TRUE(f.save());
    const std::string saved = str(*s.data());
    EXPECT_TRUE(sameBytes(original.substr(stream), audioOf(saved)));
    ByteVectorStream again(bytes(saved));
    // The temporary file lives until the end of the full expression, so the tag it owns can still
    // be read here.
    EXPECT_EQ(String("After"), MPC::File(&again).tag()->title());
  }
}
