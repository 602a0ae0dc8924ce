/*
 * Opens MP4 files through the generic FileRef, by path and by stream, and checks that an MP4::File
 * ends up behind it. The tag, audio properties and property map are then used through FileRef
 * alone, and a save is confirmed by a fresh FileRef on the same path.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "orvalo/core/propertymap.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/mp4/mp4file.h"
#include "support/failingstream.h"
#include "support/testutil.h"
#include "tests/mp4/mp4testutil.h"

using namespace Orvalo;

TEST(MP4FileRef, opensEveryExtensionAndByContent)
{
  // "a.M4B" shows that case doesn't matter, and "a.bin" leaves only the content to go by.
  for(const char *name :
      { "a.m4a", "a.M4B", "a.m4r", "a.m4p", "a.3g2", "a.mp4", "a.m4v", "a.bin" }) {
    SCOPED_TRACE(name);
    TestUtil::ScopedCopy copy("mp4/alac-atomicparsley.m4a", name);
    FileRef ref(copy.c_str());
    ASSERT_FALSE(ref.isNull());
    EXPECT_NE(nullptr, dynamic_cast<MP4::File *>(ref.file()));
    EXPECT_EQ(String("AP Title"), ref.tag()->title());
    EXPECT_EQ(8000, ref.audioProperties()->sampleRate());

    PropertyMap props = ref.properties();
    props.replace("ARTIST", StringList("Through FileRef"));
    ref.setProperties(props);
    ASSERT_TRUE(ref.save());
    EXPECT_EQ(String("Through FileRef"), FileRef(copy.c_str()).tag()->artist());
  }
  for(const char *ext : { "m4a", "m4r", "m4b", "m4p", "3g2", "mp4", "m4v" })
    EXPECT_TRUE(FileRef::defaultFileExtensions().contains(ext)) << ext;

  // The caller owns what create() returns, hence the unique_ptr.
  const std::unique_ptr<Orvalo::File> created(
      FileRef::create(TestUtil::dataPath("mp4/frag.m4a").c_str()));
  EXPECT_NE(nullptr, dynamic_cast<MP4::File *>(created.get()));
}

TEST(MP4FileRef, streamIsChosenByContent)
{
  // The name has no extension that could decide the type.
  TestUtil::FailingStream stream(
      Mp4Test::bytes(TestUtil::readFile(TestUtil::dataPath("mp4/video-first.mp4"))), "noname");
  FileRef ref(&stream);
  ASSERT_FALSE(ref.isNull());
  EXPECT_EQ(String("Video First"), ref.tag()->title());
}
