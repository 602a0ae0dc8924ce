/*
 * Takes one picture through a WAV and an AIFF file in three openings of the same copy: add and
 * save, read back and remove, then confirm it is gone. Each opening gets a new FileRef, so what it
 * sees comes from the file and not from memory.
 */
#include "orvalo/core/picture.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/riff/aiff/aifffile.h"
#include "orvalo/riff/wav/wavfile.h"

#include "rifftestutil.h"

#include <gtest/gtest.h>

using namespace Orvalo;
using namespace RiffTest;

namespace {

TEST(RIFFPictures, goThroughTheID3v2ChunkAndSurviveASave)
{
  for(const char *name : { "riff/info.wav", "riff/id3.aiff" }) {
    SCOPED_TRACE(name);
    TestUtil::ScopedCopy copy(name);
    // Signature and filler make 107 bytes. The explicit length of 8 keeps the literal to the
    // signature without its terminator.
    const Picture cover(bytes(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(99, 'p')),
                        "image/png", Picture::BackCover, "The back");
    {
      FileRef ref(copy.c_str());
      ASSERT_FALSE(ref.isNull());
      // Both formats offer just what ID3v2 can store for a picture, as that tag carries it.
      EXPECT_EQ(ID3v2::Tag::pictureFields(), ref.file()->pictureFields());
      EXPECT_TRUE(ref.file()->pictures().isEmpty());
      PictureList list;
      list.append(cover);
      EXPECT_TRUE(ref.file()->setPictures(list).isEmpty());
      ASSERT_TRUE(ref.save());
    }
    {
      FileRef ref(copy.c_str());
      const PictureList read = ref.file()->pictures();
      ASSERT_EQ(1u, read.size());
      EXPECT_EQ(cover.data(), read.front().data());
      EXPECT_EQ(String("image/png"), read.front().mimeType());
      EXPECT_EQ(Picture::BackCover, read.front().type());
      EXPECT_EQ(String("The back"), read.front().description());
      // An empty list removes the pictures already there; it does not mean "no change".
      ref.file()->setPictures(PictureList());
      ASSERT_TRUE(ref.save());
    }
    FileRef ref(copy.c_str());
    EXPECT_TRUE(ref.file()->pictures().isEmpty());
  }
}

} // namespace
