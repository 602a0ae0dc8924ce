/*
 * Checks reading, saving and tag handling for Monkey's Audio files through APE::File. Fixtures are
 * loaded into memory streams, and the helpers layoutOf() and audioOf() separate the audio from the
 * tags around it. Saves are judged by comparing those audio bytes before and after, and by opening
 * the result with a second APE::File. Damaged headers must give zero or capped properties instead
 * of failing to open.
 */
#include "orvalo/ape/apefile.h"
#include "orvalo/ape/apeproperties.h"
#include "orvalo/ape/apetag.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/id3v1/id3v1tag.h"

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

std::string fixture(const std::string &name)
{
  return TestUtil::readFile(TestUtil::dataPath("monkeysaudio/" + name));
}

// The same seven files as in the properties table below; the save test runs through all of them.
const char *const fixtures[] = { "id3v2.ape",      "jmac.ape",  "tagged.ape", "v3850-3000.ape",
                                 "v3850-4000.ape", "v3950.ape", "v3990.ape" };

} // namespace

TEST(MonkeysAudioProperties, agreeWithWhatTheFixturesWereMadeWith)
{
  // A real file from jmac, and hand-made headers (make_headers.py gives the
  // arithmetic); ffprobe reads the same lengths (0.3, 3.366349, 13.397370,
  // 9.228500 and 1.164500 s) and rates.  It gives 16 bits for the two 8-bit
  // files of the old layout, whose bits are read here from the WAV header
  // the encoder kept.
  struct Case
  {
    const char *name;
    int version, length, rate, channels, bits;
    unsigned int frames;
  } cases[] = {
    { "jmac.ape", 3990, 300, 8000, 1, 16, 2400 },
    { "v3990.ape", 3990, 3366, 44100, 2, 16, 148456 },
    { "tagged.ape", 3990, 3366, 44100, 2, 16, 148456 },
    { "v3950.ape", 3950, 13397, 22050, 1, 16, 295412 },
    { "id3v2.ape", 3950, 13397, 22050, 1, 16, 295412 },
    { "v3850-4000.ape", 3850, 9229, 8000, 1, 8, 73828 },
    { "v3850-3000.ape", 3850, 1165, 8000, 1, 8, 9316 },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = fixture(c.name);
    ByteVectorStream stream(bytes(data));
    APE::File f(&stream);
    ASSERT_TRUE(f.isValid());
    const APE::Properties *p = f.audioProperties();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(c.version, p->version());
    EXPECT_EQ(c.length, p->lengthInMilliseconds());
    EXPECT_EQ(c.rate, p->sampleRate());
    EXPECT_EQ(c.channels, p->channels());
    EXPECT_EQ(c.bits, p->bitsPerSample());
    EXPECT_EQ(c.frames, p->sampleFrames());
    const MpegTest::Layout l = layoutOf(data);
    // Bytes * 8 / milliseconds is kbit/s, and adding 0.5 rounds it. Only the audio between the
    // tags counts, so a large tag does not raise the bitrate.
    EXPECT_EQ(static_cast<int>((l.audioEnd - l.audioBegin) * 8.0 / c.length + 0.5), p->bitrate());
  }
}

TEST(MonkeysAudioProperties, headersFarOrAbsurdStayBounded)
{
  const std::string v3990 = fixture("v3990.ape");
  std::string absurd = v3990;
  // The descriptor takes 52 bytes and the frame count lies 12 bytes into the header behind it.
  // With this value the number of samples no longer fits 32 bits, and the largest unsigned value
  // is expected instead of a wrapped one.
  absurd.replace(52 + 12, 4, TestUtil::le32(0xffffffffu)); // total frames
  std::string bigDescriptor = v3990;
  // The descriptor's size tells where the header starts. This one points far past the end, so
  // nothing can be read and the properties stay 0.
  bigDescriptor.replace(8, 4, TestUtil::le32(0x7fffffffu));
  struct Case
  {
    const char *what;
    std::string bytes;
    int rate;
    unsigned int frames;
  } cases[] = {
    { "junk in front", std::string(300, 'j') + v3990, 44100, 148456 },
    { "absurd frame count", absurd, 44100, 0xffffffffu },
    { "absurd descriptor size", bigDescriptor, 0, 0 },
    { "cut in the header", v3990.substr(0, 60), 0, 0 },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream stream(bytes(c.bytes));
    APE::File f(&stream);
    ASSERT_NE(nullptr, f.audioProperties());
    EXPECT_EQ(c.rate, f.audioProperties()->sampleRate());
    EXPECT_EQ(c.frames, f.audioProperties()->sampleFrames());
  }
}

TEST(MonkeysAudioFile, readsTheTagsAndSkipsALeadingID3v2Tag)
{
  {
    ByteVectorStream stream(bytes(fixture("tagged.ape")));
    APE::File f(&stream);
    EXPECT_TRUE(f.hasAPETag());
    EXPECT_TRUE(f.hasID3v1Tag());
    // Both tags have a title, and the APE one wins over "Monkey v1".
    EXPECT_EQ(String("Monkey"), f.tag()->title());
    EXPECT_EQ(String("Mutagen"), f.tag()->artist());
    EXPECT_EQ(String("Monkey v1"), f.ID3v1Tag()->title());
  }
  {
    ByteVectorStream stream(bytes(fixture("jmac.ape")));
    APE::File f(&stream);
    EXPECT_TRUE(f.hasAPETag());
    EXPECT_FALSE(f.hasID3v1Tag());
    EXPECT_EQ(String("Java"), f.tag()->title());
    EXPECT_EQ(String("jmac"), f.tag()->artist());
  }
  {
    ByteVectorStream stream(bytes(fixture("id3v2.ape")));
    APE::File f(&stream);
    EXPECT_TRUE(f.hasID3v2Tag());
    // The check has to look behind the leading tag, on a stream that f has already read from.
    EXPECT_TRUE(APE::File::isSupported(&stream));
    // The ID3v2 tag is noticed but feeds nothing into tag().
    EXPECT_TRUE(f.tag()->title().isEmpty());
  }
}

TEST(MonkeysAudioFile, saveKeepsEveryAudioByte)
{
  for(const char *name : fixtures) {
    SCOPED_TRACE(name);
    const std::string original = fixture(name);
    ByteVectorStream stream(bytes(original));
    APE::File f(&stream);
    f.tag()->setTitle(String("Saved \u4e2d", String::UTF8));
    ASSERT_TRUE(f.save());
    // The tag grows by 3000 letters and shrinks again on the same object. Each save relies on the
    // tag positions left by the one before, so a stale offset would damage the audio or leave old
    // tag bytes behind.
    f.APETag()->addValue("LYRICS", String(std::string(3000, 'l')));
    ASSERT_TRUE(f.save());
    f.APETag()->removeItem("LYRICS");
    ASSERT_TRUE(f.save());
    const std::string saved = str(*stream.data());
    EXPECT_TRUE(sameBytes(audioOf(original), audioOf(saved)));

    ByteVectorStream again(bytes(saved));
    APE::File g(&again);
    EXPECT_EQ(String("Saved \u4e2d", String::UTF8), g.tag()->title());
    EXPECT_EQ(f.audioProperties()->sampleFrames(), g.audioProperties()->sampleFrames());
    // Equal bitrates show that the audio range is still found correctly in the saved file.
    EXPECT_EQ(f.audioProperties()->bitrate(), g.audioProperties()->bitrate());
    EXPECT_EQ(f.hasID3v1Tag(), g.hasID3v1Tag());
  }
}

TEST(MonkeysAudioFile, stripEachTagKindLeavesTheOther)
{
  const std::string original = fixture("tagged.ape");
  for(int kind : { int(APE::File::ID3v1), int(APE::File::APE) }) {
    SCOPED_TRACE(kind);
    ByteVectorStream stream(bytes(original));
    APE::File f(&stream);
    // strip() is followed by save() before the bytes are examined. For the kind ID3v1 the layout
    // must then show an APE tag and no ID3v1 tag, and the reverse for APE.
    f.strip(kind);
    ASSERT_TRUE(f.save());
    const std::string saved = str(*stream.data());
    EXPECT_EQ(kind != APE::File::APE, layoutOf(saved).ape);
    EXPECT_EQ(kind != APE::File::ID3v1, layoutOf(saved).id3v1);
    EXPECT_TRUE(sameBytes(audioOf(original), audioOf(saved)));
  }
}

TEST(MonkeysAudioFile, refusedSavesWriteNothing)
{
  const std::string original = fixture("tagged.ape");
  {
    TestUtil::FailingStream stream(bytes(original));
    stream.setReadOnly(true);
    APE::File f(&stream);
    f.tag()->setTitle("x");
    EXPECT_FALSE(f.save());
    EXPECT_TRUE(sameBytes(original, str(stream.data())));
  }
  for(unsigned long budget : { 0UL, 10UL, 200UL }) {
    SCOPED_TRACE(budget);
    TestUtil::FailingStream stream(bytes(original));
    stream.failWritesAfter(budget);
    APE::File f(&stream);
    // 1000 letters need more than the largest budget of 200, so the writes run out in every round.
    // Part of the tag may have been written by then, so only the result of save() is checked.
    f.APETag()->addValue("LYRICS", String(std::string(1000, 'y')));
    EXPECT_FALSE(f.save());
  }
}

TEST(MonkeysAudioFile, otherBytesAreNotMonkeysAudioAndFileRefFindsIt)
{
  const std::string noise(3000, 'n');
  ByteVectorStream stream(bytes(noise));
  APE::File f(&stream);
  EXPECT_FALSE(f.isValid());
  EXPECT_FALSE(f.save());

  TestUtil::ScopedCopy named("monkeysaudio/tagged.ape");
  FileRef byName(named.c_str());
  ASSERT_FALSE(byName.isNull());
  EXPECT_NE(nullptr, dynamic_cast<APE::File *>(byName.file()));
  // The .bin extension says nothing about the format, and the file opens with an ID3v2 tag, so
  // FileRef has to recognise the audio behind it by content.
  TestUtil::ScopedCopy unnamed("monkeysaudio/id3v2.ape", "audio.bin");
  FileRef byContent(unnamed.c_str());
  ASSERT_FALSE(byContent.isNull());
  EXPECT_NE(nullptr, dynamic_cast<APE::File *>(byContent.file()));
  byContent.tag()->setAlbum("Through FileRef");
  ASSERT_TRUE(byContent.save());
  EXPECT_TRUE(sameBytes(audioOf(fixture("id3v2.ape")), audioOf(unnamed.contents())));
}

// The bytes behind a header that the end of the audio cuts short are a tag's
// once a save appends one; they must not complete the header.
TEST(MonkeysAudioProperties, aHeaderCutShortStaysCutAfterASave)
{
  // The newer layout is cut 8 bytes into the header behind its 52-byte descriptor, the older one
  // inside its only header.
  const struct
  {
    const char *name;
    size_t cut;
  } cases[] = { { "v3990.ape", 60 }, { "v3950.ape", 20 } };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ByteVectorStream stream(bytes(fixture(c.name).substr(0, c.cut)));
    APE::File f(&stream);
    ASSERT_EQ(0, f.audioProperties()->sampleRate());
    // The long title makes the appended tag big enough to cover the missing header bytes, so a
    // reader that ignores where the audio ends would take them for a rate and channels. It also
    // exceeds the 30 characters of an ID3v1 title, so the full text can only come from the APE
    // tag.
    f.tag()->setTitle(String(std::string(200, 't')));
    // An incomplete header does not block saving, unlike bytes that are not recognised at all.
    ASSERT_TRUE(f.save());
    ByteVectorStream again(*stream.data());
    APE::File g(&again);
    EXPECT_EQ(String(std::string(200, 't')), g.tag()->title());
    EXPECT_EQ(0, g.audioProperties()->sampleRate());
    EXPECT_EQ(0, g.audioProperties()->channels());
    EXPECT_EQ(0u, g.audioProperties()->sampleFrames());
  }
}
