/*
 * Checks reading and saving of AIFF and AIFF-C files, against fixtures and against bytes built in
 * memory. The property tests compare parsed "COMM" values with known numbers, first through a file
 * object, then straight from bytes put together by comm(). Tests that save work on a scoped copy
 * or an in-memory stream and then look at the raw bytes with walk(), so a save is not judged only
 * by the class that made it. audioChunks() and id3Chunks() split such a walk into the chunks a
 * save must keep and those it may replace.
 */
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/riff/aiff/aifffile.h"

#include "rifftestutil.h"
#include "support/failingstream.h"

#include <gtest/gtest.h>

using namespace Orvalo;
using namespace RiffTest;
using AiffFile = RIFF::AIFF::File;
using AiffProperties = RIFF::AIFF::Properties;

namespace {

// Holds files with and without an ID3v2 chunk, so the save test below has to add a chunk in some
// and replace one in others.
const char *const aiffFixtures[] = {
  "pcm16.aiff", "pcm24-44100.aiff", "pcm8-11025.aiff", "sowt.aifc",       "fl32.aifc",
  "ima4.aifc",  "none.aifc",        "id3.aiff",        "id3-ffmpeg.aifc",
};

std::vector<Chunk> audioChunks(const std::string &b)
{
  std::vector<Chunk> kept;
  for(const Chunk &c : walk(b, true)) {
    // Both spellings count as the tag here and in id3Chunks(), so each chunk falls to exactly one
    // of the two helpers.
    if(c.name != "ID3 " && c.name != "id3 ")
      kept.push_back(c);
  }
  return kept;
}

unsigned int id3Chunks(const std::string &b)
{
  unsigned int n = 0;
  // The comparison binds tighter than +=, so each chunk adds 0 or 1.
  for(const Chunk &c : walk(b, true))
    n += c.name == "ID3 " || c.name == "id3 ";
  return n;
}

TEST(AIFFProperties, agreeWithWhatTheFixturesWereMadeWith)
{
  // Cross-checked with ffprobe and mutagen.  For "ima4" the "COMM" frame
  // count is the number of 64-frame packets (35), so the length taken from
  // it is 3 ms, as mutagen reports (3.17 ms); ffprobe, which decodes the
  // packet structure, reports 203 ms (35 * 64 frames at 11025 Hz).
  const struct
  {
    const char *fixture;
    // The length is frames over rate: 4410 / 44100 Hz is 100 ms. The bitrate is not just rate
    // times bits, which for that file gives 1058.4: it fits the 13230 sample bytes plus the 8
    // bytes of offset and block size in the sound chunk, 13238 * 8 / 100 ms = 1059.
    int lengthMs, bitrate, sampleRate, channels, bits;
    unsigned int frames;
    // Empty for plain AIFF, which has no compression type; the expected isAiffC() is derived from
    // this below.
    const char *type;
    const char *name;
  } cases[] = {
    { "pcm16.aiff", 250, 128, 8000, 1, 16, 2000, "", "" },
    { "pcm24-44100.aiff", 100, 1059, 44100, 1, 24, 4410, "", "" },
    { "pcm8-11025.aiff", 200, 89, 11025, 1, 8, 2205, "", "" },
    { "sowt.aifc", 100, 353, 22050, 1, 16, 2205, "sowt", "" },
    { "fl32.aifc", 250, 256, 8000, 1, 32, 2000, "fl32", "" },
    { "ima4.aifc", 3, 3019, 11025, 1, 4, 35, "ima4", "" },
    { "none.aifc", 250, 128, 8000, 1, 16, 2000, "NONE", "not compressed" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.fixture);
    AiffFile f(TestUtil::dataPath(std::string("riff/") + c.fixture).c_str());
    ASSERT_TRUE(f.isValid());
    const AiffProperties *p = f.audioProperties();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(c.lengthMs, p->lengthInMilliseconds());
    EXPECT_EQ(c.bitrate, p->bitrate());
    EXPECT_EQ(c.sampleRate, p->sampleRate());
    EXPECT_EQ(c.channels, p->channels());
    EXPECT_EQ(c.bits, p->bitsPerSample());
    EXPECT_EQ(c.bits, p->sampleWidth());
    EXPECT_EQ(c.frames, p->sampleFrames());
    EXPECT_EQ(c.type, str(p->compressionType()));
    EXPECT_EQ(*c.type != '\0', p->isAiffC());
    EXPECT_EQ(String(c.name), p->compressionName());
    // Properties built directly from the file must agree with the ones the file object made for
    // itself.
    const AiffProperties fromFile(&f);
    EXPECT_EQ(c.lengthMs, fromFile.lengthInMilliseconds());
    EXPECT_EQ(c.type, str(fromFile.compressionType()));
  }
}

// A "COMM" chunk: channels, frames, bits, then the 80-bit rate.
std::string comm(unsigned int frames, const std::string &rate)
{
  // The literals need explicit lengths because a zero byte would end them early. With a full rate
  // the chunk has 2 + 4 + 2 + 10 = 18 bytes.
  return std::string("\0\1", 2) + u32(frames, true) + std::string("\0\x10", 2) + rate;
}

TEST(AIFFProperties, readTheExtendedRateSafely)
{
  // The rate is a sign bit and 15-bit exponent (bias 16383), then a 64-bit mantissa with an
  // explicit leading one. For 0x400e the exponent is 16398 - 16383 = 15, so the top 16 bits of the
  // mantissa, 0xac44, are the whole number 44100. With 0x403e it is 63, giving 2^63, which no int
  // can hold. Rates that cannot be used have to come out as 0, with a length of 0 and no division
  // by zero.
  const struct
  {
    const char *what;
    std::string rate;
    int sampleRate, lengthMs;
  } cases[] = {
    { "44100", std::string("\x40\x0e\xac\x44\0\0\0\0\0\0", 10), 44100, 1000 },
    // The length uses the unrounded rate: 5512 ms, where 8000 Hz would give 5513.
    { "8000.4 rounds down", std::string("\x40\x0b\xfa\x03\x33\x33\x33\x33\x33\x33", 10), 8000,
      5512 },
    { "0.5 Hz is no rate", std::string("\x3f\xfe\x80\0\0\0\0\0\0\0", 10), 0, 0 },
    { "infinity", std::string("\x7f\xff\x80\0\0\0\0\0\0\0", 10), 0, 0 },
    { "not a number", std::string("\x7f\xff\xc0\0\0\0\0\0\0\0", 10), 0, 0 },
    { "beyond an int", std::string("\x40\x3e\x80\0\0\0\0\0\0\0", 10), 0, 0 },
    { "negative", std::string("\xc0\x0e\xac\x44\0\0\0\0\0\0", 10), 0, 0 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The second argument is the size of the sound: 44100 frames of one 16-bit channel take 88200
    // bytes.
    const AiffProperties p(bytes(comm(44100, c.rate)), 88200);
    EXPECT_EQ(c.sampleRate, p.sampleRate());
    EXPECT_EQ(c.lengthMs, p.lengthInMilliseconds());
    EXPECT_FALSE(p.isAiffC());
  }
  // A rate of 9 bytes makes the chunk 17 bytes, one short of the minimum, so not even the channel
  // count in front of it is taken.
  const AiffProperties shortComm(bytes(comm(44100, std::string(9, '\x40'))), 88200);
  EXPECT_EQ(0, shortComm.channels());
  // The same valid chunk as the first case; without sound data its rate is not reported either.
  const AiffProperties noSound(bytes(comm(44100, cases[0].rate)), 0);
  EXPECT_EQ(0, noSound.sampleRate());
  // The compression name is cut to the bytes there are.
  const AiffProperties cutName(bytes(comm(1, cases[0].rate) + "sowt" +
                                     "\x20"
                                     "abc"),
                               2);
  // The length byte in front of the name promises 0x20 = 32 characters, but only three follow.
  EXPECT_EQ("sowt", str(cutName.compressionType()));
  EXPECT_EQ(String("abc"), cutName.compressionName());
}

TEST(AIFFFile, readsTheID3v2Chunk)
{
  const struct
  {
    const char *fixture;
    bool id3v2;
    const char *title;
    unsigned int year;
  } cases[] = {
    { "pcm16.aiff", false, "", 0 },
    { "id3.aiff", true, "AIFF title", 2019 },
    { "id3-ffmpeg.aifc", true, "ffmpeg AIFC title", 0 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.fixture);
    AiffFile f(TestUtil::dataPath(std::string("riff/") + c.fixture).c_str());
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(c.id3v2, f.hasID3v2Tag());
    // tag() must give an object even for "pcm16.aiff", which has no tag chunk; callers can set
    // fields without a check.
    ASSERT_NE(nullptr, f.tag());
    EXPECT_EQ(String(c.title), f.tag()->title());
    EXPECT_EQ(c.year, f.tag()->year());
    // Comparing joined texts lets the fixture without a title, where "" is expected, use the same
    // check as the others.
    EXPECT_EQ(StringList(c.title).toString(), f.properties()["TITLE"].toString());
  }
}

TEST(AIFFFile, saveWritesTheTagAndKeepsEveryOtherChunk)
{
  for(const char *name : aiffFixtures) {
    SCOPED_TRACE(name);
    const std::string original = fixture(name);
    TestUtil::ScopedCopy copy(std::string("riff/") + name);
    {
      AiffFile f(copy.c_str());
      f.tag()->setTitle("Saved title");
      ASSERT_TRUE(f.save());
      EXPECT_TRUE(f.hasID3v2Tag());
      // Saves a second time through the same object, so the chunk positions it holds after the
      // first save must be right. The single chunk counted below shows that this save replaced the
      // first one's tag.
      ASSERT_TRUE(f.save(ID3v2::Version3));
    }
    // Read after the block above has closed the file object.
    const std::string saved = copy.contents();
    EXPECT_TRUE(isWellFormed(saved, true));
    // Bytes 8 to 11 are the form type, "AIFF" or "AIFC"; a save must not turn one into the other.
    EXPECT_EQ(original.substr(8, 4), saved.substr(8, 4));
    const std::vector<Chunk> before = audioChunks(original), after = audioChunks(saved);
    ASSERT_EQ(before.size(), after.size());
    for(size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(before[i].name, after[i].name);
      // Compared as a bool so that a failure prints the chunk's name and not its binary data.
      EXPECT_TRUE(before[i].data == after[i].data) << before[i].name;
    }
    EXPECT_EQ(1u, id3Chunks(saved));
    AiffFile again(copy.c_str());
    EXPECT_EQ(String("Saved title"), again.tag()->title());
    for(const Chunk &c : walk(saved, true)) {
      if(c.name == "ID3 ") {
        // Byte 3 of an ID3v2 header, right behind "ID3", is the major version, so the later save's
        // Version3 must have won.
        EXPECT_EQ(3, c.data[3]);
      }
    }
  }
}

TEST(AIFFFile, emptyTagAndStripRemoveTheChunk)
{
  // Both ways have to end in the same file: strip() directly, or a save after the last field has
  // been cleared.
  for(bool viaStrip : { false, true }) {
    SCOPED_TRACE(viaStrip ? "strip" : "empty tag");
    TestUtil::ScopedCopy copy("riff/id3-ffmpeg.aifc");
    {
      AiffFile f(copy.c_str());
      if(viaStrip)
        ASSERT_TRUE(f.strip());
      else {
        f.tag()->setProperties(PropertyMap());
        ASSERT_TRUE(f.save());
      }
      EXPECT_FALSE(f.hasID3v2Tag());
      EXPECT_TRUE(f.tag()->isEmpty());
    }
    const std::string saved = copy.contents();
    EXPECT_EQ(0u, id3Chunks(saved));
    EXPECT_TRUE(isWellFormed(saved, true));
    // No tag chunk is left in the saved file, so its full count must equal the fixture's count
    // without tags.
    EXPECT_EQ(audioChunks(fixture("id3-ffmpeg.aifc")).size(), walk(saved, true).size());
  }
}

TEST(AIFFFile, refusedSavesWriteNothing)
{
  const std::string original = fixture("id3.aiff");
  TestUtil::FailingStream readOnly(bytes(original));
  readOnly.setReadOnly(true);
  AiffFile f(&readOnly);
  f.tag()->setTitle("x");
  EXPECT_FALSE(f.save());
  // A false result is not enough: the bytes must also be untouched, which shows that nothing was
  // written before the refusal.
  EXPECT_EQ(original, str(readOnly.data()));

  // Keeps the front of the file only, so the sizes stored in it reach past the end. Saving into
  // such a file could damage what is left, hence the refusal.
  const std::string cut = original.substr(0, 2000);
  TestUtil::FailingStream truncated(bytes(cut));
  AiffFile g(&truncated);
  g.tag()->setTitle("x");
  EXPECT_FALSE(g.save());
  EXPECT_EQ(cut, str(truncated.data()));

  for(const std::string &b : { fixture("pcm8.wav"), std::string("FORM\4\0\0\0ILBM") }) {
    TestUtil::FailingStream other(bytes(b));
    AiffFile h(&other);
    EXPECT_FALSE(h.isValid());
    EXPECT_FALSE(h.save());
    EXPECT_FALSE(AiffFile::isSupported(&other));
  }
  // The content check has to accept both form types, plain AIFF and AIFF-C.
  for(const char *name : { "pcm16.aiff", "sowt.aifc" }) {
    ByteVectorStream s(bytes(fixture(name)));
    EXPECT_TRUE(AiffFile::isSupported(&s)) << name;
  }
}

} // namespace
