/*
 * Checks that FileRef picks the right RIFF class for WAV and AIFF data and that its generic
 * interface reaches the tags behind it. The first test opens the same bytes under a telling name
 * and under one without an extension, so detection by name and by content must agree. The second
 * sets a property through FileRef, then reopens the copy as a WAV file to see which tags received
 * it.
 */
#include "orvalo/core/propertymap.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/riff/aiff/aifffile.h"
#include "orvalo/riff/info/infotag.h"
#include "orvalo/riff/wav/wavfile.h"

#include "rifftestutil.h"
#include "support/failingstream.h"

#include <gtest/gtest.h>

using namespace Orvalo;
using namespace RiffTest;

namespace {

TEST(RIFFFileRef, opensWavAndAiffByExtensionAndByContent)
{
  const struct
  {
    const char *fixture;
    bool wav;
    // For "both.wav" this is the title from the ID3v2 tag, so that tag goes before the INFO list
    // when both have one.
    const char *title;
  } cases[] = {
    { "both.wav", true, "Both ID3 title" },
    { "info.wav", true, "INFO title" },
    { "id3.aiff", false, "AIFF title" },
    { "id3-ffmpeg.aifc", false, "ffmpeg AIFC title" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string path = TestUtil::dataPath(std::string("riff/") + c.fixture);
    for(const std::string &name : { std::string(c.fixture), std::string("noextension") }) {
      TestUtil::FailingStream stream(bytes(fixture(c.fixture)), name);
      FileRef ref(&stream);
      ASSERT_FALSE(ref.isNull()) << name;
      EXPECT_EQ(c.wav, dynamic_cast<RIFF::WAV::File *>(ref.file()) != nullptr);
      EXPECT_EQ(!c.wav, dynamic_cast<RIFF::AIFF::File *>(ref.file()) != nullptr);
      EXPECT_EQ(String(c.title), ref.tag()->title());
      ASSERT_NE(nullptr, ref.audioProperties());
      EXPECT_GT(ref.audioProperties()->sampleRate(), 0);
    }
    File *created = FileRef::create(path.c_str());
    ASSERT_NE(nullptr, created);
    EXPECT_TRUE(created->isValid());
    // create() hands over a plain pointer that the caller has to delete, whereas a FileRef looks
    // after its own file.
    delete created;
  }
  for(const char *ext : { "wav", "aif", "aiff", "afc", "aifc" })
    EXPECT_TRUE(FileRef::defaultFileExtensions().contains(ext)) << ext;
}

TEST(RIFFFileRef, setsAndSavesThroughTheGenericInterface)
{
  TestUtil::ScopedCopy copy("riff/info.wav");
  {
    FileRef ref(copy.c_str());
    // Starts from the existing properties, because setProperties() takes the full set and a field
    // missing from the map would be lost.
    PropertyMap map = ref.properties();
    map.replace("TITLE", StringList("Generic"));
    ref.setProperties(map);
    ASSERT_TRUE(ref.save());
  }
  RIFF::WAV::File f(copy.c_str());
  EXPECT_EQ(String("Generic"), f.InfoTag()->title());
  EXPECT_EQ(String("Generic"), f.ID3v2Tag()->title());
  // The test never touched the artist; read from the INFO list, it is now in the ID3v2 tag as
  // well.
  EXPECT_EQ(String("INFO artist"), f.ID3v2Tag()->artist());
}

} // namespace
