/*
 * Checks how WAV data is read into audio properties and tags, and how saving and stripping rewrite
 * it. A typical test copies a fixture or assembles bytes by hand, opens the result as a WavFile,
 * edits its tags and saves. The outcome is then judged twice: on the raw bytes, through walk() and
 * the counting and comparing helpers below, and by reopening it in a second object. Walking the
 * bytes without the library keeps a mistake shared by its reader and writer from passing. Streams
 * and copies are declared before the file objects that use them, so they outlive them.
 */
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/riff/info/infotag.h"
#include "orvalo/riff/wav/wavfile.h"

#include "rifftestutil.h"
#include "support/failingstream.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace Orvalo;
using namespace RiffTest;
using WavFile = RIFF::WAV::File;
using WavProperties = RIFF::WAV::Properties;

namespace {

// The save test runs over this whole list, so a name added here must also be a file that gains
// both tags on save and has readable audio properties.
const char *const wavFixtures[] = {
  "pcm8.wav",       "pcm16.wav",     "pcm24.wav", "pcm32.wav", "float32.wav", "float32-sox.wav",
  "extensible.wav", "ima-adpcm.wav", "info.wav",  "id3.wav",   "both.wav",    "chunks.wav",
};

// The chunks no tag save may change, in file order.
std::vector<Chunk> audioChunks(const std::string &b)
{
  // INFO lists and both spellings of the ID3 chunk are dropped, since a save may replace, move or
  // remove them. Other "LIST" chunks, such as "adtl", are kept. A list with fewer than four data
  // bytes is kept too: compare() then sees a shorter string, which differs from "INFO".
  std::vector<Chunk> kept;
  for(const Chunk &c : walk(b)) {
    const bool info = c.name == "LIST" && c.data.compare(0, 4, "INFO") == 0;
    if(!info && c.name != "ID3 " && c.name != "id3 ")
      kept.push_back(c);
  }
  return kept;
}

// Offsets are left out of the comparison because removing a tag in front of a chunk moves it. A
// differing count ends only this helper, not the calling test, and keeps the loop from indexing
// past the shorter vector.
void expectSameChunks(const std::vector<Chunk> &expected, const std::vector<Chunk> &actual)
{
  ASSERT_EQ(expected.size(), actual.size());
  for(size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].name, actual[i].name);
    // Comparing with == inside EXPECT_TRUE reports just the chunk name on failure instead of
    // printing the binary data.
    EXPECT_TRUE(expected[i].data == actual[i].data) << expected[i].name << " changed";
  }
}

// With a type, only chunks whose data begins with those four characters count, which tells an
// "INFO" list from an "adtl" one. A null type counts by name alone.
unsigned int countChunks(const std::string &b, const std::string &name, const char *type = nullptr)
{
  unsigned int n = 0;
  for(const Chunk &c : walk(b)) {
    if(c.name == name && (!type || c.data.compare(0, 4, type) == 0))
      ++n;
  }
  return n;
}

// --- properties ---------------------------------------------------------

TEST(WAVProperties, agreeWithWhatTheFixturesWereMadeWith)
{
  // Cross-checked with ffprobe and mutagen.  For IMA ADPCM the frames come
  // from the "fact" chunk; ffprobe agrees on 0.25 s (its 32440 bit/s is the
  // header's byte rate), mutagen, which divides the bytes by the 4-bit
  // sample size as if it were PCM, reports 0.5 ms.
  const struct
  {
    const char *fixture;
    // The bit rate is in whole kbit/s, cut down: 11025 Hz at 16 bits mono is 176400 bit/s,
    // expected as 176.
    int format, lengthMs, bitrate, sampleRate, channels, bits;
    unsigned int frames;
  } cases[] = {
    { "pcm8.wav", 1, 250, 64, 8000, 1, 8, 2000 },
    { "pcm16.wav", 1, 200, 176, 11025, 1, 16, 2205 },
    // Extensible with sub-format PCM; the odd "data" chunk counts its pad byte.
    { "pcm24.wav", 1, 100, 529, 22050, 1, 24, 2205 },
    { "pcm32.wav", 1, 250, 256, 8000, 1, 32, 2000 },
    { "float32.wav", 3, 250, 256, 8000, 1, 32, 2000 },
    { "float32-sox.wav", 3, 200, 353, 11025, 1, 32, 2205 },
    { "extensible.wav", 1, 100, 384, 8000, 3, 16, 800 },
    { "ima-adpcm.wav", 0x11, 250, 33, 8000, 1, 4, 2000 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.fixture);
    WavFile f(TestUtil::dataPath(std::string("riff/") + c.fixture).c_str());
    ASSERT_TRUE(f.isValid());
    const WavProperties *p = f.audioProperties();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(c.format, p->format());
    EXPECT_EQ(c.lengthMs, p->lengthInMilliseconds());
    // Whole seconds are cut, not rounded, so these fixtures, all shorter than a second, expect 0.
    EXPECT_EQ(c.lengthMs / 1000, p->lengthInSeconds());
    EXPECT_EQ(c.bitrate, p->bitrate());
    EXPECT_EQ(c.sampleRate, p->sampleRate());
    EXPECT_EQ(c.channels, p->channels());
    EXPECT_EQ(c.bits, p->bitsPerSample());
    EXPECT_EQ(c.bits, p->sampleWidth());
    EXPECT_EQ(c.frames, p->sampleFrames());
    // Built from the file by a caller, the same values.
    const WavProperties fromFile(&f);
    EXPECT_EQ(c.lengthMs, fromFile.lengthInMilliseconds());
    EXPECT_EQ(c.format, fromFile.format());
    EXPECT_EQ(c.frames, fromFile.sampleFrames());
  }
}

// Builds the 16 bytes of a plain "fmt " chunk's data, low byte first. Channels and bits are
// written as one byte with a zero behind it, so both must stay below 256. The block size rounds a
// sample up to whole bytes: 2 channels at 16 bits give 4, and 1 channel at 4 bits gives 1.
std::string fmt(int format, int channels, unsigned int rate, unsigned int byteRate, int bits)
{
  std::string s;
  s += static_cast<char>(format & 0xff);
  s += static_cast<char>(format >> 8);
  s += static_cast<char>(channels);
  s += '\0';
  s += u32(rate, false) + u32(byteRate, false);
  s += static_cast<char>(channels * ((bits + 7) / 8));
  s += '\0';
  s += static_cast<char>(bits);
  s += '\0';
  return s;
}

std::string extensible(int subFormat, unsigned int size)
{
  std::string s = fmt(0xfffe, 2, 48000, 384000, 32);
  // The explicit length of 8 is needed because the literal contains zero bytes, at the first of
  // which a plain conversion would stop.
  s += std::string("\x16\0\x20\0\x03\0\0\0", 8);
  // The sub-format lands at offset 24, behind the 16 bytes from fmt() and the 8 above.
  s += static_cast<char>(subFormat);
  // Zeros fill the rest up to the wanted size. 25 bytes are already there, so a smaller size would
  // wrap the unsigned subtraction into a huge length.
  s += std::string(size - s.size(), '\0');
  return s;
}

// Feeds format bytes straight to the properties class, without a file. In the first row 1764000
// bytes at 4 bytes a frame make 441000 frames, which at 44100 Hz last 10000 ms, and 1764000 * 8 /
// 10000 gives 1411 kbit/s.
TEST(WAVProperties, followTheFormatRules)
{
  const struct
  {
    const char *what;
    std::string format;
    // Wider than 32 bits because the last row passes twice 0xffffffff bytes, for which both the
    // length and the frame count must stop at their type's maximum.
    unsigned long long streamLength;
    // The frame count of a "fact" chunk, 0 for none. It wins over the data size: the float row has
    // bytes for 8000 frames but expects the 4000 given here, so 500 ms.
    unsigned int fact;
    // Rows with unusable input expect zeros. The row with the oversized rate expects a bit rate
    // worked out from the limited value: 2147483647 * 8 / 1000 is 17179869.
    int lengthMs, bitrate, sampleRate;
    unsigned int frames;
  } cases[] = {
    { "16-bit stereo PCM", fmt(1, 2, 44100, 176400, 16), 1764000, 0, 10000, 1411, 44100, 441000 },
    { "extensible float, 40 bytes", extensible(3, 40), 384000, 0, 1000, 3072, 48000, 48000 },
    { "extensible, 38 bytes", extensible(3, 38), 384000, 0, 0, 0, 0, 0 },
    { "compressed without fact", fmt(2, 1, 8000, 4096, 4), 4096, 0, 0, 0, 0, 0 },
    { "compressed with fact", fmt(2, 1, 8000, 4096, 4), 4096, 16000, 2000, 16, 8000, 16000 },
    { "float with fact", fmt(3, 1, 8000, 32000, 32), 32000, 4000, 500, 512, 8000, 4000 },
    { "PCM with 0 channels uses the byte rate", fmt(1, 0, 8000, 16000, 16), 32000, 0, 2000, 128,
      8000, 0 },
    { "format data too short", fmt(1, 1, 8000, 16000, 16).substr(0, 15), 32000, 0, 0, 0, 0, 0 },
    { "no audio bytes", fmt(1, 1, 8000, 16000, 16), 0, 0, 0, 0, 0, 0 },
    // The rate is held as an int; the tiny length rounds to 0 ms.
    { "one frame at a rate beyond an int", fmt(1, 1, 0xffffffff, 0xffffffff, 8), 1, 0, 0, 17179869,
      2147483647, 1 },
    { "a long 8-bit stream at 1 Hz", fmt(1, 1, 1, 1, 8), 0xffffffffULL * 2, 0, 2147483647, 0, 1,
      0xffffffff },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const WavProperties p(bytes(c.format), c.streamLength, c.fact);
    EXPECT_EQ(c.lengthMs, p.lengthInMilliseconds());
    EXPECT_EQ(c.bitrate, p.bitrate());
    EXPECT_EQ(c.sampleRate, p.sampleRate());
    EXPECT_EQ(c.frames, p.sampleFrames());
  }
  // An extensible header reports its sub-format, not 0xfffe.
  EXPECT_EQ(3, WavProperties(bytes(extensible(3, 40)), 4, 0).format());
  // The format code is reported even where no length can be worked out, as here without a frame
  // count.
  EXPECT_EQ(2, WavProperties(bytes(fmt(2, 1, 8000, 4096, 4)), 4096, 0).format());
}

TEST(WAVFile, openingWithoutPropertiesGivesNone)
{
  WavFile f(TestUtil::dataPath("riff/pcm16.wav").c_str(), false);
  EXPECT_TRUE(f.isValid());
  // Callers that open a file this way must expect a null pointer, although the file itself is
  // valid.
  EXPECT_EQ(nullptr, f.audioProperties());
}

// --- reading tags -------------------------------------------------------

TEST(WAVFile, readsBothTagsOfRealTaggers)
{
  const struct
  {
    const char *fixture;
    bool id3v2, info;
    // The first title is what the combined tag returns: the ID3v2 one where there is one,
    // otherwise the INFO one.
    const char *title, *id3Title, *infoTitle, *artist;
    unsigned int year, track;
  } cases[] = {
    { "pcm16.wav", false, true, "", "", "", "", 0, 0 }, // ffmpeg's INFO holds only ISFT
    { "info.wav", false, true, "INFO title", "", "INFO title", "INFO artist", 2003, 7 },
    { "id3.wav", true, true, "ID3 title", "ID3 title", "", "ID3 artist", 2011, 4 },
    { "both.wav", true, true, "Both ID3 title", "Both ID3 title", "INFO title", "Both ID3 artist",
      2003, 7 },
    { "chunks.wav", false, true, "", "", "", "", 0, 0 },
    { "pcm8.wav", false, false, "", "", "", "", 0, 0 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.fixture);
    WavFile f(TestUtil::dataPath(std::string("riff/") + c.fixture).c_str());
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(c.id3v2, f.hasID3v2Tag());
    EXPECT_EQ(c.info, f.hasInfoTag());
    // Both tag objects exist even when the file holds neither chunk, as in pcm8.wav. Presence in
    // the file is told by hasID3v2Tag() and hasInfoTag(), not by a null pointer.
    ASSERT_NE(nullptr, f.ID3v2Tag());
    ASSERT_NE(nullptr, f.InfoTag());
    EXPECT_EQ(String(c.title), f.tag()->title());
    EXPECT_EQ(String(c.id3Title), f.ID3v2Tag()->title());
    EXPECT_EQ(String(c.infoTitle), f.InfoTag()->title());
    EXPECT_EQ(String(c.artist), f.tag()->artist());
    EXPECT_EQ(c.year, f.tag()->year());
    EXPECT_EQ(c.track, f.tag()->track());
  }
}

TEST(WAVFile, readsTheFirstInfoListOnly)
{
  // chunks.wav holds ffmpeg's INFO list in front of the audio and a second
  // one behind it.
  WavFile f(TestUtil::dataPath("riff/chunks.wav").c_str());
  // Only the first four characters are compared, so the rest of ffmpeg's software string may
  // differ.
  EXPECT_EQ(String("Lavf"), f.InfoTag()->fieldText("ISFT").substr(0, 4));
  EXPECT_EQ(String(), f.InfoTag()->title());
}

TEST(WAVFile, propertyMapsComeFromTheID3v2TagThenTheInfoTag)
{
  WavFile info(TestUtil::dataPath("riff/info.wav").c_str());
  EXPECT_EQ(StringList("INFO title"), info.properties()["TITLE"]);
  WavFile both(TestUtil::dataPath("riff/both.wav").c_str());
  EXPECT_EQ(StringList("Both ID3 title"), both.properties()["TITLE"]);

  // The map is applied in memory only. Nothing is saved, which is why this test can open the
  // fixture itself instead of a copy.
  PropertyMap map;
  map.insert("TITLE", StringList("Mapped"));
  map.insert("LYRICIST", StringList("Writer"));
  // An empty result means no property was refused: the ID3v2 tag took LYRICIST.
  EXPECT_TRUE(both.setProperties(map).isEmpty());
  EXPECT_EQ(String("Mapped"), both.InfoTag()->title());
  EXPECT_EQ(String("Mapped"), both.ID3v2Tag()->title());
  // The map replaces the old properties, so a field it does not mention must be empty afterwards.
  EXPECT_EQ(String(), both.InfoTag()->artist());
  EXPECT_EQ(StringList("Writer"), both.ID3v2Tag()->properties()["LYRICIST"]);
}

// --- saving -------------------------------------------------------------

TEST(WAVFile, saveWritesBothTagsAndKeepsEveryOtherChunk)
{
  for(const char *name : wavFixtures) {
    SCOPED_TRACE(name);
    const std::string original = fixture(name);
    TestUtil::ScopedCopy copy(std::string("riff/") + name);
    {
      // The inner scope destroys the file object before the copy's bytes are read back.
      WavFile f(copy.c_str());
      f.tag()->setTitle("Saved title");
      f.tag()->setYear(1999);
      ASSERT_TRUE(f.save());
      EXPECT_TRUE(f.hasID3v2Tag());
      EXPECT_TRUE(f.hasInfoTag());
    }
    const std::string saved = copy.contents();
    EXPECT_TRUE(isWellFormed(saved));
    expectSameChunks(audioChunks(original), audioChunks(saved));
    // Whatever spelling the fixture used, the saved file has a single "ID3 " chunk. Finding an
    // "id3 " chunk as well would mean the old tag was left beside the new one.
    EXPECT_EQ(1u, countChunks(saved, "ID3 "));
    EXPECT_EQ(0u, countChunks(saved, "id3 "));
    EXPECT_EQ(1u, countChunks(saved, "LIST", "INFO"));

    WavFile again(copy.c_str());
    EXPECT_EQ(String("Saved title"), again.ID3v2Tag()->title());
    EXPECT_EQ(String("Saved title"), again.InfoTag()->title());
    EXPECT_EQ(1999u, again.InfoTag()->year());
    EXPECT_EQ(1999u, again.ID3v2Tag()->year());
    ASSERT_NE(nullptr, again.audioProperties());
    WavFile before(TestUtil::dataPath(std::string("riff/") + name).c_str());
    // Compared with the untouched fixture, the duration shows that the rewritten file still leads
    // to the same audio data.
    EXPECT_EQ(before.audioProperties()->lengthInMilliseconds(),
              again.audioProperties()->lengthInMilliseconds());
  }
}

TEST(WAVFile, saveKeepsUninterpretedChunksByteForByte)
{
  const std::string original = fixture("chunks.wav");
  TestUtil::ScopedCopy copy("riff/chunks.wav");
  {
    WavFile f(copy.c_str());
    f.tag()->setArtist("Someone");
    ASSERT_TRUE(f.save());
  }
  const std::string saved = copy.contents();
  // find() returns pointers into these vectors, so they are named variables that last as long as
  // the pointers are used.
  const std::vector<Chunk> originalChunks = walk(original);
  const std::vector<Chunk> savedChunks = walk(saved);
  for(const char *name : { "fmt ", "bext", "data", "cue ", "smpl", "iXML" }) {
    const Chunk *before = find(originalChunks, name);
    const Chunk *after = find(savedChunks, name);
    ASSERT_NE(nullptr, before) << name;
    ASSERT_NE(nullptr, after) << name;
    EXPECT_TRUE(before->data == after->data) << name;
  }
  // The odd "iXML" chunk keeps its pad byte, and the "adtl" list stays.
  const Chunk *ixml = find(savedChunks, "iXML");
  // The byte right behind the data is the pad byte, which walk() skips and so does not include in
  // the chunk's data.
  EXPECT_EQ('\0', saved[ixml->offset + ixml->data.size()]);
  EXPECT_EQ(1u, countChunks(saved, "LIST", "adtl"));
  // Both INFO lists were replaced by one.
  EXPECT_EQ(1u, countChunks(saved, "LIST", "INFO"));
  WavFile again(copy.c_str());
  EXPECT_EQ(String("Someone"), again.InfoTag()->artist());
}

TEST(WAVFile, saveOptionsChooseTheTagsWritten)
{
  const struct
  {
    const char *what;
    // The lambdas capture nothing, so they convert to a plain function pointer and each row can
    // carry its own save call.
    bool (*save)(WavFile &);
    // Expected chunk counts, 0 or 1, compared with 1 below to serve as presence flags too.
    unsigned int id3, info;
    // The ID3v2 major version to expect, or 0 to skip that check.
    int id3Version;
  } cases[] = {
    { "INFO only, strip others",
      [](WavFile &f) { return f.save(WavFile::InfoChunk, WavFile::StripOthers, ID3v2::Version4); },
      0, 1, 0 },
    { "ID3v2 only, strip others",
      [](WavFile &f) { return f.save(WavFile::ID3v2Chunk, WavFile::StripOthers, ID3v2::Version4); },
      1, 0, 4 },
    { "ID3v2 2.3, keep the INFO list as it was",
      [](WavFile &f) { return f.save(WavFile::ID3v2Chunk, false, 3); }, 1, 1, 3 },
    { "all, 2.4", [](WavFile &f) { return f.save(); }, 1, 1, 4 },
    { "no tags, strip others",
      [](WavFile &f) { return f.save(WavFile::NoTags, WavFile::StripOthers, ID3v2::Version4); }, 0,
      0, 0 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TestUtil::ScopedCopy copy("riff/both.wav");
    {
      WavFile f(copy.c_str());
      f.ID3v2Tag()->setArtist("Changed");
      ASSERT_TRUE(c.save(f));
      EXPECT_EQ(c.id3 == 1, f.hasID3v2Tag());
      EXPECT_EQ(c.info == 1, f.hasInfoTag());
    }
    const std::string saved = copy.contents();
    EXPECT_TRUE(isWellFormed(saved));
    EXPECT_EQ(c.id3, countChunks(saved, "ID3 ") + countChunks(saved, "id3 "));
    EXPECT_EQ(c.info, countChunks(saved, "LIST", "INFO"));
    if(c.id3Version) {
      const std::vector<Chunk> chunks = walk(saved);
      const Chunk *id3 = find(chunks, "ID3 ");
      ASSERT_NE(nullptr, id3);
      // Byte 3 of an ID3v2 header, behind the letters "ID3", holds the major version.
      EXPECT_EQ(c.id3Version, id3->data[3]);
    }
    WavFile again(copy.c_str());
    EXPECT_EQ(c.id3 == 1, again.hasID3v2Tag());
    EXPECT_EQ(c.info == 1, again.hasInfoTag());
    // Only the ID3v2 tag was edited, so the INFO title must be the old one wherever the list
    // survives, whether it was rewritten or left alone.
    EXPECT_EQ(String(c.info ? "INFO title" : ""), again.InfoTag()->title());
  }
}

TEST(WAVFile, emptyTagsAreRemovedAndNotWritten)
{
  TestUtil::ScopedCopy copy("riff/both.wav");
  {
    WavFile f(copy.c_str());
    f.ID3v2Tag()->setProperties(PropertyMap());
    f.InfoTag()->setProperties(PropertyMap());
    // The software field is removed by name so that the list ends up empty. A list with nothing
    // but ISFT still counts as a tag, as pcm16.wav shows in the reading test.
    f.InfoTag()->removeField("ISFT");
    ASSERT_TRUE(f.ID3v2Tag()->isEmpty());
    ASSERT_TRUE(f.save());
    EXPECT_FALSE(f.hasID3v2Tag());
    EXPECT_FALSE(f.hasInfoTag());
  }
  const std::string saved = copy.contents();
  EXPECT_EQ(0u, countChunks(saved, "id3 ") + countChunks(saved, "ID3 "));
  EXPECT_EQ(0u, countChunks(saved, "LIST"));
  EXPECT_TRUE(isWellFormed(saved));
  expectSameChunks(audioChunks(fixture("both.wav")), audioChunks(saved));
}

TEST(WAVFile, tagsGrowShrinkAndSaveTwiceThroughOneObject)
{
  const std::string original = fixture("pcm16.wav");
  TestUtil::ScopedCopy copy("riff/pcm16.wav");
  // One object lives through all the saves, so it must keep its own chunk offsets and sizes up to
  // date. A stale one would damage the file on the next round.
  WavFile f(copy.c_str());
  const std::string big(5000, 'x');
  // Title lengths of 5, 5000, 3 and 5001 make the tags grow, shrink and grow again.
  for(const std::string &title : { std::string("short"), big, std::string("odd"), big + "y" }) {
    SCOPED_TRACE(title.size());
    f.tag()->setTitle(String(title));
    ASSERT_TRUE(f.save());
    // Saving again without a change must replace the chunks just written, not add a second pair.
    ASSERT_TRUE(f.save());
    const std::string saved = copy.contents();
    EXPECT_TRUE(isWellFormed(saved));
    expectSameChunks(audioChunks(original), audioChunks(saved));
    EXPECT_EQ(1u, countChunks(saved, "ID3 "));
    EXPECT_EQ(1u, countChunks(saved, "LIST", "INFO"));
    WavFile again(copy.c_str());
    EXPECT_EQ(String(title), again.ID3v2Tag()->title());
    EXPECT_EQ(String(title), again.InfoTag()->title());
  }
}

TEST(WAVFile, stripRemovesTheNamedTags)
{
  TestUtil::ScopedCopy copy("riff/both.wav");
  {
    WavFile f(copy.c_str());
    ASSERT_TRUE(f.strip(WavFile::ID3v2Chunk));
    EXPECT_FALSE(f.hasID3v2Tag());
    EXPECT_TRUE(f.ID3v2Tag()->isEmpty());
    // With the ID3v2 tag emptied in memory as well, the combined tag falls back to the INFO title
    // at once, without reopening the file.
    EXPECT_EQ(String("INFO title"), f.tag()->title());
  }
  EXPECT_EQ(0u, countChunks(copy.contents(), "id3 "));
  EXPECT_EQ(1u, countChunks(copy.contents(), "LIST", "INFO"));
  {
    // Starts from the already stripped copy, so the call without arguments has just the INFO list
    // left to remove.
    WavFile f(copy.c_str());
    ASSERT_TRUE(f.strip());
    EXPECT_TRUE(f.tag()->isEmpty());
  }
  const std::string saved = copy.contents();
  EXPECT_EQ(0u, countChunks(saved, "LIST"));
  EXPECT_TRUE(isWellFormed(saved));
  expectSameChunks(audioChunks(fixture("both.wav")), audioChunks(saved));
}

TEST(WAVFile, refusedSavesWriteNothing)
{
  const std::string original = fixture("both.wav");
  {
    TestUtil::FailingStream stream(bytes(original));
    // Set before the file is opened, so the stream reports itself read-only from the start.
    stream.setReadOnly(true);
    WavFile f(&stream);
    f.tag()->setTitle("x");
    EXPECT_FALSE(f.save());
    EXPECT_FALSE(f.strip());
    EXPECT_EQ(original, str(stream.data()));
  }
  {
    // The audio chunk runs past the end: a file cut short, or a stream
    // written without final sizes.  Its chunk list cannot describe it.
    const std::string cut = original.substr(0, 1000);
    TestUtil::FailingStream stream(bytes(cut));
    WavFile f(&stream);
    EXPECT_TRUE(f.isValid());
    EXPECT_TRUE(f.hasTruncatedChunk());
    f.tag()->setTitle("x");
    // This stream accepts writes, so the refusal comes from the truncated chunk and not from the
    // storage.
    EXPECT_FALSE(f.save());
    EXPECT_EQ(cut, str(stream.data()));
  }
}

TEST(WAVFile, aFailingWriteIsReported)
{
  const std::string original = fixture("info.wav");
  // Budgets of 10 and 200 bytes let writing begin and fail part way, while 0 refuses the first
  // byte. Only the reported failure is checked, since a torn write may leave changed bytes behind.
  for(unsigned long budget : { 0UL, 10UL, 200UL }) {
    SCOPED_TRACE(budget);
    TestUtil::FailingStream stream(bytes(original));
    stream.failWritesAfter(budget);
    WavFile f(&stream);
    f.tag()->setTitle("A title long enough to need more than the budget");
    EXPECT_FALSE(f.save());
  }
}

TEST(WAVFile, otherBytesAreNotAWavFile)
{
  for(const std::string &b : { fixture("pcm16.aiff"), std::string("RIFF\4\0\0\0AVI "),
                               std::string("RIFF"), std::string() }) {
    TestUtil::FailingStream stream(bytes(b));
    WavFile f(&stream);
    EXPECT_FALSE(f.isValid());
    // A save on an invalid file must fail without touching the stream, even when that stream is
    // empty.
    EXPECT_FALSE(f.save());
    EXPECT_EQ(b, str(stream.data()));
    EXPECT_FALSE(WavFile::isSupported(&stream));
  }
  // The counterpart to the refusals above: isSupported() must accept a real WAV stream.
  ByteVectorStream wav(bytes(fixture("pcm8.wav")));
  EXPECT_TRUE(WavFile::isSupported(&wav));
}

} // namespace

namespace {

TEST(WAVFile, aFileBeyond4GiBOpensWithoutWrappingAndRefusesToSave)
{
  // A sparse file: a "data" chunk of almost 4 GiB, then an "ID3 " chunk that
  // starts beyond 4 GiB.  Only the headers are ever read.
  const unsigned int dataSize = 0xfffffff0;
  const std::string head = "RIFF" + u32(0xffffffff, false) + "WAVE" +
                           chunk("fmt ", fmt(1, 1, 8000, 8000, 8)) + "data" + u32(dataSize, false);
  TestUtil::ScopedCopy copy = TestUtil::ScopedCopy::fromBytes(head, "big.wav");
  // The head is 44 bytes (12 + 24 + 8), so the tag starts at 4294967324, which is 28 bytes past 4
  // GiB. An offset held in 32 bits would wrap to 28. The data size is even, so no pad byte lies
  // between.
  const unsigned long long id3At = head.size() + static_cast<unsigned long long>(dataSize);
  {
    ID3v2::Tag tag;
    tag.setTitle("Far away");
    const std::string id3 = chunk("ID3 ", str(tag.render()));
    // Opened with "r+b" because "w" would cut off the head. Seeking past the end and writing there
    // leaves a hole, which is what keeps the file sparse.
    std::FILE *f = std::fopen(copy.c_str(), "r+b");
    ASSERT_NE(nullptr, f);
    // fseeko() takes an off_t, whereas the long of fseek() may be too narrow for this offset.
    ASSERT_EQ(0, fseeko(f, static_cast<off_t>(id3At), SEEK_SET));
    ASSERT_EQ(id3.size(), std::fwrite(id3.data(), 1, id3.size(), f));
    std::fclose(f);
  }
  WavFile f(copy.c_str());
  ASSERT_TRUE(f.isValid());
  ASSERT_EQ(3u, f.chunkCount());
  EXPECT_EQ(static_cast<long long>(id3At + 8), f.chunkOffset(2));
  EXPECT_EQ(String("Far away"), f.tag()->title());
  // One channel of 8 bits makes a frame one byte, so the frame count equals the data size and must
  // survive as an unsigned 32-bit value.
  EXPECT_EQ(dataSize, f.audioProperties()->sampleFrames());
  f.tag()->setTitle("Nearer");
  EXPECT_FALSE(f.save());
  EXPECT_FALSE(f.strip());
  // A fresh object shows that neither refused call changed the tag on disk.
  WavFile again(copy.c_str());
  EXPECT_EQ(String("Far away"), again.tag()->title());
}

} // namespace

namespace {

TEST(WAVFile, aListTooShortForItsTypeIsNoInfoListAndIsKept)
{
  // "INF" and a pad byte "O": the type must lie inside the chunk.
  const std::string shortList = "LIST" + u32(3, false) + "INFO";
  const std::string b =
      container(chunk("fmt ", fmt(1, 1, 8000, 8000, 8)) + shortList + chunk("data", "abcd"));
  TestUtil::FailingStream stream(bytes(b));
  {
    WavFile f(&stream);
    EXPECT_FALSE(f.hasInfoTag());
    // The "O" is counted as padding, so the list's data is just "INF".
    ASSERT_EQ(1u, f.chunkPadding(1));
    f.tag()->setTitle("Title");
    ASSERT_TRUE(f.save());
  }
  const std::string saved = str(stream.data());
  // From offset 12 the three original chunks take 24 + 12 + 12 bytes. They must be unchanged and
  // in place, with the new tags behind them.
  EXPECT_EQ(b.substr(12, 24 + shortList.size() + 12), saved.substr(12, 24 + shortList.size() + 12));
  EXPECT_TRUE(isWellFormed(saved));
  // The one match is the newly written list, since the short one's three data bytes do not equal
  // "INFO".
  EXPECT_EQ(1u, countChunks(saved, "LIST", "INFO"));
}

} // namespace

namespace {

TEST(WAVFile, saveBehindAChunkWithoutItsPadByteIsReadBack)
{
  // The INFO list has an odd size and its writer left out the pad byte, so
  // the chunks behind it start at odd offsets until the list is removed.
  const std::string info = "INFO" + std::string("INAM") + u32(5, false) + std::string("Old!\0", 5);
  // The list is assembled by hand because chunk() would add the pad byte. Its 17 data bytes start
  // at offset 44, so "data" follows at 61, where walk() would look at 62.
  const std::string b = container(chunk("fmt ", fmt(1, 1, 8000, 8000, 8)) + "LIST" +
                                  u32(static_cast<unsigned int>(info.size()), false) + info +
                                  chunk("data", "abcd") + chunk("smpl", "12"));
  TestUtil::FailingStream stream(bytes(b));
  {
    WavFile f(&stream);
    // All four chunks are found, so the reader copes with the missing pad byte instead of losing
    // its place.
    ASSERT_EQ(4u, f.chunkCount());
    ASSERT_EQ(String("Old!"), f.InfoTag()->title());
    f.tag()->setTitle("New");
    ASSERT_TRUE(f.save());
  }
  const std::string saved = str(stream.data());
  EXPECT_TRUE(isWellFormed(saved));
  TestUtil::FailingStream again(stream.data());
  WavFile f(&again);
  // The format, data and "smpl" chunks plus the two new tags. With the old list gone, "data" moves
  // up to index 1 and "smpl" to index 2.
  ASSERT_EQ(5u, f.chunkCount());
  EXPECT_EQ("data", str(f.chunkName(1)));
  EXPECT_EQ("abcd", str(f.chunkData(1)));
  EXPECT_EQ("12", str(f.chunkData(2)));
  EXPECT_EQ(String("New"), f.ID3v2Tag()->title());
  EXPECT_EQ(String("New"), f.InfoTag()->title());
}

} // namespace
