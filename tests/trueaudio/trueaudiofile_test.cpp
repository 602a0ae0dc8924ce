/*
 * Runs TTA fixtures and hand-built headers through TrueAudio::File and TrueAudio::Properties and
 * checks the audio figures, the tags read and the bytes a save leaves. A typical save test loads a
 * fixture into a memory stream, edits it through one File, saves, then parses the resulting bytes
 * with a second File, so the values come from the bytes and not from the first object's memory.
 * Audio is compared apart from the tags, which may change size around it. Each stream is declared
 * ahead of the File that points to it, so it is destroyed after that File.
 */
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/picture.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/trueaudio/trueaudiofile.h"
#include "orvalo/trueaudio/trueaudioproperties.h"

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
using TestUtil::le16;
using TestUtil::le32;
using TestUtil::str;

namespace {

// Reads the file afresh on each call, so a test that changes its copy cannot disturb another.
std::string fixture(const std::string &name)
{
  return TestUtil::readFile(TestUtil::dataPath("trueaudio/" + name));
}

// The files that saveKeepsEveryAudioByte goes through; a fixture added here is covered by that
// test alone, as the properties test has its own table.
const char *const fixtures[] = { "both.tta",      "ffmpeg-ape.tta", "id3v1.tta", "id3v24.tta",
                                 "id3v2tool.tta", "mono.tta",       "s24.tta",   "stereo.tta" };

// Builds 18 bytes: 3 of identifier, 1 of version, three 16-bit fields and two 32-bit ones. The
// version is a character, '1' and not 1, since it completes the "TTA1" text.
std::string header(char version, unsigned int channels, unsigned int bits, unsigned int rate,
                   unsigned int frames)
{
  return std::string("TTA") + version + le16(1) + le16(channels) + le16(bits) + le32(rate) +
         le32(frames);
}

} // namespace

TEST(TrueAudioProperties, agreeWithWhatTheFixturesWereMadeWith)
{
  // Rate, channels, bits and length as ffprobe and mutagen report them;
  // the bitrate is over the audio between the tags (ffprobe's of the
  // untagged files: 47600, 65880 and 122200 bit/s).  ffmpeg's own APE tag
  // is no TrueAudio tag: it counts as audio.
  struct Case
  {
    const char *name;
    // Bitrate is in kbit/s and rate in Hz. The frames count samples per channel, so 2205 frames at
    // 11025 Hz last 200 ms whether the file is mono or stereo.
    int bitrate, rate, channels, bits;
    unsigned int frames;
  } cases[] = {
    { "mono.tta", 48, 8000, 1, 16, 1600 },       { "id3v1.tta", 48, 8000, 1, 16, 1600 },
    { "id3v24.tta", 48, 8000, 1, 16, 1600 },     { "stereo.tta", 66, 11025, 2, 16, 2205 },
    { "id3v2tool.tta", 66, 11025, 2, 16, 2205 }, { "both.tta", 66, 11025, 2, 16, 2205 },
    { "s24.tta", 122, 8000, 1, 24, 1600 },       { "ffmpeg-ape.tta", 51, 8000, 1, 16, 1600 },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ByteVectorStream stream(bytes(fixture(c.name)));
    TrueAudio::File f(&stream);
    ASSERT_TRUE(f.isValid());
    const TrueAudio::Properties *p = f.audioProperties();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(200, p->lengthInMilliseconds());
    // 200 ms holds no whole second, so length() gives 0 while the millisecond value stays exact.
    EXPECT_EQ(0, p->length());
    EXPECT_EQ(c.bitrate, p->bitrate());
    EXPECT_EQ(c.rate, p->sampleRate());
    EXPECT_EQ(c.channels, p->channels());
    EXPECT_EQ(c.bits, p->bitsPerSample());
    EXPECT_EQ(c.frames, p->sampleFrames());
    EXPECT_EQ(1, p->ttaVersion());
  }
}

TEST(TrueAudioProperties, followTheHeaderRules)
{
  // The version 1 row gives 441000 / 44100 = 10 s, and 1411200 bytes * 8 / 10000 ms = 1128.96,
  // rounded to 1129 kbit/s. With 1000 bytes the same length gives 0.8, rounded to 1. A rate or
  // sample count of 0 must yield zeros and no division by zero. Version 2 is reported, but its
  // other fields stay 0.
  struct Case
  {
    const char *what;
    // The short row keeps 17 of the 18 header bytes: the version is still known, the rest is not
    // read. "TTB1" is padded to the full 18 bytes, so that its identifier and not its size is what
    // rules it out.
    std::string data;
    // Passed in by hand, because Properties takes the audio size from its caller: the data here is
    // just a header, with no audio behind it.
    long streamLength;
    int length, bitrate, rate, channels, version;
  } cases[] = {
    { "version 1", header('1', 2, 16, 44100, 441000), 1411200, 10000, 1129, 44100, 2, 1 },
    { "version 2", header('2', 2, 16, 44100, 441000), 1411200, 0, 0, 0, 0, 2 },
    { "no channels", header('1', 0, 16, 44100, 441000), 1000, 10000, 1, 44100, 0, 1 },
    { "rate 0", header('1', 2, 16, 0, 441000), 1000, 0, 0, 0, 2, 1 },
    { "no samples", header('1', 2, 16, 44100, 0), 1000, 0, 0, 44100, 2, 1 },
    { "cut short", header('1', 2, 16, 44100, 441000).substr(0, 17), 1000, 0, 0, 0, 0, 1 },
    { "only the identifier", "TTA", 1000, 0, 0, 0, 0, 0 },
    { "not TTA", "TTB1" + std::string(14, '\x01'), 1000, 0, 0, 0, 0, 0 },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const TrueAudio::Properties p(bytes(c.data), c.streamLength);
    EXPECT_EQ(c.length, p.lengthInMilliseconds());
    EXPECT_EQ(c.bitrate, p.bitrate());
    EXPECT_EQ(c.rate, p.sampleRate());
    EXPECT_EQ(c.channels, p.channels());
    EXPECT_EQ(c.version, p.ttaVersion());
  }
}

TEST(TrueAudioFile, readsTheTagsOfRealTaggers)
{
  {
    ByteVectorStream stream(bytes(fixture("id3v24.tta")));
    TrueAudio::File f(&stream);
    EXPECT_TRUE(f.hasID3v2Tag());
    EXPECT_FALSE(f.hasID3v1Tag());
    EXPECT_EQ(4u, f.ID3v2Tag()->header()->majorVersion());
    EXPECT_EQ(String("V24 title"), f.tag()->title());
    EXPECT_EQ(String("V24 album"), f.tag()->album());
    EXPECT_EQ(7u, f.tag()->track());
    const PictureList pictures = f.pictures();
    // An ASSERT, since front() on an empty list would be invalid.
    ASSERT_EQ(1u, pictures.size());
    EXPECT_EQ(Picture::FrontCover, pictures.front().type());
    EXPECT_EQ(TestUtil::readFile(TestUtil::dataPath("pictures/cover.jpg")),
              str(pictures.front().data()));
  }
  // These two files carry both kinds of tag, with an ID3v2 tag of major version 3 where the file
  // above has version 4.
  for(const char *name : { "id3v2tool.tta", "both.tta" }) {
    SCOPED_TRACE(name);
    ByteVectorStream stream(bytes(fixture(name)));
    TrueAudio::File f(&stream);
    EXPECT_TRUE(f.hasID3v2Tag());
    EXPECT_TRUE(f.hasID3v1Tag());
    EXPECT_EQ(3u, f.ID3v2Tag()->header()->majorVersion());
    EXPECT_EQ(f.ID3v2Tag()->title(), f.ID3v1Tag()->title());
    // Guards the comparison above, which two empty titles would pass as well.
    EXPECT_FALSE(f.tag()->title().isEmpty());
  }
  {
    ByteVectorStream stream(bytes(fixture("id3v1.tta")));
    TrueAudio::File f(&stream);
    EXPECT_FALSE(f.hasID3v2Tag());
    EXPECT_TRUE(f.hasID3v1Tag());
    // With no ID3v2 tag in the file, tag() has to take its values from the ID3v1 block.
    EXPECT_EQ(String("Only v1"), f.tag()->title());
    EXPECT_EQ(1999u, f.tag()->year());
  }
}

TEST(TrueAudioFile, saveKeepsEveryAudioByte)
{
  for(const char *name : fixtures) {
    SCOPED_TRACE(name);
    const std::string original = fixture(name);
    ByteVectorStream stream(bytes(original));
    TrueAudio::File f(&stream);
    // The title has a non-ASCII letter, so its encoding is tested on the way out and back in;
    // String::UTF8 tells String how to read the literal's bytes.
    f.tag()->setTitle(String("Saved \u00e9", String::UTF8));
    f.tag()->setArtist("Artist");
    ASSERT_TRUE(f.save());
    const std::string saved = str(*stream.data());
    EXPECT_TRUE(sameBytes(audioOf(original), audioOf(saved)));
    // Holds for the fixtures that came without an ID3v2 tag too, such as mono.tta and id3v1.tta:
    // the edit makes one.
    EXPECT_TRUE(layoutOf(saved).id3v2);

    ByteVectorStream again(bytes(saved));
    TrueAudio::File g(&again);
    EXPECT_EQ(String("Saved \u00e9", String::UTF8), g.tag()->title());
    // A save writes version 4 whatever was read: both.tta and id3v2tool.tta come in with version
    // 3.
    EXPECT_EQ(4u, g.ID3v2Tag()->header()->majorVersion());
    EXPECT_EQ(f.audioProperties()->sampleFrames(), g.audioProperties()->sampleFrames());
    // The bitrate covers the audio between the tags, so it must not move when a tag changes size.
    EXPECT_EQ(f.audioProperties()->bitrate(), g.audioProperties()->bitrate());
    // A save neither adds an ID3v1 tag nor drops one; where there is one, the edit has to reach it
    // as well.
    EXPECT_EQ(f.hasID3v1Tag(), g.hasID3v1Tag());
    if(g.hasID3v1Tag()) {
      EXPECT_EQ(String("Artist"), g.ID3v1Tag()->artist());
    }
  }
}

TEST(TrueAudioFile, tagsGrowShrinkAndSaveTwiceThroughOneObject)
{
  const std::string original = fixture("both.tta");
  ByteVectorStream stream(bytes(original));
  TrueAudio::File f(&stream);
  // Far more than an ID3v1 block of fixed size can hold, so the growth checked below must come
  // from the ID3v2 tag.
  f.tag()->setComment(String(std::string(5000, 'c')));
  ASSERT_TRUE(f.save());
  const size_t grown = stream.data()->size();
  EXPECT_GT(grown, original.size() + 5000);
  f.tag()->setComment("short");
  ASSERT_TRUE(f.save());
  // Saves again with no edit between. The object must have updated its idea of where the tags and
  // the audio lie after the save before, or this one would write over the wrong range.
  ASSERT_TRUE(f.save());
  const std::string saved = str(*stream.data());
  EXPECT_TRUE(sameBytes(audioOf(original), audioOf(saved)));
  const MpegTest::Layout l = layoutOf(saved);
  EXPECT_TRUE(l.id3v2 && l.id3v1);
  ByteVectorStream again(bytes(saved));
  TrueAudio::File g(&again);
  EXPECT_EQ(String("short"), g.tag()->comment());
  EXPECT_EQ(String("short"), g.ID3v1Tag()->comment());
}

TEST(TrueAudioFile, stripEachTagKindLeavesTheOther)
{
  const std::string original = fixture("both.tta");
  const std::string audio = audioOf(original);
  {
    ByteVectorStream stream(bytes(original));
    TrueAudio::File f(&stream);
    // strip() is followed by save() in each block here, and the bytes are looked at after the
    // save.
    f.strip(TrueAudio::File::ID3v1);
    ASSERT_TRUE(f.save());
    const std::string saved = str(*stream.data());
    EXPECT_TRUE(layoutOf(saved).id3v2);
    EXPECT_FALSE(layoutOf(saved).id3v1);
    EXPECT_TRUE(sameBytes(audio, audioOf(saved)));
    ByteVectorStream again(bytes(saved));
    // The temporary File lives until the end of the full expression, so its tag is still there
    // when the title is read.
    EXPECT_EQ(String("Both tags"), TrueAudio::File(&again).tag()->title());
  }
  {
    ByteVectorStream stream(bytes(original));
    TrueAudio::File f(&stream);
    f.strip(TrueAudio::File::ID3v2);
    // While an ID3v1 tag remains, stripping leaves no ID3v2 object, so callers must check for null
    // here. After strip() of both kinds, below, there is an empty one.
    EXPECT_EQ(nullptr, f.ID3v2Tag());
    ASSERT_TRUE(f.save());
    const std::string saved = str(*stream.data());
    // The last 128 bytes of the original are its ID3v1 block; the result is the audio and that
    // block, with nothing between.
    EXPECT_TRUE(sameBytes(audio + original.substr(original.size() - 128), saved));
    EXPECT_FALSE(f.hasID3v2Tag());
  }
  {
    ByteVectorStream stream(bytes(original));
    TrueAudio::File f(&stream);
    f.strip();
    EXPECT_NE(nullptr, f.ID3v2Tag());
    ASSERT_TRUE(f.save());
    // The empty ID3v2 tag that exists in memory after strip() must not reach the file.
    EXPECT_TRUE(sameBytes(audio, str(*stream.data())));
  }
}

TEST(TrueAudioFile, aNewID3v2TagGoesToTheStartBesideAnID3v1TagAlone)
{
  const std::string original = fixture("id3v1.tta");
  ByteVectorStream stream(bytes(original));
  TrueAudio::File f(&stream);
  ASSERT_NE(nullptr, f.ID3v2Tag());
  EXPECT_TRUE(f.ID3v2Tag()->isEmpty());
  // Nothing to write into ID3v2 yet: a save leaves the file as it was.
  ASSERT_TRUE(f.save());
  EXPECT_EQ(original, str(*stream.data()));

  // The ID3v1 block holds Latin-1 only; the ID3v2 tag takes the edit whole.
  const String title("T\u00eftle \u4e2d", String::UTF8);
  // U+4E2D lies outside Latin-1, so the title can come back whole only from the ID3v2 tag.
  f.tag()->setTitle(title);
  ASSERT_TRUE(f.save());
  const std::string saved = str(*stream.data());
  ASSERT_EQ("ID3", saved.substr(0, 3));
  EXPECT_TRUE(sameBytes(audioOf(original), audioOf(saved)));
  ByteVectorStream again(bytes(saved));
  TrueAudio::File g(&again);
  EXPECT_EQ(title, g.tag()->title());
  EXPECT_TRUE(g.hasID3v1Tag());
  // The artist was not edited, yet it must still be readable through tag() now that an ID3v2 tag
  // stands in front.
  EXPECT_EQ(String("V1 artist"), g.tag()->artist());
}

TEST(TrueAudioFile, propertyMapAndPicturesGoToTheID3v2Tag)
{
  const std::string original = fixture("id3v2tool.tta");
  ByteVectorStream stream(bytes(original));
  TrueAudio::File f(&stream);
  PropertyMap map;
  map["TITLE"] = StringList("Mapped");
  // ID3v1 has no composer field, so this value can survive the save only in the ID3v2 tag.
  map["COMPOSER"] = StringList("Someone");
  EXPECT_TRUE(f.setProperties(map).isEmpty());
  EXPECT_EQ(String("Mapped"), f.ID3v1Tag()->title());
  Picture picture;
  picture.setType(Picture::BackCover);
  picture.setMimeType("image/png");
  picture.setData(bytes(TestUtil::readFile(TestUtil::dataPath("pictures/cover.png"))));
  EXPECT_TRUE(f.setPictures(PictureList({ picture })).isEmpty());
  ASSERT_TRUE(f.save());

  ByteVectorStream again(*stream.data());
  TrueAudio::File g(&again);
  EXPECT_EQ(StringList("Someone"), g.properties()["COMPOSER"]);
  ASSERT_EQ(1u, g.pictures().size());
  EXPECT_EQ(picture.data(), g.pictures().front().data());
  EXPECT_TRUE(sameBytes(audioOf(original), audioOf(str(*again.data()))));
}

TEST(TrueAudioFile, anID3v2SizePastTheAudioEndsAtTheHeader)
{
  std::string damaged = fixture("both.tta");
  const size_t audioBegin = layoutOf(damaged).audioBegin;
  ASSERT_EQ("TTA1", damaged.substr(audioBegin, 4));
  // Cut out by offset before the damage, while the layout can still be trusted to the tag's size;
  // the 128 bytes left off the end are the ID3v1 block.
  const std::string audio = damaged.substr(audioBegin, damaged.size() - 128 - audioBegin);
  // Bytes 6 to 9 of an ID3v2 header hold the tag size, 7 bits to a byte; 0x0fffffff is the largest
  // value that fits in those 28 bits and reaches far past the end of this file.
  damaged.replace(6, 4, TestUtil::synchSafe(0x0fffffff));
  ByteVectorStream stream(bytes(damaged));
  TrueAudio::File f(&stream);
  EXPECT_TRUE(f.hasID3v2Tag());
  // The frame count is right only if the search for the audio stopped at the TTA header and did
  // not follow the size.
  EXPECT_EQ(2205u, f.audioProperties()->sampleFrames());
  f.tag()->setTitle("Mended");
  ASSERT_TRUE(f.save());
  const std::string saved = str(*stream.data());
  EXPECT_TRUE(sameBytes(audio, audioOf(saved)));
  ByteVectorStream again(bytes(saved));
  EXPECT_EQ(String("Mended"), TrueAudio::File(&again).tag()->title());
}

TEST(TrueAudioFile, refusedSavesWriteNothing)
{
  const std::string original = fixture("both.tta");
  {
    TestUtil::FailingStream stream(bytes(original));
    stream.setReadOnly(true);
    TrueAudio::File f(&stream);
    f.tag()->setTitle("x");
    EXPECT_FALSE(f.save());
    EXPECT_EQ(original, str(stream.data()));
  }
  // The budgets make writing fail at once, after a few bytes, or further in; save() must report
  // each as a failure.
  for(unsigned long budget : { 0UL, 10UL, 200UL }) {
    SCOPED_TRACE(budget);
    TestUtil::FailingStream stream(bytes(original));
    stream.failWritesAfter(budget);
    TrueAudio::File f(&stream);
    f.tag()->setComment(String(std::string(1000, 'y')));
    EXPECT_FALSE(f.save());
  }
}

TEST(TrueAudioFile, otherBytesAreNotATrueAudioFile)
{
  const std::string noise(3000, 'n');
  ByteVectorStream stream(bytes(noise));
  TrueAudio::File f(&stream);
  EXPECT_FALSE(f.isValid());
  EXPECT_FALSE(f.save());
  EXPECT_EQ(noise, str(*stream.data()));
  EXPECT_FALSE(TrueAudio::File::isSupported(&stream));

  // One file begins with the TTA header, the other with an ID3v2 tag that has to be passed over to
  // find it.
  for(const char *name : { "mono.tta", "id3v24.tta" }) {
    ByteVectorStream real(bytes(fixture(name)));
    EXPECT_TRUE(TrueAudio::File::isSupported(&real)) << name;
  }
}

TEST(TrueAudioFile, fileRefOpensByExtensionAndByContent)
{
  TestUtil::ScopedCopy named("trueaudio/id3v2tool.tta");
  FileRef byName(named.c_str());
  ASSERT_FALSE(byName.isNull());
  // The cast tests the type that FileRef picked at run time; a File of another format would give
  // null.
  EXPECT_NE(nullptr, dynamic_cast<TrueAudio::File *>(byName.file()));
  EXPECT_EQ(String("Tool title"), byName.tag()->title());

  // The copy gets an extension that says nothing about the format, so FileRef has to look at the
  // content, behind an ID3v2 tag.
  TestUtil::ScopedCopy unnamed("trueaudio/id3v24.tta", "audio.bin");
  FileRef byContent(unnamed.c_str());
  ASSERT_FALSE(byContent.isNull());
  EXPECT_NE(nullptr, dynamic_cast<TrueAudio::File *>(byContent.file()));
  byContent.tag()->setAlbum("Through FileRef");
  ASSERT_TRUE(byContent.save());
  EXPECT_TRUE(sameBytes(audioOf(fixture("id3v24.tta")), audioOf(unnamed.contents())));
}
