#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvalo/core/bytevectorstream.h"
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
    // Fragmented: the moov holds no sample or only the first; the fragments'
    // runs hold the rest.  ffmpeg records the bitrate of what the moov holds
    // (none: the target, or the first sample's).
    { "mp4/frag.m4a", MP4::Properties::AAC, 628, 16, 16 },
    { "mp4/frag-moov.m4a", MP4::Properties::AAC, 628, 21, 16 },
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

  // Fragmented: the same media, all of it in fragments.
  MP4::Properties fragmented(bytes(mdhd(1000, 0)), bytes(aacStsd(0, 2, false)), 1000000, 10000);
  EXPECT_EQ(800, fragmented.bitrate());
  EXPECT_EQ(10000, fragmented.lengthInMilliseconds());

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

// The fixture with an "mehd" of 700 ms put into its "mvex": the whole movie's
// duration wins over the runs.  Without "mvex" no fragment counts.
TEST(MP4Properties, fragmentedLengthPrefersTheMovieExtendsHeader)
{
  const std::string original = TestUtil::readFile(TestUtil::dataPath("mp4/frag.m4a"));
  const size_t mvex = original.find("mvex") - 4;
  const size_t moov = original.find("moov") - 4;
  ASSERT_EQ(1000u, Mp4Test::be(original, original.find("mvhd") + 16, 4)); // movie time scale
  auto grow = [](std::string &b, size_t at, size_t by) {
    b.replace(at, 4, be32(static_cast<unsigned int>(Mp4Test::be(b, at, 4) + by)));
  };

  std::string withMehd = original;
  const std::string mehd = atom("mehd", be32(0) + be32(700));
  withMehd.insert(mvex + 8, mehd);
  grow(withMehd, mvex, mehd.size());
  grow(withMehd, moov, mehd.size());

  std::string withoutMvex = original;
  withoutMvex.replace(mvex + 4, 4, "free");

  const struct
  {
    const char *what;
    const std::string &bytes;
    int milliseconds;
  } cases[] = { { "mehd", withMehd, 700 }, { "no mvex", withoutMvex, 0 } };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVector data = bytes(c.bytes);
    ByteVectorStream stream(data);
    MP4::File file(&stream);
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(c.milliseconds, file.audioProperties()->lengthInMilliseconds());
  }
}

// Runs with their own sample durations, a count larger than the run holds,
// and fragments of another track: only what the bytes hold of this track
// counts.
TEST(MP4Properties, fragmentRunsCountOnlyTheirTrackAndTheirBytes)
{
  std::string b = TestUtil::readFile(TestUtil::dataPath("mp4/frag.m4a"));
  // Five fragments of 1024, 1024, 1024, 1024 and 928 samples at 8000 Hz.
  std::vector<size_t> tfhds;
  for(size_t at = b.find("tfhd"); at != std::string::npos; at = b.find("tfhd", at + 4))
    tfhds.push_back(at - 4);
  ASSERT_EQ(5u, tfhds.size());
  // The last fragment belongs to track 2: 4096 samples remain.
  b.replace(tfhds[4] + 12, 4, be32(2));
  // The first run claims 2 samples, each of its own duration (flags 0x100),
  // with room for only the first: the trun's data offset becomes its one
  // sample duration of 2048.
  const size_t trun = b.find("trun", tfhds[0]) - 4;
  b.replace(trun + 8, 8, be32(0x000100) + be32(2));
  b.replace(trun + 16, 4, be32(2048));

  ByteVector data = bytes(b);
  ByteVectorStream stream(data);
  MP4::File file(&stream);
  ASSERT_TRUE(file.isValid());
  // 2048 + 3 * 1024 samples.
  EXPECT_EQ(640, file.audioProperties()->lengthInMilliseconds());
}
