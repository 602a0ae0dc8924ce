// Saves onto storage that fails: writes refused part-way, reads that come
// back short, streams that are read-only, and a file on disk that may not
// grow.  A save that did not reach the storage must say so; a save that says
// it succeeded must have stored the edit and kept every audio byte.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "orvalo/core/filestream.h"
#include "orvalo/fileref/fileref.h"
#include "support/failingstream.h"
#include "support/testutil.h"
#include "tests/reliability/reliabilityutil.h"

using namespace Orvalo;
using Reliability::toBytes;
using TestUtil::FailingStream;

namespace {

const char *const fixtures[] = {
  "mpeg/all-tags.mp3", // ID3v2, APE and ID3v1
  "mpeg/cbr.mp3",      // no tag at all
  "mpeg/id3v24.mp3",
  "id3v2/raw_v22.mp3", // rewritten as 2.4 on save
  "ape/mutagen.mp3",
};

struct Edit
{
  const char *what;
  String title;
};

// One title that fits into the old tag, one that makes it grow.
const std::vector<Edit> &edits()
{
  static const std::vector<Edit> list = {
    { "short title", String("Short") },
    { "long title", String(std::string(5000, 'L')) },
  };
  return list;
}

std::string asString(const ByteVector &v) { return std::string(v.data(), v.size()); }

// Opens the stream, sets the title and saves.
bool editAndSave(IOStream *stream, const String &title)
{
  FileRef ref = Reliability::openAsMpeg(stream);
  if(ref.isNull() || !ref.tag())
    return false;
  ref.tag()->setTitle(title);
  return ref.save();
}

// Whether saved bytes hold the title and all of the original's audio.
void expectSaved(const std::string &saved, const std::string &original, const String &title,
                 const std::string &what)
{
  FailingStream stream(toBytes(saved), "x.mp3");
  const FileRef ref = Reliability::openAsMpeg(&stream);
  ASSERT_FALSE(ref.isNull()) << what;
  EXPECT_EQ(title, ref.tag()->title()) << what;
  const std::string audio = Reliability::mpegAudio(original);
  ASSERT_FALSE(audio.empty()) << what;
  EXPECT_NE(std::string::npos, saved.find(audio)) << what << ": audio bytes changed";
}

TEST(FailingStorage, saveReportsWritesRefusedPartWay)
{
  for(const char *fixture : fixtures) {
    const std::string original = TestUtil::readFile(TestUtil::dataPath(fixture));
    ASSERT_FALSE(original.empty()) << fixture;
    for(const Edit &edit : edits()) {
      FailingStream healthy(toBytes(original), "x.mp3");
      ASSERT_TRUE(editAndSave(&healthy, edit.title)) << fixture << ", " << edit.what;
      const unsigned long needed = healthy.bytesWritten();
      ASSERT_GT(needed, 0UL);

      for(unsigned long limit : { 0UL, 1UL, needed / 2, needed - 1 }) {
        const std::string what = std::string(fixture) + ", " + edit.what + ", writes fail after " +
                                 std::to_string(limit) + " of " + std::to_string(needed) + " bytes";
        FailingStream stream(toBytes(original), "x.mp3");
        stream.failWritesAfter(limit);
        FileRef ref = Reliability::openAsMpeg(&stream);
        ASSERT_FALSE(ref.isNull()) << what;
        ref.tag()->setTitle(edit.title);
        EXPECT_FALSE(ref.save()) << what;
        EXPECT_TRUE(stream.writeFailed()) << what;
        // The object stays usable, and the storage still refuses.
        EXPECT_FALSE(ref.save()) << what;
      }
    }
  }
}

TEST(FailingStorage, readOnlyStreamRefusesSaveAndKeepsEveryByte)
{
  for(const char *fixture : fixtures) {
    const std::string original = TestUtil::readFile(TestUtil::dataPath(fixture));
    for(const Edit &edit : edits()) {
      FailingStream stream(toBytes(original), "x.mp3");
      stream.setReadOnly(true);
      EXPECT_FALSE(editAndSave(&stream, edit.title)) << fixture << ", " << edit.what;
      EXPECT_EQ(original, asString(stream.data())) << fixture << ", " << edit.what;
    }
  }
}

// Reads that end early look like a shorter file.  Whatever the file object
// made of that, a save it reports as done must have stored the edit without
// losing audio.
TEST(FailingStorage, shortReadsNeverGiveASuccessfulSaveThatLostData)
{
  for(const char *fixture : fixtures) {
    const std::string original = TestUtil::readFile(TestUtil::dataPath(fixture));
    const unsigned long size = original.size();
    for(unsigned long limit : { 0UL, 3UL, 10UL, 100UL, 1000UL, size / 2, size - 128, size - 1 }) {
      for(bool whileOpening : { true, false }) {
        const std::string what = std::string(fixture) + ", reads end after " +
                                 std::to_string(limit) + " bytes " +
                                 (whileOpening ? "when opening" : "when saving");
        FailingStream stream(toBytes(original), "x.mp3");
        if(whileOpening)
          stream.failReadsAfter(limit);
        FileRef ref = Reliability::openAsMpeg(&stream);
        if(ref.isNull())
          continue;
        if(!whileOpening)
          stream.failReadsAfter(limit);
        const String title("Read back");
        ref.tag()->setTitle(title);
        if(ref.save())
          expectSaved(asString(stream.data()), original, title, what);
      }
    }
  }
}

// A failed save must leave nothing behind in the process that spoils the
// next one.
TEST(FailingStorage, healthySaveWorksAfterAFailedSaveOfTheSameData)
{
  for(const char *fixture : fixtures) {
    const std::string original = TestUtil::readFile(TestUtil::dataPath(fixture));
    for(const Edit &edit : edits()) {
      const std::string what = std::string(fixture) + ", " + edit.what;
      FailingStream failing(toBytes(original), "x.mp3");
      failing.failWritesAfter(7);
      ASSERT_FALSE(editAndSave(&failing, edit.title)) << what;

      FailingStream healthy(toBytes(original), "x.mp3");
      ASSERT_TRUE(editAndSave(&healthy, edit.title)) << what;
      expectSaved(asString(healthy.data()), original, edit.title, what);
    }
  }
}

TEST(FailingStorage, fileOpenedReadOnlyRefusesSave)
{
  TestUtil::ScopedCopy copy("mpeg/all-tags.mp3");
  const std::string original = copy.contents();
  {
    FileStream stream(copy.c_str(), true);
    ASSERT_TRUE(stream.readOnly());
    EXPECT_FALSE(editAndSave(&stream, String("Refused")));
  }
  EXPECT_EQ(original, copy.contents());
}

// A file that may not grow (as on a full disk): the save that needs more room
// fails, and the file keeps its old bytes.  The limit is set in a child
// process so that it cannot touch the rest of the tests.
TEST(FailingStorage, fileThatCannotGrowRefusesSaveAndStaysIntact)
{
  for(const char *fixture : fixtures) {
    TestUtil::ScopedCopy copy(fixture);
    const std::string original = copy.contents();
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if(child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit = { static_cast<rlim_t>(original.size()),
                             static_cast<rlim_t>(original.size()) };
      if(setrlimit(RLIMIT_FSIZE, &limit) != 0)
        _exit(3);
      FileStream stream(copy.c_str(), false);
      FileRef ref = Reliability::openAsMpeg(&stream);
      if(stream.readOnly() || ref.isNull())
        _exit(4);
      ref.tag()->setTitle(String(std::string(5000, 'G')));
      _exit(ref.save() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << fixture;
    EXPECT_EQ(0, WEXITSTATUS(status)) << fixture << ": 1 means the save reported success";
    EXPECT_EQ(original, copy.contents()) << fixture;
  }
}

} // namespace
