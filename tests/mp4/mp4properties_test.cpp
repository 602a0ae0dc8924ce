#include <gtest/gtest.h>

#include <string>

#include "orvalo/mp4/mp4file.h"
#include "orvalo/mp4/mp4properties.h"
#include "support/testutil.h"
#include "tests/mp4/mp4testutil.h"

using namespace Orvalo;
using Mp4Test::atom;
using Mp4Test::be32;
using Mp4Test::bytes;

namespace {

std::string be16(unsigned int v)
{
  return std::string{ static_cast<char>(v >> 8), static_cast<char>(v) };
}

std::string mdhd(unsigned int timeScale, unsigned int duration)
{
  return atom("mdhd", std::string(4, '\0') + be32(0) + be32(0) + be32(timeScale) + be32(duration) +
                          std::string(4, '\0'));
}

// An "stsd" with one "mp4a" entry whose esds records averageBitrate, and an
// AudioSpecificConfig of AAC-LC at 44100 Hz with the given channel
// configuration.
std::string aacStsd(unsigned int averageBitrate, unsigned int channelConfig, bool longLengths)
{
  const std::string asc{ static_cast<char>(0x12), static_cast<char>(0x00 | (channelConfig << 3)) };
  auto len = [&](size_t n) {
    return longLengths ? std::string("\x80\x80\x80", 3) + static_cast<char>(n)
                       : std::string(1, static_cast<char>(n));
  };
  const std::string dsi = "\x05" + len(asc.size()) + asc;
  const std::string dcd = std::string("\x04") + len(13 + dsi.size()) + "\x40\x15" +
                          std::string(3, '\0') + be32(0) + be32(averageBitrate) + dsi;
  const std::string esd = std::string("\x03") + len(3 + dcd.size()) + std::string(3, '\0') + dcd;
  const std::string esds = atom("esds", std::string(4, '\0') + esd);
  const std::string entry =
      atom("mp4a", std::string(6, '\0') + be16(1) + std::string(8, '\0') + be16(2) + be16(16) +
                       be16(0) + be16(0) + be32(44100u << 16) + esds);
  return atom("stsd", std::string(4, '\0') + be32(1) + entry);
}

std::string alacStsd(size_t extra)
{
  const std::string cookie = be32(4096) + std::string(1, '\0') + std::string(1, 24) +
                             "\x28\x0a\x0e" + std::string(1, 2) + be16(255) + be32(0) +
                             be32(1411000) + be32(48000);
  const std::string entry =
      atom("alac", std::string(6, '\0') + be16(1) + std::string(8, '\0') + be16(2) + be16(24) +
                       be16(0) + be16(0) + be32(48000u << 16) +
                       atom("alac", std::string(4, '\0') + cookie) + std::string(extra, '\0'));
  return atom("stsd", std::string(4, '\0') + be32(1) + entry);
}

} // namespace

// Values as ffmpeg made the fixtures: mono at 8000 Hz, half a second; the
// AAC length includes the encoder delay that mdhd counts.
TEST(MP4Properties, readsTheFixtures)
{
  struct Case
  {
    const char *fixture;
    MP4::Properties::Codec codec;
    int milliseconds;
    int bitrate;
    int bitsPerSample;
  };
  const Case cases[] = {
    { "mp4/aac.m4a", MP4::Properties::AAC, 628, 19, 16 },
    { "mp4/aac-mutagen.m4a", MP4::Properties::AAC, 628, 19, 16 },
    { "mp4/no-udta.3g2", MP4::Properties::AAC, 628, 19, 16 },
    // The first track is video; the sound track comes second.
    { "mp4/video-first.mp4", MP4::Properties::AAC, 628, 19, 16 },
    // A fragmented file's moov holds no duration.
    { "mp4/frag.m4a", MP4::Properties::AAC, 0, 16, 16 },
    // The ALAC bitrate is what ffmpeg wrote into the magic cookie.
    { "mp4/alac.m4a", MP4::Properties::ALAC, 500, 128, 16 },
    { "mp4/alac-atomicparsley.m4a", MP4::Properties::ALAC, 500, 128, 16 },
    { "mp4/large-sizes.m4a", MP4::Properties::ALAC, 500, 128, 16 },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.fixture);
    MP4::File file(TestUtil::dataPath(c.fixture).c_str());
    ASSERT_TRUE(file.isValid());
    const MP4::Properties *p = file.audioProperties();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(c.codec, p->codec());
    EXPECT_EQ(c.milliseconds, p->lengthInMilliseconds());
    EXPECT_EQ(c.milliseconds / 1000, p->lengthInSeconds());
    EXPECT_EQ(c.bitrate, p->bitrate());
    EXPECT_EQ(8000, p->sampleRate());
    EXPECT_EQ(1, p->channels());
    EXPECT_EQ(c.bitsPerSample, p->bitsPerSample());
    EXPECT_FALSE(p->isEncrypted());
  }
}

TEST(MP4Properties, withoutPropertiesNoneAreRead)
{
  MP4::File file(TestUtil::dataPath("mp4/aac.m4a").c_str(), false);
  EXPECT_TRUE(file.isValid());
  EXPECT_EQ(nullptr, file.audioProperties());
}

TEST(MP4Properties, aacBitrateFallsBackToTheMediaSize)
{
  // No recorded bitrate: 1000000 bytes over 10 s are 800 kbit/s.
  MP4::Properties p(bytes(mdhd(1000, 10000)), bytes(aacStsd(0, 2, false)), 1000000);
  EXPECT_EQ(800, p.bitrate());
  EXPECT_EQ(10000, p.lengthInMilliseconds());
  EXPECT_EQ(44100, p.sampleRate());
  EXPECT_EQ(2, p.channels());

  for(bool longLengths : { false, true }) {
    MP4::Properties recorded(bytes(mdhd(1000, 10000)), bytes(aacStsd(128000, 1, longLengths)),
                             1000000);
    EXPECT_EQ(128, recorded.bitrate());
    // The AudioSpecificConfig says mono where the sample entry says 2.
    EXPECT_EQ(1, recorded.channels());
  }
}

TEST(MP4Properties, alacNeedsItsExactDescriptionSize)
{
  const std::string stsd = alacStsd(0);
  ASSERT_EQ(88u, stsd.size());
  MP4::Properties p(bytes(mdhd(48000, 96000)), bytes(stsd), 0);
  EXPECT_EQ(MP4::Properties::ALAC, p.codec());
  EXPECT_EQ(24, p.bitsPerSample());
  EXPECT_EQ(2, p.channels());
  EXPECT_EQ(1411, p.bitrate());
  EXPECT_EQ(48000, p.sampleRate());
  EXPECT_EQ(2000, p.lengthInMilliseconds());

  MP4::Properties longer(bytes(mdhd(48000, 96000)), bytes(alacStsd(2)), 0);
  EXPECT_EQ(MP4::Properties::Unknown, longer.codec());
  EXPECT_EQ(0, longer.sampleRate());
}

TEST(MP4Properties, drmsEntryMarksEncryption)
{
  std::string stsd = aacStsd(128000, 2, false);
  stsd.replace(20, 4, "drms");
  MP4::Properties p(bytes(mdhd(1000, 1000)), bytes(stsd), 0);
  EXPECT_TRUE(p.isEncrypted());
  EXPECT_EQ(MP4::Properties::Unknown, p.codec());
}

TEST(MP4Properties, shortOrMissingAtomsLeaveZeros)
{
  struct Case
  {
    const char *what;
    std::string mdhd;
    std::string stsd;
  };
  std::string version1 = mdhd(1000, 1000);
  version1[8] = 1;
  const Case cases[] = {
    { "nothing", "", "" },
    { "short mdhd", mdhd(1000, 1000).substr(0, 31), aacStsd(128000, 2, false) },
    { "version 1 mdhd of version 0 size", version1, "" },
    { "zero time scale", mdhd(0, 1000), "" },
    { "stsd cut inside the entry", "", aacStsd(128000, 2, false).substr(0, 30) },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MP4::Properties p(bytes(c.mdhd), bytes(c.stsd), 1000);
    EXPECT_EQ(0, p.lengthInMilliseconds());
    EXPECT_EQ(0, p.sampleRate());
    EXPECT_EQ(0, p.bitrate());
  }
}
