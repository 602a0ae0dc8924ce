/*
 * Saves copies of the fixture tags as 2.4 and as 2.3 through the MPEG file class and compares the
 * result on disk with what the tag promised in memory. The raw frames, the audio bytes and the
 * properties are each compared, the last after reopening the copy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/mpeg/mpegfile.h"

#include "id3v2/frames/fixtureframes.h"
#include "id3v2/frametestutil.h"

using namespace Orvalo;
using FixtureFrames::rawFrames;
using FrameTestUtil::hex;

namespace {

ByteVector readBytes(const TestUtil::ScopedCopy &copy)
{
  const std::string s = copy.contents();
  return ByteVector(s.data(), static_cast<unsigned int>(s.size()));
}

// The first ten bytes hold the ID3v2 header, and the size includes it, so the result is the offset
// where the audio begins.
unsigned int completeTagSize(const ByteVector &file)
{
  return ID3v2::Header(file.mid(0, 10)).completeTagSize();
}

} // namespace

// Saved through the MPEG file class, every frame reads back as it was and
// the audio behind the tag keeps every byte.
TEST(SavedFrames, mpegSaveKeepsFramesAndAudio)
{
  const char *names[] = { "pictures-v24.mp3",    "pictures-v23.mp3", "pic-v22.mp3",
                          "lyrics-v24.mp3",      "lyrics-v23.mp3",   "others-v24.mp3",
                          "others-v23.mp3",      "chapters-v24.mp3", "chapters-v23.mp3",
                          "chapters-ffmpeg.mp3", "eyed3-v24.mp3",    "eyed3-v23.mp3" };
  for(const char *name : names) {
    for(ID3v2::Version version : { ID3v2::Version4, ID3v2::Version3 }) {
      SCOPED_TRACE(std::string(name) + (version == ID3v2::Version3 ? " as 2.3" : " as 2.4"));
      // A fresh copy for each version, so the second save does not start from the first one's
      // output.
      TestUtil::ScopedCopy copy(std::string("id3v2-frames/") + name);
      const ByteVector original = readBytes(copy);
      const ByteVector audio = original.mid(completeTagSize(original));

      std::vector<ByteVector> expected;
      PropertyMap properties;
      {
        MPEG::File file(copy.c_str(), false);
        ASSERT_TRUE(file.isValid());
        ID3v2::Tag *tag = file.ID3v2Tag();
        ASSERT_NE(nullptr, tag);
        tag->setTitle("Saved");
        // Taken after the title change but before saving, so both hold what the save should write.
        expected = rawFrames(tag->render(version));
        properties = FixtureFrames::propertiesWritten(tag->properties(), version);
        ASSERT_TRUE(file.save(MPEG::File::ID3v2, File::StripNone, version, File::DoNotDuplicate));
      }

      const ByteVector saved = readBytes(copy);
      // Byte 3 follows the "ID3" marker and holds the major version.
      EXPECT_EQ(static_cast<char>(version), saved.at(3));
      EXPECT_EQ(hex(audio), hex(saved.mid(completeTagSize(saved))));

      const std::vector<ByteVector> frames = rawFrames(saved);
      ASSERT_EQ(expected.size(), frames.size());
      for(unsigned int i = 0; i < frames.size(); ++i)
        EXPECT_EQ(hex(expected[i]), hex(frames[i])) << i;

      MPEG::File reopened(copy.c_str(), false);
      ASSERT_NE(nullptr, reopened.ID3v2Tag());
      EXPECT_EQ(properties, reopened.ID3v2Tag()->properties());
      EXPECT_EQ(String("Saved"), reopened.ID3v2Tag()->title());
    }
  }
}
