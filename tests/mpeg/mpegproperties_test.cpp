#include "orvalo/core/bytevectorstream.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/mpeg/mpegfile.h"
#include "orvalo/mpeg/mpegproperties.h"
#include "orvalo/mpeg/xingheader.h"

#include "mpegtestutil.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Orvalo;
using TestUtil::be32;
using TestUtil::bytes;

namespace {

struct PropertiesCase
{
  const char *fixture;
  int lengthMs;
  int bitrate;
  int sampleRate;
  int channels;
  int layer;
  MPEG::Header::Version version;
  MPEG::Header::ChannelMode mode;
  unsigned int xingFrames; // 0: no valid VBR header
};

// Cross-checked against ffprobe and python3-mutagen while making the fixtures.
// - Without a VBR header the length is the bytes from the first frame to the
//   end of the last one over the bitrate: the backward search stops behind
//   the last frame whose successor agrees, which is where the final frame
//   starts, and that frame's length is added.  This is ffprobe's figure to
//   the millisecond: cbr.mp3 1044.9 ms, mpeg2-22050 1071, mpeg25-8000 1152,
//   layer2 and mpeg2-layer2 1008.  mutagen agrees for these files.
// - With a Xing/Info header the length is frames × samples per frame, as in
//   ffprobe (cbr-info 1044 ms, vbr-xing 1044.9 ms); mutagen reports the
//   gapless length (1.0 s) by taking lame's encoder delay and padding off.
// - The bitrate of a Xing/Info file is the header's byte count over that
//   length: cbr-info gives 50 (ffprobe 49.66 kbit/s) although its frames say
//   48 (mutagen), because lame's count includes the Info frame itself.
//   vbr-xing 44 (ffprobe 44.2, mutagen 41 over the gapless length),
//   ffmpeg-id3v23 25 (its frames: 24), lame-tags 42.
// - Tags never count: ape.mp3 is 1045 ms like cbr.mp3, where ffprobe takes
//   the APE tag for audio and says 1062.9 ms.
const PropertiesCase propertiesCases[] = {
  { "cbr.mp3", 1045, 64, 44100, 2, 3, MPEG::Header::Mpeg1, MPEG::Header::JointStereo, 0 },
  { "cbr-info.mp3", 1044, 50, 32000, 1, 3, MPEG::Header::Mpeg1, MPEG::Header::SingleChannel, 29 },
  { "vbr-xing.mp3", 1045, 44, 44100, 2, 3, MPEG::Header::Mpeg1, MPEG::Header::Stereo, 40 },
  { "mpeg2-22050.mp3", 1071, 32, 22050, 2, 3, MPEG::Header::Mpeg2, MPEG::Header::JointStereo, 0 },
  { "mpeg25-8000.mp3", 1152, 8, 8000, 1, 3, MPEG::Header::Mpeg2_5, MPEG::Header::SingleChannel, 0 },
  { "layer2.mp2", 1008, 64, 32000, 2, 2, MPEG::Header::Mpeg1, MPEG::Header::Stereo, 0 },
  { "mpeg2-layer2.mp2", 1008, 32, 24000, 1, 2, MPEG::Header::Mpeg2, MPEG::Header::SingleChannel,
    0 },
  { "ffmpeg-id3v23.mp3", 1080, 25, 16000, 1, 3, MPEG::Header::Mpeg2, MPEG::Header::SingleChannel,
    30 },
  { "lame-tags.mp3", 1044, 42, 32000, 2, 3, MPEG::Header::Mpeg1, MPEG::Header::Stereo, 29 },
  { "id3v23.mp3", 1045, 64, 44100, 2, 3, MPEG::Header::Mpeg1, MPEG::Header::JointStereo, 0 },
  { "id3v24.mp3", 1045, 64, 44100, 2, 3, MPEG::Header::Mpeg1, MPEG::Header::JointStereo, 0 },
  { "id3v1.mp3", 1045, 64, 44100, 2, 3, MPEG::Header::Mpeg1, MPEG::Header::JointStereo, 0 },
  { "ape.mp3", 1045, 64, 44100, 2, 3, MPEG::Header::Mpeg1, MPEG::Header::JointStereo, 0 },
  { "all-tags.mp3", 1044, 50, 32000, 1, 3, MPEG::Header::Mpeg1, MPEG::Header::SingleChannel, 29 },
};

class FixtureProperties : public ::testing::TestWithParam<PropertiesCase>
{};

TEST_P(FixtureProperties, matchTheFrameArithmetic)
{
  const PropertiesCase &c = GetParam();
  MPEG::File f(TestUtil::dataPath(std::string("mpeg/") + c.fixture).c_str());
  ASSERT_TRUE(f.isValid());
  const MPEG::Properties *p = f.audioProperties();
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(c.lengthMs, p->lengthInMilliseconds());
  EXPECT_EQ(c.lengthMs / 1000, p->lengthInSeconds());
  EXPECT_EQ(c.lengthMs / 1000, p->length());
  EXPECT_EQ(c.bitrate, p->bitrate());
  EXPECT_EQ(c.sampleRate, p->sampleRate());
  EXPECT_EQ(c.channels, p->channels());
  EXPECT_EQ(c.layer, p->layer());
  EXPECT_EQ(c.version, p->version());
  EXPECT_EQ(c.mode, p->channelMode());
  EXPECT_FALSE(p->protectionEnabled());
  if(c.xingFrames == 0) {
    EXPECT_EQ(nullptr, p->xingHeader());
  }
  else {
    ASSERT_NE(nullptr, p->xingHeader());
    EXPECT_EQ(MPEG::XingHeader::Xing, p->xingHeader()->type());
    EXPECT_EQ(c.xingFrames, p->xingHeader()->totalFrames());
  }

  // Reached through the base class, the length is the same.
  const AudioProperties *base = p;
  EXPECT_EQ(c.lengthMs, base->lengthInMilliseconds());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureProperties, ::testing::ValuesIn(propertiesCases),
                         [](const ::testing::TestParamInfo<PropertiesCase> &info) {
                           std::string name = info.param.fixture;
                           for(char &ch : name)
                             if(!isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return name;
                         });

// Layer I as encoders write it (made by make_layer1.py): frames of 4-byte
// slots, padded wherever 12 × bitrate / sample rate leaves a fraction, and
// without CRC a second header byte of 0xFF.  Frame counts, lengths and
// durations are ffprobe's (mutagen agrees); 44100 Hz mixes 68- and 72-byte
// frames.
TEST(MPEGProperties, layer1StreamsReadWithTheirFrameLengths)
{
  const struct
  {
    int sampleRate;
    int bitrate;
    MPEG::Header::Version version;
    int frames;
    int shortFrames; // frames of the unpadded length
    int frameLength; // unpadded
    int lengthMs;    // ffprobe: 252, 252.5, 248, 261 ms
  } cases[] = {
    { 32000, 64, MPEG::Header::Mpeg1, 21, 21, 96, 252 },
    { 44100, 64, MPEG::Header::Mpeg1, 29, 17, 68, 253 },
    { 48000, 64, MPEG::Header::Mpeg1, 31, 31, 64, 248 },
    { 22050, 32, MPEG::Header::Mpeg2, 15, 9, 68, 261 },
  };
  for(const auto &c : cases) {
    for(const bool crc : { false, true }) {
      const std::string name =
          "mpeg/layer1-" + std::to_string(c.sampleRate) + (crc ? "-crc" : "") + ".mp1";
      SCOPED_TRACE(name);
      const std::string data = TestUtil::readFile(TestUtil::dataPath(name));
      ByteVectorStream stream(bytes(data));
      EXPECT_TRUE(MPEG::File::isSupported(&stream));
      MPEG::File f(&stream, ID3v2::FrameFactory::instance());
      ASSERT_TRUE(f.isValid());
      const MPEG::Properties *p = f.audioProperties();
      ASSERT_NE(nullptr, p);
      EXPECT_EQ(1, p->layer());
      EXPECT_EQ(c.version, p->version());
      EXPECT_EQ(c.sampleRate, p->sampleRate());
      EXPECT_EQ(c.bitrate, p->bitrate());
      EXPECT_EQ(1, p->channels());
      EXPECT_EQ(crc, p->protectionEnabled());
      EXPECT_EQ(c.lengthMs, p->lengthInMilliseconds());

      // Frame by frame, each header's length leads to the next one, and the
      // search finds every frame but the last (which no next one confirms).
      EXPECT_EQ(0, f.firstFrameOffset());
      int frames = 0;
      int shortFrames = 0;
      long offset = 0;
      std::vector<long> starts;
      while(offset < static_cast<long>(data.size()) && frames <= c.frames) {
        const MPEG::Header h(&f, offset, false);
        ASSERT_EQ(c.sampleRate, h.sampleRate()) << "frame " << frames;
        ASSERT_EQ(h.isPadded() ? c.frameLength + 4 : c.frameLength, h.frameLength());
        if(!h.isPadded())
          ++shortFrames;
        ++frames;
        starts.push_back(offset);
        offset += h.frameLength();
      }
      EXPECT_EQ(static_cast<long>(data.size()), offset);
      for(size_t i = 1; i + 1 < starts.size(); ++i)
        EXPECT_EQ(starts[i], f.nextFrameOffset(starts[i - 1] + 1)) << "frame " << i;
      EXPECT_EQ(starts.back(), f.lastFrameOffset());
      EXPECT_EQ(c.frames, frames);
      EXPECT_EQ(c.shortFrames, shortFrames);
    }
  }
}

// count frames of MPEG-1 Layer III, 128 kbit/s, 44100 Hz (417 bytes); the
// first holds a Xing header with the given frame count.
std::string framesWithXing(int count, unsigned int xingFrames)
{
  const std::string header("\xFF\xFB\x90\x64", 4);
  std::string s;
  for(int i = 0; i < count; ++i) {
    std::string frame = header;
    if(i == 0)
      frame += std::string(32, '\0') + "Xing" + std::string(3, '\0') + '\x03' + be32(xingFrames) +
               be32(41700);
    frame.resize(417, '\x55');
    s += frame;
  }
  return s;
}

TEST(MPEGProperties, xingFrameCountGivesTheLength)
{
  ByteVectorStream stream(bytes(framesWithXing(3, 100)));
  MPEG::File f(&stream, ID3v2::FrameFactory::instance());
  ASSERT_NE(nullptr, f.audioProperties());
  // 100 × 1152 / 44100 s = 2612.2 ms; 41700 bytes over it = 127.7 kbit/s.
  EXPECT_EQ(2612, f.audioProperties()->lengthInMilliseconds());
  EXPECT_EQ(128, f.audioProperties()->bitrate());
  ASSERT_NE(nullptr, f.audioProperties()->xingHeader());
  EXPECT_EQ(100u, f.audioProperties()->xingHeader()->totalFrames());
}

TEST(MPEGProperties, xingWithoutFramesFallsBackToConstantBitrate)
{
  ByteVectorStream stream(bytes(framesWithXing(3, 0)));
  MPEG::File f(&stream, ID3v2::FrameFactory::instance());
  ASSERT_NE(nullptr, f.audioProperties());
  EXPECT_EQ(nullptr, f.audioProperties()->xingHeader());
  EXPECT_EQ(128, f.audioProperties()->bitrate());
  // Three frames, 1251 bytes at 128 kbit/s.
  EXPECT_EQ(78, f.audioProperties()->lengthInMilliseconds());
}

// The flags come from the first frame; lame sets them on request (-p -c -o)
// and by default marks its frames original, without CRCs.
TEST(MPEGProperties, headerFlagsOfRealFiles)
{
  const struct
  {
    const char *fixture;
    bool protection;
    bool copyrighted;
    bool original;
    MPEG::Header::ChannelMode mode;
  } cases[] = {
    { "cbr.mp3", false, false, true, MPEG::Header::JointStereo },
    { "dual-crc-copyright.mp3", true, true, false, MPEG::Header::DualChannel },
  };
  for(const auto &c : cases) {
    MPEG::File f(TestUtil::dataPath(std::string("mpeg/") + c.fixture).c_str());
    const MPEG::Properties *p = f.audioProperties();
    ASSERT_NE(nullptr, p) << c.fixture;
    EXPECT_EQ(c.protection, p->protectionEnabled()) << c.fixture;
    EXPECT_EQ(c.copyrighted, p->isCopyrighted()) << c.fixture;
    EXPECT_EQ(c.original, p->isOriginal()) << c.fixture;
    EXPECT_EQ(c.mode, p->channelMode()) << c.fixture;
    EXPECT_EQ(2, p->channels()) << c.fixture;
  }
  // 44 frames of 576 samples at 24000 Hz (ffprobe: 1.056 s, 65.5 kbit/s).
  MPEG::File f(TestUtil::dataPath("mpeg/dual-crc-copyright.mp3").c_str());
  EXPECT_EQ(1056, f.audioProperties()->lengthInMilliseconds());
  EXPECT_EQ(65, f.audioProperties()->bitrate());
  EXPECT_EQ(24000, f.audioProperties()->sampleRate());
  EXPECT_EQ(MPEG::Header::Mpeg2, f.audioProperties()->version());
}

TEST(MPEGProperties, hugeXingCountsDoNotOverflow)
{
  ByteVectorStream stream(bytes(framesWithXing(3, 0xFFFFFFFFu)));
  MPEG::File f(&stream, ID3v2::FrameFactory::instance());
  ASSERT_NE(nullptr, f.audioProperties());
  EXPECT_GT(f.audioProperties()->lengthInMilliseconds(), 0);
  EXPECT_GE(f.audioProperties()->bitrate(), 0);
}

TEST(MPEGProperties, withoutFramesEverythingIsZero)
{
  const std::string inputs[] = { std::string(5000, '\0'), std::string(3000, 'a'), std::string() };
  for(const std::string &input : inputs) {
    ByteVectorStream stream(bytes(input));
    MPEG::File f(&stream, ID3v2::FrameFactory::instance());
    const MPEG::Properties *p = f.audioProperties();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, p->lengthInMilliseconds());
    EXPECT_EQ(0, p->bitrate());
    EXPECT_EQ(0, p->sampleRate());
    EXPECT_EQ(0, p->channels());
    EXPECT_EQ(0, p->layer());
    EXPECT_EQ(nullptr, p->xingHeader());
  }
}

} // namespace
