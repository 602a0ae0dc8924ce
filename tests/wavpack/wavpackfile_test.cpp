/*
 * Runs WavPack fixtures and blocks built in memory through WavPack::File and checks the audio
 * figures, the APE and ID3v1 tags read, and the bytes a save leaves. The helpers flags(), block()
 * and subBlock() nest to make streams for cases that the fixtures do not cover. Save tests edit
 * through one File and parse the outcome with a second, comparing the audio apart from the tags.
 * In these files the blocks come first and the tags last, so the blocks must stay at the same
 * place, byte for byte. Each stream is declared ahead of the File that points to it, so it
 * outlives that File.
 */
#include "orvalo/ape/apeitem.h"
#include "orvalo/ape/apetag.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/picture.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/wavpack/wavpackfile.h"
#include "orvalo/wavpack/wavpackproperties.h"

#include <gtest/gtest.h>

#include "mpeg/mpegtestutil.h"
#include "support/bytes.h"
#include "support/failingstream.h"
#include "support/movecountingstream.h"
#include "support/testutil.h"

#include <string>

using namespace Orvalo;
using MpegTest::audioOf;
using MpegTest::layoutOf;
using MpegTest::sameBytes;
using TestUtil::bytes;
using TestUtil::le;
using TestUtil::le16;
using TestUtil::le32;
using TestUtil::str;

namespace {

// Reads the file afresh on each call, so a test that changes its copy cannot disturb another.
std::string fixture(const std::string &name)
{
  return TestUtil::readFile(TestUtil::dataPath("wavpack/" + name));
}

// The files that saveKeepsEveryBlockByte goes through; between them they cover lossless, hybrid,
// DSD and multichannel audio, and an unknown total.
const char *const fixtures[] = { "custom.wv", "dsd.wv", "hybrid.wv",   "lossless.wv",
                                 "mono.wv",   "s24.wv", "surround.wv", "unknown.wv" };

// Flags of a block: bytes per sample - 1, mono, hybrid, initial and final,
// shift, rate index, DSD.
unsigned int flags(unsigned int bytesPerSample, bool mono, unsigned int rateIndex,
                   bool initial = true, bool final = true, unsigned int shift = 0,
                   bool hybrid = false, bool dsd = false)
{
  // For example, flags(2, false, 9) is 1 | 0x800 | 0x1000 | 9 << 23 = 0x04801801: 16-bit stereo in
  // a block that is both first and last of its group. The values are not masked, so a shift or an
  // index too large for its field would spill into the bits above.
  return (bytesPerSample - 1) | (mono ? 4u : 0u) | (hybrid ? 8u : 0u) | (initial ? 0x800u : 0u) |
         (final ? 0x1000u : 0u) | (shift << 13) | (rateIndex << 23) | (dsd ? 0x80000000u : 0u);
}

// A block of \a samples at \a index with \a metadata behind its header.
std::string block(unsigned int f, unsigned int total, unsigned int index, unsigned int samples,
                  const std::string &metadata = std::string(), unsigned int version = 0x410)
{
  // The header takes 32 bytes, but the size field leaves out the first 8, the "wvpk" and the size
  // itself; hence 24 plus the metadata. The total stands at offset 12, and the flags at offset 24.
  return "wvpk" + le32(static_cast<unsigned int>(24 + metadata.size())) + le16(version) + le16(0) +
         le32(total) + le32(index) + le32(samples) + le32(f) + le32(0) + metadata;
}

// A metadata sub-block: id, length in words, data.
std::string subBlock(unsigned int id, const std::string &data)
{
  // The length counts 16-bit words, so odd data gets a zero byte and bit 0x40 in the id to say
  // that the last byte is padding. The three bytes of 7000 under id 0x27 become 67 02 58 1b 00 00.
  // The length has one byte, so the data must not exceed 510 bytes.
  std::string padded = data;
  if(padded.size() % 2) {
    padded += '\0';
    id |= 0x40;
  }
  return std::string(1, static_cast<char>(id)) +
         std::string(1, static_cast<char>(padded.size() / 2)) + padded;
}

} // namespace

TEST(WavPackProperties, agreeWithWhatTheFixturesWereMadeWith)
{
  // Length and rate as ffprobe reports them; the bitrate is over the blocks
  // alone (ffprobe's counts the tags too).  DSD: the rate is that of bytes,
  // 2822400 / 8, as ffprobe and mutagen give it.  The 5.1 file keeps its
  // channels in four blocks, where mutagen reads only the first.
  struct Case
  {
    const char *name;
    // Length is in milliseconds, bitrate in kbit/s and rate in Hz. The frames count samples per
    // channel: 800 at 8000 Hz last 100 ms for all six channels of surround.wv.
    int length, bitrate, rate, channels, bits;
    bool lossless;
    unsigned int frames;
  } cases[] = {
    { "lossless.wv", 200, 474, 44100, 2, 16, true, 8820 },
    { "hybrid.wv", 200, 211, 44100, 2, 16, false, 8820 },
    { "s24.wv", 200, 503, 16000, 2, 24, true, 3200 },
    { "mono.wv", 200, 70, 8000, 1, 16, true, 1600 },
    { "surround.wv", 100, 519, 8000, 6, 16, true, 800 },
    { "custom.wv", 200, 61, 7000, 1, 16, true, 1400 },
    { "dsd.wv", 100, 13, 352800, 1, 8, true, 35280 },
    { "unknown.wv", 200, 83, 8000, 2, 16, true, 1600 },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = fixture(c.name);
    ByteVectorStream stream(bytes(data));
    WavPack::File f(&stream);
    ASSERT_TRUE(f.isValid());
    const WavPack::Properties *p = f.audioProperties();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(c.length, p->lengthInMilliseconds());
    // None of the fixtures lasts a full second, so the length in whole seconds is 0.
    EXPECT_EQ(0, p->lengthInSeconds());
    EXPECT_EQ(c.bitrate, p->bitrate());
    EXPECT_EQ(c.rate, p->sampleRate());
    EXPECT_EQ(c.channels, p->channels());
    EXPECT_EQ(c.bits, p->bitsPerSample());
    EXPECT_EQ(c.lossless, p->isLossless());
    EXPECT_EQ(c.frames, p->sampleFrames());
    EXPECT_EQ(0x410, p->version());
    // The blocks start at offset 0, so the offset where the audio ends is also their size in
    // bytes.
    const auto blocks = static_cast<long long>(layoutOf(data).audioEnd);
    // Bits per millisecond are kbit/s, and adding 0.5 rounds to the nearest. This works the rate
    // out from the layout, apart from the table: 474 kbit/s over 200 ms is about 11850 bytes of
    // blocks.
    EXPECT_EQ(static_cast<int>(blocks * 8.0 / c.length + 0.5), p->bitrate());
  }
}

TEST(WavPackProperties, followTheBlockRules)
{
  // Each row is a stream and what File must make of it. Rows with a cut header, a block size of 8
  // (below the 24 bytes of header it has to cover) or version 0x401 give no audio figures, though
  // 0x401 is still reported as the version. An empty block with a total of 0 at the front is
  // passed over, and the block behind it supplies the figures.
  struct Case
  {
    // Shown by SCOPED_TRACE, as a failed check in the shared loop would not tell which row it came
    // from.
    const char *what;
    // The name hides the helper TestUtil::bytes inside the struct alone; the loop below still
    // calls the helper.
    std::string bytes;
    // Index 15 means that the rate is in sub-block 0x27, and without a readable one the rate and
    // length are 0. That sub-block may have three or four bytes. With DSD the rate from the table
    // is shifted left: 44100 << 6 = 2822400, while a shift of 0x20 is ignored and leaves 44100.
    // Bits are the stored bytes less the shift, 16 - 4 = 12, and the channels add up from the
    // initial block to the final one, 2 + 2 + 2 = 6.
    int length, rate, channels, bits, version;
    // Comes from the total in the header and not from the blocks present: the first row states
    // 441000 samples but holds one block of 4410. It stays known when the rate is missing. A rate
    // of 16778216 Hz, from the row that uses the fourth byte, puts 1000 samples below 1 ms, so the
    // length is 0 there.
    unsigned int frames;
  } cases[] = {
    { "stereo 44100", block(flags(2, false, 9), 441000, 0, 4410) + std::string(1000000 - 32, '\0'),
      10000, 44100, 2, 16, 0x410, 441000 },
    { "shift 4", block(flags(2, true, 9, true, true, 4), 4410, 0, 4410), 100, 44100, 1, 12, 0x410,
      4410 },
    { "three stereo blocks",
      block(flags(2, false, 1, true, false), 800, 0, 800) +
          block(flags(2, false, 1, false, false), 800, 0, 800) +
          block(flags(2, false, 1, false, true), 800, 0, 800),
      100, 8000, 6, 16, 0x410, 800 },
    { "custom rate 352800",
      block(flags(3, false, 15), 352800, 0, 1000, subBlock(0x27, le(352800, 4))), 1000, 352800, 2,
      24, 0x410, 352800 },
    { "custom rate, fourth byte kept",
      block(flags(2, false, 15), 1000, 0, 1000, subBlock(0x27, le(0x01000000 | 1000, 4))), 0,
      0x01000000 | 1000, 2, 16, 0x410, 1000 },
    { "custom rate, odd size",
      block(flags(2, false, 15), 7000, 0, 1000, subBlock(0x27, le(7000, 3))), 1000, 7000, 2, 16,
      0x410, 7000 },
    { "custom rate missing", block(flags(2, false, 15), 7000, 0, 1000), 0, 0, 2, 16, 0x410, 7000 },
    { "DSD shift 6",
      block(flags(1, false, 9, true, true, 0, false, true), 2822400, 0, 1000,
            subBlock(0x0e, std::string(1, '\x06') + "xyz")),
      1000, 2822400, 2, 8, 0x410, 2822400 },
    { "DSD shift out of range",
      block(flags(1, false, 9, true, true, 0, false, true), 44100, 0, 1000,
            subBlock(0x0e, std::string(1, '\x20') + "xyz")),
      1000, 44100, 2, 8, 0x410, 44100 },
    { "version 0x401", block(flags(2, false, 9), 4410, 0, 4410, "", 0x401), 0, 0, 0, 0, 0x401, 0 },
    { "metadata-only block first",
      block(0, 0, 0, 0, std::string(100, '\0')) + block(flags(2, false, 9), 4410, 0, 4410), 100,
      44100, 2, 16, 0x410, 4410 },
    { "block too small", "wvpk" + le32(8) + std::string(24, '\0'), 0, 0, 0, 0, 0, 0 },
    { "metadata past the end", block(flags(2, false, 15), 7000, 0, 1000, "\xa7\xff\xff\xff"), 0, 0,
      2, 16, 0x410, 7000 },
    { "header cut short", block(flags(2, false, 9), 4410, 0, 4410).substr(0, 31), 0, 0, 0, 0, 0,
      0 },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream stream(bytes(c.bytes));
    WavPack::File f(&stream);
    // Not preceded by a check of isValid(): the properties object must exist even for the rows
    // whose block cannot be used, with zeros in it.
    const WavPack::Properties *p = f.audioProperties();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(c.length, p->lengthInMilliseconds());
    EXPECT_EQ(c.rate, p->sampleRate());
    EXPECT_EQ(c.channels, p->channels());
    EXPECT_EQ(c.bits, p->bitsPerSample());
    EXPECT_EQ(c.version, p->version());
    EXPECT_EQ(c.frames, p->sampleFrames());
  }
  // The first row is a 32-byte block filled up with zeros to 1000000 bytes. Over 10000 ms this
  // gives 1000000 * 8 / 10000 = 800 kbit/s, so bytes that are no block still count, as no tag
  // claims them.
  ByteVectorStream stream(bytes(cases[0].bytes));
  EXPECT_EQ(800, WavPack::File(&stream).audioProperties()->bitrate());
}

TEST(WavPackProperties, anUnknownTotalComesFromTheLastFinalBlock)
{
  // Every header of the piped fixture says 0xFFFFFFFF; its last block
  // starts at 1312 and holds 288 samples.
  const std::string data = fixture("unknown.wv");
  // Offset 12 is the total in the first block's header; the check makes sure that the fixture
  // really tests the search.
  ASSERT_EQ(0xffffffffu, TestUtil::readLE32(data, 12));
  ByteVectorStream stream(bytes(data));
  WavPack::File f(&stream);
  EXPECT_EQ(1600u, f.audioProperties()->sampleFrames());

  // Blocks that do not qualify are passed over, searching backwards.
  const unsigned int unknown = 0xffffffffu;
  // Read from the end, the last block has no samples and the third is not final, so neither
  // counts. The second does: it starts at 800 and holds 400, which makes 1200. Taking the third by
  // mistake would give 1600.
  const std::string built = block(flags(2, false, 1), unknown, 0, 800) +
                            block(flags(2, false, 1), unknown, 800, 400) +
                            block(flags(2, false, 1, true, false), unknown, 1200, 400) +
                            block(flags(2, false, 1), unknown, 1600, 0);
  ByteVectorStream builtStream(bytes(built));
  EXPECT_EQ(1200u, WavPack::File(&builtStream).audioProperties()->sampleFrames());

  // The only block lacks the final flag, so the search finds nothing and the count and length must
  // be 0, not the 0xffffffff of the header.
  ByteVectorStream none(bytes(block(flags(2, false, 1, true, false), unknown, 0, 800)));
  WavPack::File noFinal(&none);
  EXPECT_EQ(0u, noFinal.audioProperties()->sampleFrames());
  EXPECT_EQ(0, noFinal.audioProperties()->lengthInMilliseconds());
}

TEST(WavPackFile, readsTheTagsOfRealTaggers)
{
  {
    ByteVectorStream stream(bytes(fixture("lossless.wv")));
    WavPack::File f(&stream);
    EXPECT_TRUE(f.hasAPETag());
    EXPECT_FALSE(f.hasID3v1Tag());
    EXPECT_EQ(String("Lossless"), f.tag()->title());
    EXPECT_EQ(String("Orvalo"), f.tag()->artist());
    EXPECT_EQ(3u, f.tag()->track());
    EXPECT_EQ(2024u, f.tag()->year());
    const PictureList pictures = f.pictures();
    ASSERT_EQ(1u, pictures.size());
    EXPECT_EQ(Picture::FrontCover, pictures.front().type());
    EXPECT_EQ(String("image/jpeg"), pictures.front().mimeType());
    EXPECT_EQ(TestUtil::readFile(TestUtil::dataPath("pictures/cover.jpg")),
              str(pictures.front().data()));
  }
  {
    ByteVectorStream stream(bytes(fixture("hybrid.wv")));
    WavPack::File f(&stream);
    EXPECT_TRUE(f.hasAPETag());
    EXPECT_EQ(String("Hybrid"), f.tag()->title());
    EXPECT_EQ(String("WavPack"), f.properties()["ARTIST"].front());
  }
  {
    // The APE tag answers first; the ID3v1 block keeps its own values.
    ByteVectorStream stream(bytes(fixture("mono.wv")));
    WavPack::File f(&stream);
    EXPECT_TRUE(f.hasAPETag());
    EXPECT_TRUE(f.hasID3v1Tag());
    // The two tags hold different titles, "Mono" and "Mono v1", which shows which of them has
    // answered.
    EXPECT_EQ(String("Mono"), f.tag()->title());
    EXPECT_EQ(String("ID3v1 artist"), f.tag()->artist());
    ASSERT_NE(nullptr, f.ID3v1Tag());
    EXPECT_EQ(String("Mono v1"), f.ID3v1Tag()->title());
  }
  {
    // No tag at all: an empty APE tag to write to, no ID3v1 tag.
    ByteVectorStream stream(bytes(fixture("custom.wv")));
    // The second argument turns off the reading of audio properties, so audioProperties() gives
    // null and must be checked before use.
    WavPack::File f(&stream, false);
    EXPECT_EQ(nullptr, f.audioProperties());
    // hasAPETag() tells whether the file holds the tag, APETag() whether there is an object to
    // edit, so the two differ for an untagged file.
    EXPECT_FALSE(f.hasAPETag());
    EXPECT_NE(nullptr, f.APETag());
    EXPECT_EQ(nullptr, f.ID3v1Tag());
  }
}

TEST(WavPackFile, saveKeepsEveryBlockByte)
{
  for(const char *name : fixtures) {
    SCOPED_TRACE(name);
    const std::string original = fixture(name);
    ByteVectorStream stream(bytes(original));
    WavPack::File f(&stream);
    f.tag()->setTitle("Saved");
    // The letter outside ASCII has to survive the save; it is read back from the APE tag itself.
    f.tag()->setArtist(String("\u00c4rtist", String::UTF8));
    ASSERT_TRUE(f.save());
    const std::string saved = str(*stream.data());
    EXPECT_TRUE(sameBytes(audioOf(original), audioOf(saved)));
    // Holds for custom.wv too, which had no tag before: the edit makes an APE tag.
    EXPECT_TRUE(layoutOf(saved).ape);

    ByteVectorStream again(bytes(saved));
    WavPack::File g(&again);
    EXPECT_EQ(String("Saved"), g.tag()->title());
    EXPECT_EQ(String("\u00c4rtist", String::UTF8), g.APETag()->artist());
    EXPECT_EQ(f.audioProperties()->sampleFrames(), g.audioProperties()->sampleFrames());
    // The bitrate covers the blocks alone, so a tag that grew must not change it.
    EXPECT_EQ(f.audioProperties()->bitrate(), g.audioProperties()->bitrate());
    // Where the file has an ID3v1 block, an edit through tag() must reach it along with the APE
    // tag.
    if(f.hasID3v1Tag()) {
      EXPECT_EQ(String("Saved"), g.ID3v1Tag()->title());
    }
  }
}

TEST(WavPackFile, tagsGrowShrinkAndSaveTwiceThroughOneObject)
{
  const std::string original = fixture("mono.wv");
  // The APE tag and the ID3v1 block are written as one, over the old ones:
  // nothing behind them has to move.
  TestUtil::MoveCountingStream stream(bytes(original));
  WavPack::File f(&stream);
  // Goes to the APE tag directly. ID3v1 has no field for lyrics, so its block keeps its size and
  // the growth is all in the APE tag.
  f.APETag()->addValue("LYRICS", String(std::string(5000, 'x')));
  ASSERT_TRUE(f.save());
  const size_t grown = stream.data()->size();
  EXPECT_GT(grown, original.size() + 5000);
  f.APETag()->removeItem("LYRICS");
  f.tag()->setTitle("Short");
  ASSERT_TRUE(f.save());
  // A second save with no edit between. It comes out right only if the save before updated the
  // tag's place and size in the object, since the tag has just shrunk by some 5000 bytes.
  ASSERT_TRUE(f.save());
  const std::string saved = str(*stream.data());
  // The file must be cut after a smaller tag is written, or the end of the old one would stay
  // behind it.
  EXPECT_LT(saved.size(), grown);
  EXPECT_TRUE(sameBytes(audioOf(original), audioOf(saved)));
  const MpegTest::Layout l = layoutOf(saved);
  EXPECT_TRUE(l.ape && l.id3v1);

  ByteVectorStream again(bytes(saved));
  WavPack::File g(&again);
  EXPECT_EQ(String("Short"), g.tag()->title());
  EXPECT_EQ(String("Short"), g.ID3v1Tag()->title());
  EXPECT_FALSE(g.APETag()->itemListMap().contains("LYRICS"));
  // Counts over all three saves, the growing one and the shrinking one included. A save that wrote
  // the two tags separately would have to shift the ID3v1 block whenever the APE tag changed size.
  EXPECT_EQ(0, stream.moved);
}

TEST(WavPackFile, stripEachTagKindLeavesTheOther)
{
  const std::string original = fixture("mono.wv");
  const std::string audio = audioOf(original);
  {
    ByteVectorStream stream(bytes(original));
    WavPack::File f(&stream);
    f.strip(WavPack::File::ID3v1);
    // Gone from the object at once; the file itself changes at the save below.
    EXPECT_EQ(nullptr, f.ID3v1Tag());
    ASSERT_TRUE(f.save());
    const std::string saved = str(*stream.data());
    const MpegTest::Layout l = layoutOf(saved);
    EXPECT_TRUE(l.ape);
    EXPECT_FALSE(l.id3v1);
    EXPECT_TRUE(sameBytes(audio, audioOf(saved)));
    ByteVectorStream again(bytes(saved));
    EXPECT_EQ(String("Mono"), WavPack::File(&again).tag()->title());
  }
  {
    ByteVectorStream stream(bytes(original));
    WavPack::File f(&stream);
    f.strip(WavPack::File::APE);
    // An ID3v1 tag remains, so no empty APE tag is made.
    EXPECT_EQ(nullptr, f.APETag());
    ASSERT_TRUE(f.save());
    const std::string saved = str(*stream.data());
    const MpegTest::Layout l = layoutOf(saved);
    EXPECT_FALSE(l.ape);
    EXPECT_TRUE(l.id3v1);
    // The blocks and the 128 bytes of an ID3v1 block are all that is left, so nothing of the APE
    // tag remains.
    EXPECT_EQ(audio.size() + 128, saved.size());
    ByteVectorStream again(bytes(saved));
    EXPECT_EQ(String("Mono v1"), WavPack::File(&again).tag()->title());
  }
  {
    ByteVectorStream stream(bytes(original));
    WavPack::File f(&stream);
    f.strip();
    // With both kinds gone there is an empty APE tag to write to, unlike in the block above, where
    // the ID3v1 tag serves. Being empty, it must add no bytes to the file.
    EXPECT_NE(nullptr, f.APETag());
    ASSERT_TRUE(f.save());
    EXPECT_EQ(audio, str(*stream.data()));
    // Asked of the same object after its save: it has to describe the file as it now is, not as it
    // was opened.
    EXPECT_FALSE(f.hasAPETag());
    EXPECT_FALSE(f.hasID3v1Tag());
  }
}

TEST(WavPackFile, propertyMapAndPicturesGoToTheAPETag)
{
  const std::string original = fixture("mono.wv");
  ByteVectorStream stream(bytes(original));
  WavPack::File f(&stream);
  PropertyMap map;
  map["TITLE"] = StringList("Mapped");
  // ID3v1 has no performer field, so this value can come back only from the APE tag. The title
  // goes to both tags, as the check on the ID3v1 title shows.
  map["PERFORMER"] = StringList("Someone");
  EXPECT_TRUE(f.setProperties(map).isEmpty());
  EXPECT_EQ(String("Mapped"), f.ID3v1Tag()->title());

  Picture picture;
  picture.setType(Picture::BackCover);
  picture.setMimeType("image/png");
  picture.setData(bytes(TestUtil::readFile(TestUtil::dataPath("pictures/cover.png"))));
  EXPECT_TRUE(f.setPictures(PictureList({ picture })).isEmpty());
  ASSERT_TRUE(f.save());

  ByteVectorStream again(*stream.data());
  WavPack::File g(&again);
  EXPECT_EQ(StringList("Someone"), g.properties()["PERFORMER"]);
  ASSERT_EQ(1u, g.pictures().size());
  // The picture type has to survive as well as the data; BackCover is used because FrontCover is
  // already covered by the test that reads tags.
  EXPECT_EQ(Picture::BackCover, g.pictures().front().type());
  EXPECT_EQ(picture.data(), g.pictures().front().data());
  EXPECT_TRUE(sameBytes(audioOf(original), audioOf(str(*again.data()))));
}

TEST(WavPackFile, refusedSavesWriteNothing)
{
  const std::string original = fixture("mono.wv");
  {
    TestUtil::FailingStream stream(bytes(original));
    stream.setReadOnly(true);
    WavPack::File f(&stream);
    f.tag()->setTitle("x");
    EXPECT_FALSE(f.save());
    EXPECT_EQ(original, str(stream.data()));
  }
  // The budgets make writing fail at once, after a few bytes, or further in; save() must report
  // each as a failure and not claim success for a tag written in part.
  for(unsigned long budget : { 0UL, 10UL, 200UL }) {
    SCOPED_TRACE(budget);
    TestUtil::FailingStream stream(bytes(original));
    stream.failWritesAfter(budget);
    WavPack::File f(&stream);
    f.APETag()->addValue("LYRICS", String(std::string(1000, 'y')));
    EXPECT_FALSE(f.save());
  }
}

TEST(WavPackFile, anAPESizeReachingOverBlocksIsNotBelieved)
{
  // A size that reaches into the blocks is not believed, and one past the
  // start of the file leaves a bare footer: either way a save must keep
  // every block.
  const std::string original = fixture("hybrid.wv");
  const std::string audio = audioOf(original);
  // hybrid.wv has no ID3v1 block, so the 32-byte APE footer is the very end of the file. The check
  // for "APETAGEX" below confirms it.
  const size_t footer = original.size() - 32;
  ASSERT_EQ("APETAGEX", original.substr(footer, 8));
  const struct
  {
    // An APE size counts back from the end of the footer, which is at footer + 32. A size equal to
    // footer therefore puts the start of the tag at offset 32, just behind the first block's
    // header, and footer - 100 puts it at 132.
    unsigned int size;
    bool believed;
  } cases[] = { { static_cast<unsigned int>(footer), false },
                { static_cast<unsigned int>(footer - 100), false },
                { 0xffffffffu, true } };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.size);
    std::string damaged = original;
    // In the footer the size follows the 8 bytes of "APETAGEX" and 4 of version, hence offset 12.
    damaged.replace(footer + 12, 4, le32(c.size));
    ByteVectorStream stream(bytes(damaged));
    WavPack::File f(&stream);
    EXPECT_EQ(c.believed, f.hasAPETag());
    f.tag()->setTitle("New");
    ASSERT_TRUE(f.save());
    const std::string saved = str(*stream.data());
    // Compares just the front of the file, as long as the blocks are. The layout is not asked
    // here, since bytes of the old tag may lie between the blocks and the new one.
    EXPECT_TRUE(sameBytes(audio, saved.substr(0, audio.size())));
    ByteVectorStream again(bytes(saved));
    EXPECT_EQ(String("New"), WavPack::File(&again).tag()->title());
  }
}

TEST(WavPackFile, aWholeTagHoldingABlockHeaderIsBelieved)
{
  // An item may hold any bytes, a WavPack block among them (a copy of the
  // file's first block here); the tag's header where its size says vouches
  // for the range, which is not searched for blocks.
  const std::string original = fixture("lossless.wv");
  const std::string audio = audioOf(original);
  ByteVectorStream stream(bytes(original));
  {
    WavPack::File f(&stream);
    // 4096 bytes from the start of the file, so the item begins with a real "wvpk" header. A
    // search for blocks in the tag would find it and take the tag for audio.
    f.APETag()->setData("Sample", bytes(original.substr(0, 4096)));
    ASSERT_TRUE(f.save());
  }
  // Parses the same stream anew, after the scope above has ended the File that wrote it.
  WavPack::File g(&stream);
  ASSERT_TRUE(g.hasAPETag());
  EXPECT_EQ(bytes(original.substr(0, 4096)), g.APETag()->itemListMap()["SAMPLE"].binaryData());
  // The list is looked up under the upper-case name, while the item keeps the key as it was given.
  EXPECT_EQ(String("Sample"), g.APETag()->itemListMap()["SAMPLE"].key());
  EXPECT_TRUE(sameBytes(audio, str(*stream.data()).substr(0, audio.size())));
}

TEST(WavPackFile, otherBytesAreNotAWavPackFile)
{
  // Holds neither a block header nor a tag. For such data save() must fail and leave the bytes
  // alone, so a wrong file is not altered by tagging it.
  const std::string noise(4000, 'n');
  ByteVectorStream stream(bytes(noise));
  WavPack::File f(&stream);
  EXPECT_FALSE(f.isValid());
  EXPECT_FALSE(f.save());
  EXPECT_EQ(noise, str(*stream.data()));
  EXPECT_FALSE(WavPack::File::isSupported(&stream));

  ByteVectorStream real(bytes(fixture("s24.wv")));
  EXPECT_TRUE(WavPack::File::isSupported(&real));
}

TEST(WavPackFile, fileRefOpensByExtensionAndByContent)
{
  TestUtil::ScopedCopy named("wavpack/s24.wv");
  FileRef byName(named.c_str());
  ASSERT_FALSE(byName.isNull());
  // The cast tests the type that FileRef picked at run time; a File of another format would give
  // null.
  EXPECT_NE(nullptr, dynamic_cast<WavPack::File *>(byName.file()));
  EXPECT_EQ(String("Twenty-four"), byName.tag()->title());
  EXPECT_EQ(String("Test"), byName.tag()->genre());

  // The same fixture under an extension that says nothing about the format, so FileRef has to
  // recognise the content.
  TestUtil::ScopedCopy unnamed("wavpack/s24.wv", "audio.bin");
  FileRef byContent(unnamed.c_str());
  ASSERT_FALSE(byContent.isNull());
  EXPECT_NE(nullptr, dynamic_cast<WavPack::File *>(byContent.file()));
  byContent.tag()->setAlbum("Through FileRef");
  ASSERT_TRUE(byContent.save());
  EXPECT_TRUE(sameBytes(audioOf(fixture("s24.wv")), audioOf(unnamed.contents())));
}

TEST(WavPackFile, anEditBesideAnID3v1TagAloneIsKeptWhole)
{
  // The ID3v1 block holds Latin-1 only; the APE tag takes the edit whole.
  const std::string original = fixture("mono.wv");
  // Leaves out the APE tag of mono.wv by joining its blocks to its last 128 bytes, the ID3v1
  // block.
  const std::string v1only = audioOf(original) + original.substr(original.size() - 128);
  ByteVectorStream stream(bytes(v1only));
  WavPack::File f(&stream);
  ASSERT_TRUE(f.hasID3v1Tag());
  EXPECT_FALSE(f.hasAPETag());
  // U+4E2D does not exist in Latin-1, so the title can come back unchanged only from an APE tag.
  const String title("T\u00eftle \u4e2d", String::UTF8);
  f.tag()->setTitle(title);
  ASSERT_TRUE(f.save());
  // The save has created the tag, and the same object must report it without being opened again.
  EXPECT_TRUE(f.hasAPETag());
  ByteVectorStream again(*stream.data());
  // The second File is made from the saved bytes, so the title has to come from the file and not
  // from memory.
  WavPack::File g(&again);
  EXPECT_EQ(title, g.tag()->title());
  EXPECT_TRUE(g.hasID3v1Tag());
  EXPECT_TRUE(sameBytes(audioOf(original), audioOf(str(*again.data()))));
}
