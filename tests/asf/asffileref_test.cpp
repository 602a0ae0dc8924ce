/*
 * Checks that FileRef opens ASF data as an ASF::File, whether it gets a path or a stream, and that
 * properties set through it are there again after saving and reopening.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "orvalo/asf/asffile.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/fileref/fileref.h"
#include "support/failingstream.h"
#include "support/testutil.h"
#include "tests/asf/asftestutil.h"

using namespace Orvalo;

TEST(ASFFileRef, opensEveryExtensionAndByContent)
{
  // "a.bin" says nothing about ASF, so its type has to come from the content; "a.WMA" covers upper
  // case.
  for(const char *name : { "a.wma", "a.WMA", "a.asf", "a.bin" }) {
    SCOPED_TRACE(name);
    // The loop saves, so each pass works on a copy under the tested name and leaves the shared
    // fixture unchanged.
    TestUtil::ScopedCopy copy("asf/wmav1-mono.wma", name);
    FileRef ref(copy.c_str());
    ASSERT_FALSE(ref.isNull());
    EXPECT_NE(nullptr, dynamic_cast<ASF::File *>(ref.file()));
    EXPECT_EQ(String("V1 Title"), ref.tag()->title());
    EXPECT_EQ(22050, ref.audioProperties()->sampleRate());
    EXPECT_EQ(417, ref.audioProperties()->lengthInMilliseconds());

    PropertyMap props = ref.properties();
    props.replace("ARTIST", StringList("Through FileRef"));
    props.replace("BPM", StringList("128"));
    ref.setProperties(props);
    ASSERT_TRUE(ref.save());
    FileRef reread(copy.c_str());
    EXPECT_EQ(String("Through FileRef"), reread.tag()->artist());
    EXPECT_EQ(StringList("128"), reread.properties()["BPM"]);
  }
  for(const char *ext : { "wma", "asf" })
    EXPECT_TRUE(FileRef::defaultFileExtensions().contains(ext)) << ext;

  const std::unique_ptr<Orvalo::File> created(
      FileRef::create(TestUtil::dataPath("asf/wmav2-stereo.wma").c_str()));
  EXPECT_NE(nullptr, dynamic_cast<ASF::File *>(created.get()));
}

TEST(ASFFileRef, streamIsChosenByContent)
{
  // The name has no extension, which leaves the bytes as the only hint to the type.
  TestUtil::FailingStream stream(
      AsfTest::bytes(TestUtil::readFile(TestUtil::dataPath("asf/wmav2-mono-mutagen.wma"))),
      "noname");
  FileRef ref(&stream);
  ASSERT_FALSE(ref.isNull());
  EXPECT_EQ(String("Mutagen Title"), ref.tag()->title());
  EXPECT_EQ(1u, ref.file()->pictures().size());
}
