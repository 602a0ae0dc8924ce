/*
 * Builds MPEG audio frames as byte strings and checks what MPEG::Header decodes from the four
 * header bytes and when it accepts them. frameWithNext joins a header, zero filler and an optional
 * second header, and parse reads the result at offset 0 through an in-memory stream. The
 * checkLength argument asks for an agreeing header right behind the frame, so tests of single
 * fields mostly leave it off. Where acceptance depends on the second header, the frame length
 * passed in must equal the one the header's own fields give.
 */
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/mpeg/mpegheader.h"

#include "mpegtestutil.h"

#include <gtest/gtest.h>

using namespace Orvalo;
using MpegTest::StreamFile;
using TestUtil::bytes;

namespace {

// A frame of frameLength bytes starting with the header, followed by the
// header of a next frame, so the next-frame check can pass.
std::string frameWithNext(const std::string &header, int frameLength, const std::string &next)
{
  std::string s = header;
  // Zero filler cannot be mistaken for a sync, so next is the one other header in the data. With
  // an empty next the file ends where the frame does.
  s.resize(static_cast<size_t>(frameLength), '\0');
  return s + next;
}

MPEG::Header parse(const std::string &data, bool checkLength)
{
  ByteVectorStream stream(bytes(data));
  // Stream and file are gone once this returns, so the header can only be asked for what it took
  // in while being constructed.
  StreamFile file(&stream);
  return MPEG::Header(&file, 0, checkLength);
}

struct HeaderCase
{
  const char *name;
  // Held as a string so that a header ending in a zero byte, such as FF F7 82 00, keeps all four
  // bytes when built with an explicit length.
  std::string header;
  MPEG::Header::Version version;
  int layer;
  int bitrate;
  int sampleRate;
  int samplesPerFrame;
  int frameLength;
  bool padded;
  bool protection;
  MPEG::Header::ChannelMode mode;
};

class HeaderFields : public ::testing::TestWithParam<HeaderCase>
{};

TEST_P(HeaderFields, decodesEveryField)
{
  const HeaderCase &c = GetParam();
  // The second header sits at the expected length, so a wrongly computed length would land in the
  // filler and already fail isValid. For mpeg1Layer3, 1152 × 128 × 125 / 44100 = 417.9, truncated
  // to 417.
  const MPEG::Header h = parse(frameWithNext(c.header, c.frameLength, c.header), true);
  ASSERT_TRUE(h.isValid());
  EXPECT_EQ(c.version, h.version());
  EXPECT_EQ(c.layer, h.layer());
  EXPECT_EQ(c.bitrate, h.bitrate());
  EXPECT_EQ(c.sampleRate, h.sampleRate());
  EXPECT_EQ(c.samplesPerFrame, h.samplesPerFrame());
  EXPECT_EQ(c.frameLength, h.frameLength());
  EXPECT_EQ(c.padded, h.isPadded());
  EXPECT_EQ(c.protection, h.protectionEnabled());
  EXPECT_EQ(c.mode, h.channelMode());
}

// The lowest bit of the second byte is clear when a CRC follows, so 0xFC is protected and 0xFB is
// not. Padding adds one byte in Layer III (417 to 418) but four in Layer I (136 to 140). The case
// names become test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Tables, HeaderFields,
    ::testing::Values(
        HeaderCase{ "mpeg1Layer3", "\xFF\xFB\x90\x64", MPEG::Header::Mpeg1, 3, 128, 44100, 1152,
                    417, false, false, MPEG::Header::JointStereo },
        HeaderCase{ "mpeg1Layer3Padded", "\xFF\xFB\x92\x64", MPEG::Header::Mpeg1, 3, 128, 44100,
                    1152, 418, true, false, MPEG::Header::JointStereo },
        // 576 × 64 × 125 / 22050 = 208.98, truncated.
        HeaderCase{ "mpeg2Layer3", std::string("\xFF\xF3\x80\xC0", 4), MPEG::Header::Mpeg2, 3, 64,
                    22050, 576, 208, false, false, MPEG::Header::SingleChannel },
        HeaderCase{ "mpeg25Layer3", "\xFF\xE3\x18\xC4", MPEG::Header::Mpeg2_5, 3, 8, 8000, 576, 72,
                    false, false, MPEG::Header::SingleChannel },
        HeaderCase{ "mpeg1Layer2WithCrc", std::string("\xFF\xFC\x48\x04", 4), MPEG::Header::Mpeg1,
                    2, 64, 32000, 1152, 288, false, true, MPEG::Header::Stereo },
        HeaderCase{ "mpeg2Layer2", "\xFF\xF5\x44\xC4", MPEG::Header::Mpeg2, 2, 32, 24000, 1152, 192,
                    false, false, MPEG::Header::SingleChannel },
        // Layer I counts 4-byte slots: 12 × 384 / 44.1 = 104.5, truncated,
        // plus the padding slot.
        HeaderCase{ "mpeg1Layer1PaddedWithCrc", std::string("\xFF\xFE\xC2\x80", 4),
                    MPEG::Header::Mpeg1, 1, 384, 44100, 384, 420, true, true,
                    MPEG::Header::DualChannel },
        // Without CRC the second byte is 0xFF.  12 × 128 / 44.1 = 34.8 slots.
        HeaderCase{ "mpeg1Layer1", std::string("\xFF\xFF\x40\xC0", 4), MPEG::Header::Mpeg1, 1, 128,
                    44100, 384, 136, false, false, MPEG::Header::SingleChannel },
        HeaderCase{ "mpeg1Layer1Padded", std::string("\xFF\xFF\x42\xC0", 4), MPEG::Header::Mpeg1, 1,
                    128, 44100, 384, 140, true, false, MPEG::Header::SingleChannel },
        // 12 × 128 / 22.05 = 69.7 slots.
        HeaderCase{ "mpeg2Layer1Padded", std::string("\xFF\xF7\x82\x00", 4), MPEG::Header::Mpeg2, 1,
                    128, 22050, 384, 280, true, false, MPEG::Header::Stereo },
        HeaderCase{ "mpeg2Layer1", std::string("\xFF\xF7\x88\x00", 4), MPEG::Header::Mpeg2, 1, 128,
                    16000, 384, 384, false, false, MPEG::Header::Stereo }),
    [](const ::testing::TestParamInfo<HeaderCase> &info) { return std::string(info.param.name); });

TEST(MPEGHeader, readsCopyrightAndOriginalFlags)
{
  const MPEG::Header h = parse(std::string("\xFF\xFB\x90\x0C", 4), false);
  ASSERT_TRUE(h.isValid());
  EXPECT_TRUE(h.isCopyrighted());
  EXPECT_TRUE(h.isOriginal());
  const MPEG::Header plain = parse(std::string("\xFF\xFB\x90\x00", 4), false);
  EXPECT_FALSE(plain.isCopyrighted());
  EXPECT_FALSE(plain.isOriginal());
}

TEST(MPEGHeader, rejectsReservedAndForbiddenFields)
{
  const struct
  {
    const char *why;
    std::string header;
  } cases[] = {
    { "second byte 0xFF and no next frame", std::string("\xFF\xFF\x90\x64", 4) },
    { "no sync", std::string("\xFF\xDB\x90\x64", 4) },
    { "version 01", std::string("\xFF\xEB\x90\x64", 4) },
    { "layer 00", std::string("\xFF\xF9\x90\x64", 4) },
    { "free-format bitrate", std::string("\xFF\xFB\x00\x64", 4) },
    { "bitrate index 15", std::string("\xFF\xFB\xF0\x64", 4) },
    { "sample-rate index 3", std::string("\xFF\xFB\x9C\x64", 4) },
  };
  // The length check is off, so the reserved values have to be refused by the field rules
  // themselves.
  for(const auto &c : cases)
    EXPECT_FALSE(parse(frameWithNext(c.header, 417, c.header), false).isValid()) << c.why;
}

TEST(MPEGHeader, nextFrameMustShareVersionLayerAndSampleRate)
{
  // This header gives 417 bytes, so the second header is placed exactly where the check looks for
  // it.
  const std::string first("\xFF\xFB\x90\x64", 4);
  // Another bitrate (160), padding, and channel mode: still the same stream.
  EXPECT_TRUE(parse(frameWithNext(first, 417, std::string("\xFF\xFA\xA2\xC4", 4)), true).isValid());
  // 48000 Hz instead of 44100 Hz.
  EXPECT_FALSE(
      parse(frameWithNext(first, 417, std::string("\xFF\xFB\x94\x64", 4)), true).isValid());
  // Layer II instead of III.
  EXPECT_FALSE(
      parse(frameWithNext(first, 417, std::string("\xFF\xFD\x90\x64", 4)), true).isValid());
  // The frame ends the file: nothing to compare with.
  EXPECT_FALSE(parse(frameWithNext(first, 417, ""), true).isValid());
  // Three bytes of a next header are not enough to compare, even though they agree so far.
  EXPECT_FALSE(parse(frameWithNext(first, 417, std::string("\xFF\xFB\x90", 3)), true).isValid());
  // The same lone frame that failed above passes once the length check is off.
  EXPECT_TRUE(parse(frameWithNext(first, 417, ""), false).isValid());
}

// A second byte of 0xFF is Layer I without CRC, or a run of 0xFF bytes: it
// takes a next frame that agrees, even where the length is not checked.
TEST(MPEGHeader, layer1WithoutCrcNeedsTheNextFrameToAgree)
{
  // 12 × 128 / 44.1 = 34.8, so 34 slots of 4 bytes make the 136 used below.
  const std::string first("\xFF\xFF\x40\xC0", 4);
  // Both settings must give the same answers, because this second byte forces the next-frame check
  // by itself.
  for(const bool checkLength : { false, true }) {
    EXPECT_TRUE(parse(frameWithNext(first, 136, std::string("\xFF\xFF\x42\xC0", 4)), checkLength)
                    .isValid());
    // With CRC the next frame still belongs to the stream.
    EXPECT_TRUE(parse(frameWithNext(first, 136, std::string("\xFF\xFE\x40\xC0", 4)), checkLength)
                    .isValid());
    // 48000 Hz: another stream.
    EXPECT_FALSE(parse(frameWithNext(first, 136, std::string("\xFF\xFF\x44\xC0", 4)), checkLength)
                     .isValid());
    // The length is worked out before the next-frame check fails and is kept, so a nonzero
    // frameLength does not mean that the header is valid.
    const MPEG::Header alone = parse(frameWithNext(first, 136, ""), checkLength);
    EXPECT_FALSE(alone.isValid());
    EXPECT_EQ(136, alone.frameLength());
  }
  // Protected Layer I is known by its header alone.
  EXPECT_TRUE(parse(frameWithNext(std::string("\xFF\xFE\x40\xC0", 4), 136, ""), false).isValid());
  // Runs of 0xFF hold no frame.
  EXPECT_FALSE(parse(std::string(1000, '\xFF'), false).isValid());
  // Every position here is followed by an agreeing header, but a third byte of 0xFF carries
  // bitrate index 15 and sample-rate index 3, which are both refused.
  EXPECT_FALSE(parse(std::string(1000, '\xFF'), true).isValid());
}

TEST(MPEGHeader, headerFromBytesIsNeverValid)
{
  // These bytes are accepted when read from a file. Without a file nothing is decoded, and the
  // fields stay at zero.
  const MPEG::Header h(ByteVector("\xFF\xFB\x90\x64", 4));
  EXPECT_FALSE(h.isValid());
  EXPECT_EQ(0, h.frameLength());
  EXPECT_EQ(0, h.layer());
}

TEST(MPEGHeader, offsetPastTheEndGivesAnInvalidHeader)
{
  ByteVectorStream stream(bytes(std::string("\xFF\xFB\x90\x64", 4)));
  StreamFile file(&stream);
  // Offsets beyond the end, before the start and too close to the end are covered in turn: from
  // offset 1 just three bytes are left, too few for a header.
  EXPECT_FALSE(MPEG::Header(&file, 100, false).isValid());
  EXPECT_FALSE(MPEG::Header(&file, -1, false).isValid());
  EXPECT_FALSE(MPEG::Header(&file, 1, false).isValid());
}

} // namespace
