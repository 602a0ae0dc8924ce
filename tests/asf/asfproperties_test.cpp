/*
 * Checks the audio properties read from ASF headers and what saving does to the header. Encoded
 * fixtures are compared with a table of expected values; the other file tests put a header
 * together from small byte builders and open it through an in-memory stream. The save tests then
 * inspect the bytes of that same stream and open it once more, so they cover both the written
 * layout and the reader.
 */
#include <gtest/gtest.h>

#include <string>

#include "orvalo/asf/asffile.h"
#include "orvalo/core/bytevectorstream.h"
#include "support/testutil.h"
#include "tests/asf/asftestutil.h"

using namespace Orvalo;
using namespace AsfTest;

namespace {

// What a fixture must read back as; bitrate is in kbit/s.
struct Expected
{
  const char *fixture;
  int bitrate;
  int channels;
  ASF::Properties::Codec codec;
  const char *codecName;
};

// Made by ffmpeg at 22050 Hz, 0.4 s; ffprobe and mutagen report a length of
// 0.417 s, these bitrates and codec names.
const Expected fixtures[] = {
  { "asf/wmav1-mono.wma", 32, 1, ASF::Properties::WMA1, "wmav1" },
  { "asf/wmav1-stereo-bigpicture.wma", 48, 2, ASF::Properties::WMA1, "wmav1" },
  { "asf/wmav2-mono-mutagen.wma", 24, 1, ASF::Properties::WMA2, "Windows Media Audio V8" },
  { "asf/wmav2-stereo.wma", 64, 2, ASF::Properties::WMA2, "Windows Media Audio V8" },
};

// A header of the given objects and a data object behind it.
std::string file(const std::vector<std::string> &objects)
{
  std::string body;
  for(const std::string &o : objects)
    body += o;
  // The header size counts its own 30 fixed bytes (GUID 16, size 8, object count 4, two reserved
  // bytes) plus the objects, but not the data object appended last.
  return headerGuid + le64(body.size() + 30) + le32(static_cast<unsigned int>(objects.size())) +
         "\x01\x02" + body +
         object(guid("75B22636-668E-11CF-A6D9-00AA0062CE6C"), std::string(26, 0));
}

// The duration counts 100 ns units and includes the preroll, which is in milliseconds. The 40
// filler bytes put the duration at the offset where the reader expects it.
std::string fileProperties(unsigned long long duration, unsigned long long preroll)
{
  return object(filePropertiesGuid, std::string(40, 'f') + le64(duration) + le64(0) +
                                        le64(preroll) + std::string(16, 0));
}

// The format tag has to start 54 bytes into the payload: 16 for the stream type GUID and 38 left
// zero. Channels, sample rate, byte rate, block size and bits per sample follow it.
std::string audioStream(unsigned int formatTag, unsigned int bytesPerSecond)
{
  const std::string audio = guid("F8699E40-5B4D-11CF-A8FD-00805F5C442B");
  return object(streamPropertiesGuid, audio + std::string(38, 0) + le16(formatTag) + le16(2) +
                                          le32(44100) + le32(bytesPerSecond) + le16(4) + le16(16) +
                                          le16(0));
}

// The name length counts UTF-16 units while the info length counts bytes: " Audio Codec " is
// stored as 13 but takes 26 bytes. The zero between them is an empty description.
std::string codecEntry(unsigned int type, const std::string &name, const std::string &info)
{
  return le16(type) + le16(static_cast<unsigned int>(name.size())) + utf16(name) + le16(0) +
         le16(static_cast<unsigned int>(info.size())) + info;
}

} // namespace

TEST(ASFProperties, fixturesReadAsTheirEncoderMadeThem)
{
  for(const Expected &e : fixtures) {
    SCOPED_TRACE(e.fixture);
    ASF::File f(TestUtil::dataPath(e.fixture).c_str());
    ASSERT_TRUE(f.isValid());
    const ASF::Properties *p = f.audioProperties();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(417, p->lengthInMilliseconds());
    EXPECT_EQ(0, p->lengthInSeconds());
    EXPECT_EQ(e.bitrate, p->bitrate());
    EXPECT_EQ(22050, p->sampleRate());
    EXPECT_EQ(e.channels, p->channels());
    EXPECT_EQ(16, p->bitsPerSample());
    EXPECT_EQ(e.codec, p->codec());
    EXPECT_EQ(String(e.codecName), p->codecName());
    EXPECT_FALSE(p->isEncrypted());
  }
}

// The length is 123450000 / 10000 - 3000 = 9345 ms and the bitrate 16000 * 8 / 1000 = 128. The
// codec name must come from the type 2 (audio) entry although a video entry precedes it, with the
// outer spaces stripped.
TEST(ASFProperties, lengthBitrateCodecAndEncryptionFromTheHeaderObjects)
{
  const std::string twoCodecs = std::string(16, 0) + le32(2) +
                                codecEntry(1, "Video", std::string(10, 'i')) +
                                codecEntry(2, " Audio Codec ", "xy");
  const std::string bytes =
      file({ fileProperties(123450000, 3000), audioStream(0x0162, 16000),
             object(codecListGuid, twoCodecs),
             object(guid("298AE614-2622-4C17-B935-DAE07EE9289C"), std::string(8, 0)) });
  ByteVectorStream stream(AsfTest::bytes(bytes));
  ASF::File f(&stream);
  ASSERT_TRUE(f.isValid());
  const ASF::Properties *p = f.audioProperties();
  EXPECT_EQ(9345, p->lengthInMilliseconds());
  EXPECT_EQ(128, p->bitrate());
  EXPECT_EQ(44100, p->sampleRate());
  EXPECT_EQ(ASF::Properties::WMA9Pro, p->codec());
  EXPECT_EQ(String("Audio Codec"), p->codecName());
  EXPECT_TRUE(p->isEncrypted());
}

TEST(ASFProperties, aHeaderWithoutFileOrStreamPropertiesIsInvalid)
{
  // Either object alone is not enough, and a file found invalid must also refuse to save.
  for(const std::string &bytes :
      { file({ fileProperties(10000000, 0) }), file({ audioStream(0x0161, 8000) }), file({}) }) {
    ByteVectorStream stream(AsfTest::bytes(bytes));
    ASF::File f(&stream);
    EXPECT_FALSE(f.isValid());
    EXPECT_EQ(nullptr, f.audioProperties());
    EXPECT_FALSE(f.save());
  }
}

TEST(ASFProperties, setCodecMapsFormatTags)
{
  ASF::Properties p;
  const std::pair<int, ASF::Properties::Codec> cases[] = {
    { 0x0160, ASF::Properties::WMA1 },    { 0x0161, ASF::Properties::WMA2 },
    { 0x0162, ASF::Properties::WMA9Pro }, { 0x0163, ASF::Properties::WMA9Lossless },
    { 0x0001, ASF::Properties::Unknown },
  };
  for(const auto &c : cases) {
    p.setCodec(c.first);
    EXPECT_EQ(c.second, p.codec()) << c.first;
  }
}

// Two objects go in and five come out, because saving appends the content description, the
// extended content description and the header extension. "Streamed" has a stream number, so it
// becomes a metadata record inside the extension and not a library record.
TEST(ASFFile, saveAddsTheMissingObjectsAndCountsThem)
{
  ByteVectorStream stream(
      AsfTest::bytes(file({ fileProperties(10000000, 0), audioStream(0x0161, 8000) })));
  {
    ASF::File f(&stream);
    ASSERT_TRUE(f.isValid());
    f.tag()->setTitle("Added");
    ASF::Attribute streamed(String("s"));
    streamed.setStream(1);
    f.tag()->setAttribute("Streamed", streamed);
    ASSERT_TRUE(f.save());
  }
  const std::string saved = str(*stream.data());
  const std::vector<Object> top = headerObjects(saved);
  ASSERT_EQ(5u, top.size());
  // The object count sits at offset 24, behind the GUID and the 64-bit size, and must agree with
  // the objects really present.
  EXPECT_EQ(5u, le(saved, 24, 4));
  EXPECT_EQ(contentDescriptionGuid, top[2].guid);
  EXPECT_EQ(extendedContentGuid, top[3].guid);
  EXPECT_EQ(headerExtensionGuid, top[4].guid);
  const std::vector<Object> nested = extensionObjects(saved);
  ASSERT_EQ(2u, nested.size());
  EXPECT_EQ(1, records(saved, nested, metadataGuid));
  EXPECT_EQ(0, records(saved, nested, metadataLibraryGuid));
  // The data object follows the header unchanged.
  EXPECT_EQ(guid("75B22636-668E-11CF-A6D9-00AA0062CE6C"), saved.substr(headerSize(saved), 16));

  ASF::File reread(&stream);
  EXPECT_EQ(String("Added"), reread.tag()->title());
  EXPECT_EQ(1, reread.tag()->attribute("Streamed").front().stream());
}

TEST(ASFFile, strayBytesBehindTheLastObjectAreKept)
{
  std::string bytes = file({ fileProperties(10000000, 0), audioStream(0x0161, 8000) });
  const size_t header = headerSize(bytes);
  bytes.insert(header, "stray bytes");
  // The 11 stray bytes count as header only once the size field at offset 16 is raised by 11;
  // otherwise they would lie between the header and the data object.
  bytes.replace(16, 8, le64(header + 11));
  ByteVectorStream stream(AsfTest::bytes(bytes));
  {
    ASF::File f(&stream);
    ASSERT_TRUE(f.isValid());
    f.tag()->setTitle("Kept");
    ASSERT_TRUE(f.save());
  }
  const std::string saved = str(*stream.data());
  // They must still end the header, behind the objects that saving added.
  EXPECT_EQ("stray bytes", saved.substr(headerSize(saved) - 11, 11));
  EXPECT_EQ(String("Kept"), ASF::File(&stream).tag()->title());
}
