// Inputs the fuzz targets found (tests/data/reliability/, each described in
// the README there).  Each must open, take an edit, save it where it is read
// back, and keep every byte of the MPEG frames it has.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/testutil.h"
#include "tests/reliability/reliabilityutil.h"

namespace {

TEST(Reproducers, eachOpensSavesItsEditAndKeepsItsAudio)
{
  std::vector<std::string> files;
  for(const auto &entry : std::filesystem::directory_iterator(TestUtil::dataPath("reliability"))) {
    if(entry.path().extension() == ".mp3")
      files.push_back(entry.path().filename().string());
  }
  ASSERT_FALSE(files.empty());
  for(const std::string &name : files) {
    const std::string bytes = TestUtil::readFile(TestUtil::dataPath("reliability/" + name));
    const Reliability::Reading r =
        Reliability::readThrough(bytes, name, true, Reliability::openAsMpeg);
    ASSERT_TRUE(r.opened) << name;
    ASSERT_TRUE(r.saved) << name;
    EXPECT_TRUE(r.savedTitleReadBack) << name;
    const std::string audio = Reliability::mpegAudio(bytes);
    if(!audio.empty()) {
      EXPECT_NE(std::string::npos, r.savedBytes.find(audio)) << name << ": audio bytes changed";
    }
  }
}

} // namespace
