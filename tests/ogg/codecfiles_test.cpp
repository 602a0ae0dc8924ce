#include <gtest/gtest.h>

#include <memory>

#include "ogg/oggtestutil.h"
#include "orvalo/core/bytevectorlist.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/ogg/flac/oggflacfile.h"
#include "orvalo/ogg/oggpage.h"
#include "orvalo/ogg/opus/opusfile.h"
#include "orvalo/ogg/speex/speexfile.h"
#include "orvalo/ogg/vorbis/vorbisfile.h"
#include "support/testutil.h"

using namespace Orvalo;
using namespace OggTest;

namespace {

ByteVector fixture(const char *name)
{
  const std::string bytes = TestUtil::readFile(TestUtil::dataPath(name));
  return ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

// A stream of the given packets, one page each, the last one ending it.
ByteVector streamOf(const ByteVectorList &packets, long long lastGranule = 4000)
{
  ByteVector out;
  int sequence = 0;
  for(const ByteVector &p : packets) {
    const bool last = sequence + 1 == static_cast<int>(packets.size());
    Ogg::Page page(ByteVectorList{ p }, 0x5151, sequence, false, true, last);
    page.header()->setAbsoluteGranularPosition(last ? lastGranule : 0);
    out.append(page.render());
    ++sequence;
  }
  return out;
}

ByteVector blockHeader(int type, unsigned int length, bool last)
{
  ByteVector h = ByteVector::fromUInt(length);
  h[0] = static_cast<char>(type | (last ? 0x80 : 0));
  return h;
}

} // namespace

// Lengths and bitrates against what the fixtures were made with; the
// bitrates are the bytes behind the header pages over the length (ffprobe
// gives the whole file over the length, mutagen the nominal bitrate of the
// Vorbis header and none for Opus and Speex).
TEST(OggCodecFiles, propertiesOfTheFixtures)
{
  {
    Vorbis::File f(TestUtil::dataPath("ogg/vorbis.ogg").c_str());
    const Vorbis::Properties *p = f.audioProperties();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lengthInMilliseconds(), 1000);
    EXPECT_EQ(p->length(), 1);
    EXPECT_EQ(p->bitrate(), 5); // 612 bytes of audio in one second
    EXPECT_EQ(p->sampleRate(), 8000);
    EXPECT_EQ(p->channels(), 1);
    EXPECT_EQ(p->vorbisVersion(), 0);
    EXPECT_EQ(p->bitrateNominal(), 14000);
    EXPECT_EQ(p->bitrateMaximum(), 0);
    EXPECT_EQ(p->bitrateMinimum(), 0);
  }
  {
    Ogg::Opus::File f(TestUtil::dataPath("ogg/opus.opus").c_str());
    const Ogg::Opus::Properties *p = f.audioProperties();
    ASSERT_NE(p, nullptr);
    // 48312 at the end less the pre-skip of 312: 48000 samples at 48 kHz.
    EXPECT_EQ(p->lengthInMilliseconds(), 1000);
    EXPECT_EQ(p->bitrate(), 14);
    EXPECT_EQ(p->sampleRate(), 48000);
    EXPECT_EQ(p->inputSampleRate(), 16000);
    EXPECT_EQ(p->channels(), 1);
    EXPECT_EQ(p->opusVersion(), 1);
  }
  {
    // ffprobe reports 1.02 s: it counts the last frame whole.
    Ogg::Speex::File f(TestUtil::dataPath("ogg/speex.spx").c_str());
    const Ogg::Speex::Properties *p = f.audioProperties();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lengthInMilliseconds(), 1000);
    EXPECT_EQ(p->bitrate(), 16);
    EXPECT_EQ(p->sampleRate(), 8000);
    EXPECT_EQ(p->channels(), 1);
    EXPECT_EQ(p->speexVersion(), 1);
    EXPECT_EQ(p->bitrateNominal(), -1); // variable bitrate
  }
  {
    Ogg::FLAC::File f(TestUtil::dataPath("ogg/flac.oga").c_str());
    const FLAC::Properties *p = f.audioProperties();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lengthInMilliseconds(), 500);
    EXPECT_EQ(p->sampleRate(), 8000);
    EXPECT_EQ(p->channels(), 1);
    EXPECT_EQ(p->bitsPerSample(), 16);
    EXPECT_EQ(p->sampleFrames(), 4000u);
    // The pages behind the last metadata block (the padding).
    EXPECT_EQ(f.streamLength(), 1750);
    EXPECT_EQ(p->bitrate(), 28);
    EXPECT_TRUE(f.hasXiphComment());
  }
  {
    // The muxer wrote 2^32 + 8000 as the last granule position; mutagen and
    // ffprobe read the same 536871.912 s.  No bitrate follows from that
    // length, so the nominal one stands in.
    Vorbis::File f(TestUtil::dataPath("ogg/multiplexed.ogg").c_str());
    ASSERT_NE(f.audioProperties(), nullptr);
    EXPECT_EQ(f.audioProperties()->lengthInMilliseconds(), 536871912);
    EXPECT_EQ(f.audioProperties()->bitrate(), 14);
  }
  {
    // Chained: the first stream's length, as mutagen gives it.
    Vorbis::File f(TestUtil::dataPath("ogg/chained.ogg").c_str());
    ASSERT_NE(f.audioProperties(), nullptr);
    EXPECT_EQ(f.audioProperties()->lengthInMilliseconds(), 1000);
  }
}

TEST(OggCodecFiles, tagsOfTheFixtures)
{
  {
    Vorbis::File f(TestUtil::dataPath("ogg/vorbis.ogg").c_str());
    Ogg::XiphComment *c = f.tag();
    EXPECT_EQ(c->title(), "Vorbis Title");
    EXPECT_EQ(c->artist(), "Vorbis Artist");
    EXPECT_EQ(c->album(), "Album");
    EXPECT_EQ(c->comment(), "oggenc description");
    EXPECT_EQ(c->genre(), "Jazz");
    EXPECT_EQ(c->year(), 2011u);
    EXPECT_EQ(c->track(), 7u);
    EXPECT_TRUE(c->vendorID().startsWith("Xiph.Org libVorbis"));
  }
  {
    Vorbis::File f(TestUtil::dataPath("ogg/vorbiscomment.ogg").c_str());
    EXPECT_EQ(f.tag()->title(), "Replaced");
    EXPECT_EQ(f.tag()->fieldListMap()["ARTIST"], (StringList{ "One", "Two" }));
    EXPECT_EQ(f.tag()->comment(), "vorbiscomment comment");
  }
  {
    // mutagen wrote one METADATA_BLOCK_PICTURE and one legacy COVERART.
    Vorbis::File f(TestUtil::dataPath("ogg/vorbis-pictures.ogg").c_str());
    const FLAC::PictureList pictures = f.tag()->pictureList();
    ASSERT_EQ(pictures.size(), 2u);
    const FLAC::Picture *front = pictures.front();
    EXPECT_EQ(front->type(), FLAC::Picture::FrontCover);
    EXPECT_EQ(front->mimeType(), "image/png");
    EXPECT_EQ(front->description(), "front");
    EXPECT_EQ(front->width(), 8);
    EXPECT_EQ(front->height(), 8);
    EXPECT_EQ(front->colorDepth(), 24);
    EXPECT_TRUE(front->data().startsWith("\x89PNG"));
    EXPECT_EQ(pictures.back()->type(), FLAC::Picture::Other);
    EXPECT_EQ(pictures.back()->mimeType(), "image/");
    EXPECT_EQ(pictures.back()->data(), front->data());
  }
  {
    Ogg::Opus::File f(TestUtil::dataPath("ogg/opus.opus").c_str());
    EXPECT_EQ(f.tag()->title(), "Opus Title");
    EXPECT_EQ(f.tag()->track(), 3u);
    ASSERT_EQ(f.tag()->pictureList().size(), 1u);
    EXPECT_EQ(f.tag()->pictureList().front()->description(), "opus cover");
  }
  {
    Ogg::Speex::File f(TestUtil::dataPath("ogg/speex.spx").c_str());
    EXPECT_EQ(f.tag()->title(), "Speex Title");
    EXPECT_EQ(f.tag()->fieldListMap()["AUTHOR"], StringList{ "Speex Author" });
    EXPECT_EQ(f.tag()->year(), 2009u);
  }
}

TEST(OggCodecFiles, oggFLACRefusesWhatItCannotStore)
{
  // A comment of 2^24 bytes or more: no 24-bit length holds it.
  ByteVectorStream big(fixture("ogg/flac.oga"));
  {
    Ogg::FLAC::File f(&big);
    auto *p = new FLAC::Picture;
    p->setData(ByteVector(13 * 1024 * 1024, 'x'));
    f.tag()->addPicture(p);
    EXPECT_FALSE(f.save());
  }
  EXPECT_EQ(*big.data(), fixture("ogg/flac.oga"));

  // A stream without a VORBIS_COMMENT block: the other blocks stay.
  PlainFile source(TestUtil::dataPath("ogg/flac.oga").c_str());
  ByteVector mapping = source.packet(0);
  mapping[13] = static_cast<char>(mapping[13] | 0x80); // STREAMINFO is now the last block
  const ByteVector bare = streamOf({ mapping, source.packet(5), source.packet(6) });
  ByteVectorStream noComment(bare);
  Ogg::FLAC::File f(&noComment);
  ASSERT_TRUE(f.isValid());
  EXPECT_FALSE(f.hasXiphComment());
  ASSERT_NE(f.tag(), nullptr);
  EXPECT_TRUE(f.tag()->isEmpty());
  EXPECT_EQ(f.audioProperties()->sampleRate(), 8000);
  f.tag()->setTitle("nowhere to go");
  EXPECT_FALSE(f.save());
  EXPECT_EQ(*noComment.data(), bare);
}

TEST(OggCodecFiles, oldOggFLACCountsBlockPacketsFromOne)
{
  PlainFile source(TestUtil::dataPath("ogg/flac.oga").c_str());
  const ByteVector info = source.packet(0).mid(13); // header and STREAMINFO
  Ogg::XiphComment comment;
  comment.setTitle("old mapping");
  const ByteVector commentData = comment.render(false);
  const ByteVector bytes =
      streamOf({ ByteVector("fLaC"), info, blockHeader(4, commentData.size(), true) + commentData,
                 source.packet(5) });

  ByteVectorStream stream(bytes);
  {
    Ogg::FLAC::File f(&stream);
    ASSERT_TRUE(f.isValid());
    EXPECT_TRUE(f.hasXiphComment());
    EXPECT_EQ(f.tag()->title(), "old mapping");
    EXPECT_EQ(f.audioProperties()->sampleFrames(), 4000u);
    f.tag()->setTitle("saved");
    ASSERT_TRUE(f.save());
  }
  PlainFile saved(&stream);
  EXPECT_EQ(saved.packet(1), info);
  const ByteVector packet = saved.packet(2);
  // VORBIS_COMMENT, still the last metadata block.
  EXPECT_EQ(static_cast<unsigned char>(packet.at(0)), 0x84);
  EXPECT_EQ(packet.toUInt(1, 3, true), packet.size() - 4);
  EXPECT_EQ(Ogg::XiphComment(packet.mid(4)).title(), "saved");
  EXPECT_EQ(saved.packet(3), source.packet(5));
  Ogg::FLAC::File reread(&stream);
  ASSERT_TRUE(reread.isValid());
  EXPECT_EQ(reread.tag()->title(), "saved");
}

TEST(OggCodecFiles, speexWithoutCommentPacketDoesNotSave)
{
  PlainFile source(TestUtil::dataPath("ogg/speex.spx").c_str());
  const ByteVector bytes = streamOf({ source.packet(0) });
  ByteVectorStream stream(bytes);
  Ogg::Speex::File f(&stream);
  ASSERT_TRUE(f.isValid());
  f.tag()->setTitle("nowhere");
  EXPECT_FALSE(f.save());
  EXPECT_EQ(*stream.data(), bytes);
}

TEST(OggCodecFiles, headerlessOrShortPacketsGiveZeroProperties)
{
  EXPECT_EQ(Vorbis::Properties(ByteVector("\x01vorbis", 7), 0, 8000, 100).sampleRate(), 0);
  EXPECT_EQ(Ogg::Speex::Properties(ByteVector(63, 'S'), 0, 8000, 100).sampleRate(), 0);
  // A first page with granule position -1 gives no length.
  ByteVector id("\x01vorbis", 7);
  id.append(ByteVector(21, 0));
  id[12] = 0x40;
  id[13] = 0x1F; // 8000 Hz
  id[20] = static_cast<char>(0x00);
  id[21] = static_cast<char>(0xFA); // nominal 64000
  const Vorbis::Properties p(id, -1, 8000, 1000);
  EXPECT_EQ(p.lengthInMilliseconds(), 0);
  EXPECT_EQ(p.bitrate(), 64);
  const Ogg::Opus::Properties o(ByteVector("OpusHead\x01\x01\x38\x01", 12), 0, 480312, 1000);
  EXPECT_EQ(o.lengthInMilliseconds(), 10000);
  EXPECT_EQ(o.sampleRate(), 48000);
}
