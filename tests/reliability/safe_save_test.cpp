// The safe save of a file on disk: a save killed at any point, a disk that
// fills, a write that fails, another program that has the file open or has
// changed it, links.  The file is always the old one or the new one, byte for
// byte.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "orvalo/ape/apetag.h"
#include "orvalo/core/safesave_p.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/mpeg/mpegfile.h"
#include "support/testutil.h"

using namespace Orvalo;

namespace {

// A scratch directory that goes with everything in it.
class ScratchDir
{
public:
  ScratchDir()
  {
    const char *base = std::getenv("TMPDIR");
    m_path = std::string(base && *base ? base : "/tmp") + "/orvalo-safe-XXXXXX";
    if(!mkdtemp(&m_path[0]))
      m_path.clear();
  }
  ~ScratchDir()
  {
    chmod(m_path.c_str(), 0700);
    for(const std::string &name : entries())
      unlink((m_path + "/" + name).c_str());
    rmdir(m_path.c_str());
  }
  const std::string &path() const { return m_path; }
  std::vector<std::string> entries() const
  {
    std::vector<std::string> names;
    if(DIR *dir = opendir(m_path.c_str())) {
      while(const dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        if(name != "." && name != "..")
          names.push_back(name);
      }
      closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  std::string m_path;
};

// An MP3 of about two MiB with ID3v2 (with padding), APE and ID3v1 tags: the
// frames of cbr.mp3 repeated behind the tag of id3v24.mp3.
std::string largeMp3(const std::string &dir)
{
  const std::string tagged = TestUtil::readFile(TestUtil::dataPath("mpeg/id3v24.mp3"));
  const std::string audio = TestUtil::readFile(TestUtil::dataPath("mpeg/cbr.mp3"));
  if(tagged.size() < 10 || audio.empty())
    return std::string();
  auto b = [&](size_t i) {
    return static_cast<unsigned int>(static_cast<unsigned char>(tagged[i]));
  };
  const size_t tagSize = 10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9));
  std::string bytes = tagged.substr(0, tagSize);
  while(bytes.size() < (2u << 20))
    bytes += audio;
  const std::string path = dir + "/large.mp3";
  TestUtil::writeFile(path, bytes);
  {
    MPEG::File f(path.c_str(), false);
    f.APETag(true)->setTitle("APE title");
    f.ID3v1Tag(true)->setTitle("ID3v1 title");
    if(!f.save())
      return std::string();
  }
  return TestUtil::readFile(path);
}

// The save that grows the ID3v2 tag past its padding and rewrites the APE
// and ID3v1 tags: several edits, of which none may show without the others.
bool growingSave(const std::string &path, File::SaveMode mode = File::Safe)
{
  FileRef ref(path.c_str(), false);
  if(ref.isNull())
    return false;
  ref.setSaveMode(mode);
  ref.tag()->setTitle("A new title for every tag");
  ref.tag()->setComment(String(std::string(20000, 'c')));
  return ref.save();
}

ino_t inodeOf(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The child process's save stops at the hook's n-th call, or fails there.
int stopAt = -1;
int calls = 0;
bool failInstead = false;
bool stopHook(const char *step, long long)
{
  if(std::string(step) == "done")
    return true;
  if(calls++ == stopAt) {
    if(failInstead)
      return false;
    kill(getpid(), SIGKILL);
  }
  return true;
}

// Runs the growing save in a child; its exit status, or -signal.
int saveInChild(const std::string &path, int stop, bool fail = false, rlim_t sizeLimit = 0)
{
  const pid_t pid = fork();
  if(pid == 0) {
    SafeSave::setCopyBlockSize(64 * 1024);
    SafeSave::setHook(stopHook);
    calls = 0;
    stopAt = stop;
    failInstead = fail;
    if(sizeLimit) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit = { sizeLimit, sizeLimit };
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    _exit(growingSave(path) ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// The number of hook calls of one whole growing save.
int countHookCalls(const std::string &path)
{
  calls = 0;
  stopAt = -1;
  SafeSave::setHook(stopHook);
  SafeSave::setCopyBlockSize(64 * 1024);
  const bool saved = growingSave(path);
  SafeSave::setHook(nullptr);
  SafeSave::setCopyBlockSize(0);
  return saved ? calls : -1;
}

} // namespace

TEST(SafeSave, killedSaveLeavesOldOrNewFile)
{
  ScratchDir dir;
  const std::string old = largeMp3(dir.path());
  ASSERT_FALSE(old.empty());
  const std::string path = dir.path() + "/large.mp3";

  const int points = countHookCalls(path);
  ASSERT_GT(points, 30) << "too few points to stop the save at";
  const std::string saved = TestUtil::readFile(path);
  ASSERT_TRUE(old != saved);

  // Stopped before each write of the copy, before the sync, the rename and
  // the directory's sync.
  int leftOld = 0, leftNew = 0;
  for(int stop = 0; stop < points; ++stop) {
    TestUtil::writeFile(path, old);
    ASSERT_EQ(-SIGKILL, saveInChild(path, stop)) << "stop " << stop;
    const std::string now = TestUtil::readFile(path);
    if(now == old)
      ++leftOld;
    else if(now == saved)
      ++leftNew;
    else
      ADD_FAILURE() << "killed at point " << stop << " of " << points
                    << ": neither the old file nor the new one";
  }
  EXPECT_GT(leftOld, 30);
  EXPECT_GE(leftNew, 1) << "killed after the rename, the file is the new one";

  // A killed save leaves its hidden file behind; the next save takes it over.
  TestUtil::writeFile(path, old);
  ASSERT_EQ(-SIGKILL, saveInChild(path, points / 2));
  EXPECT_EQ(2u, dir.entries().size());
  ASSERT_TRUE(growingSave(path));
  EXPECT_TRUE(saved == TestUtil::readFile(path));
  EXPECT_EQ(std::vector<std::string>{ "large.mp3" }, dir.entries());
}

TEST(SafeSave, failedWriteOrFullDiskLeavesFileUntouched)
{
  ScratchDir dir;
  const std::string old = largeMp3(dir.path());
  ASSERT_FALSE(old.empty());
  const std::string path = dir.path() + "/large.mp3";
  const int points = countHookCalls(path);
  ASSERT_GT(points, 4);
  TestUtil::writeFile(path, old);

  // The first write, one in the middle, the sync, the rename.
  for(int stop : { 0, points / 2, points - 3, points - 2 }) {
    EXPECT_EQ(1, saveInChild(path, stop, true)) << "fail at " << stop << ": save() not false";
    EXPECT_TRUE(old == TestUtil::readFile(path)) << "fail at " << stop;
    EXPECT_EQ(std::vector<std::string>{ "large.mp3" }, dir.entries()) << "fail at " << stop;
  }

  // No room for the copy: files may not grow beyond the old file's size.
  EXPECT_EQ(1, saveInChild(path, -1, false, old.size()));
  EXPECT_TRUE(old == TestUtil::readFile(path));
  EXPECT_EQ(std::vector<std::string>{ "large.mp3" }, dir.entries());
}

TEST(SafeSave, failedSaveSaysWhyAndObjectTurnsInvalid)
{
  ScratchDir dir;
  const std::string old = largeMp3(dir.path());
  const std::string path = dir.path() + "/large.mp3";
  calls = 0;
  stopAt = 3;
  failInstead = true;
  SafeSave::setHook(stopHook);
  MPEG::File f(path.c_str(), false);
  f.setSaveMode(File::Safe);
  f.ID3v2Tag()->setComment(String(std::string(20000, 'c')));
  EXPECT_FALSE(f.saveWithMode());
  SafeSave::setHook(nullptr);
  EXPECT_NE(std::string::npos, std::string(f.saveError()).find("could not write")) << f.saveError();
  EXPECT_FALSE(f.isValid());
  EXPECT_FALSE(f.saveWithMode());
  EXPECT_TRUE(old == TestUtil::readFile(path));
}

TEST(SafeSave, readersOfTheOldFileKeepReadingIt)
{
  ScratchDir dir;
  const std::string old = largeMp3(dir.path());
  const std::string path = dir.path() + "/large.mp3";
  const int reader = open(path.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  std::string head(4096, '\0');
  ASSERT_EQ(4096, pread(reader, &head[0], head.size(), 0));

  ASSERT_TRUE(growingSave(path));
  std::string rest(old.size(), '\0');
  ASSERT_EQ(static_cast<ssize_t>(old.size()), pread(reader, &rest[0], rest.size(), 0));
  close(reader);
  EXPECT_TRUE(old == rest);
  EXPECT_TRUE(old != TestUtil::readFile(path));
}

TEST(SafeSave, growingSaveReplacesFileKeepingModeAndObjectGoesOn)
{
  ScratchDir dir;
  const std::string old = largeMp3(dir.path());
  const std::string path = dir.path() + "/large.mp3";
  ASSERT_EQ(0, chmod(path.c_str(), 0640));
  const ino_t before = inodeOf(path);

  MPEG::File f(path.c_str(), false);
  f.setSaveMode(File::Safe);
  f.ID3v2Tag()->setComment(String(std::string(20000, 'c')));
  ASSERT_TRUE(f.saveWithMode()) << f.saveError();
  EXPECT_NE(before, inodeOf(path));
  struct stat st;
  ASSERT_EQ(0, stat(path.c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  EXPECT_EQ(std::vector<std::string>{ "large.mp3" }, dir.entries());

  // The object reads and saves the new file: a second edit fits in place.
  f.seek(0, File::End);
  EXPECT_EQ(static_cast<long>(TestUtil::readFile(path).size()), f.tell());
  const ino_t replaced = inodeOf(path);
  f.ID3v2Tag()->setTitle("Second");
  ASSERT_TRUE(f.saveWithMode()) << f.saveError();
  EXPECT_EQ(replaced, inodeOf(path));
  MPEG::File again(path.c_str(), false);
  EXPECT_EQ(String("Second"), again.ID3v2Tag()->title());
  EXPECT_EQ(String(std::string(20000, 'c')), again.ID3v2Tag()->comment());
}

TEST(SafeSave, fittingSaveWritesOnlyTheTagInPlace)
{
  ScratchDir dir;
  const std::string old = largeMp3(dir.path());
  const std::string path = dir.path() + "/large.mp3";
  const std::string copy = dir.path() + "/copy.mp3";
  TestUtil::writeFile(copy, old);
  const ino_t before = inodeOf(path);

  long long written = 0;
  static long long *counter;
  counter = &written;
  SafeSave::setHook([](const char *, long long n) {
    *counter = n;
    return true;
  });
  for(const std::string &p : { path, copy }) {
    MPEG::File f(p.c_str(), false);
    f.setSaveMode(p == path ? File::Safe : File::InPlace);
    f.ID3v2Tag()->setTitle("Short");
    ASSERT_TRUE(f.saveWithMode());
  }
  SafeSave::setHook(nullptr);
  EXPECT_EQ(before, inodeOf(path));
  EXPECT_TRUE(TestUtil::readFile(copy) == TestUtil::readFile(path));
  EXPECT_GT(written, 0);
  EXPECT_LT(written, 64 * 1024) << "more than the tags written";
}

TEST(SafeSave, refusesFileChangedOnDiskSinceOpened)
{
  ScratchDir dir;
  const std::string old = largeMp3(dir.path());
  const std::string path = dir.path() + "/large.mp3";
  MPEG::File f(path.c_str(), false);
  f.setSaveMode(File::Safe);
  f.ID3v2Tag()->setTitle("Short");

  // Another program appends a byte.
  const std::string edited = old + "x";
  TestUtil::writeFile(path, edited);
  EXPECT_FALSE(f.saveWithMode());
  EXPECT_NE(std::string::npos, std::string(f.saveError()).find("changed on disk"));
  EXPECT_TRUE(edited == TestUtil::readFile(path));
  EXPECT_TRUE(f.isValid()) << "a refusal before the edits keeps the object";
}

TEST(SafeSave, hardLinkedFileRefusedOrSavedInPlace)
{
  ScratchDir dir;
  const std::string old = largeMp3(dir.path());
  const std::string path = dir.path() + "/large.mp3";
  const std::string link = dir.path() + "/link.mp3";
  ASSERT_EQ(0, ::link(path.c_str(), link.c_str()));

  MPEG::File f(path.c_str(), false);
  f.setSaveMode(File::Safe);
  f.ID3v2Tag()->setComment(String(std::string(20000, 'c')));
  EXPECT_FALSE(f.saveWithMode());
  EXPECT_NE(std::string::npos, std::string(f.saveError()).find("hard links")) << f.saveError();
  EXPECT_TRUE(old == TestUtil::readFile(path));

  f.setSaveMode(File::SafeOrInPlace);
  ASSERT_TRUE(f.saveWithMode()) << f.saveError();
  EXPECT_EQ(inodeOf(path), inodeOf(link));
  EXPECT_TRUE(old != TestUtil::readFile(link));
}

TEST(SafeSave, symbolicLinkStaysALinkToTheNewFile)
{
  ScratchDir dir;
  const std::string old = largeMp3(dir.path());
  const std::string path = dir.path() + "/large.mp3";
  const std::string link = dir.path() + "/link.mp3";
  ASSERT_EQ(0, symlink("large.mp3", link.c_str()));
  ASSERT_TRUE(growingSave(link));
  struct stat st;
  ASSERT_EQ(0, lstat(link.c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_TRUE(old != TestUtil::readFile(path));
  EXPECT_EQ((std::vector<std::string>{ "large.mp3", "link.mp3" }), dir.entries());
}

TEST(SafeSave, readOnlyDirectoryRefusedOrSavedInPlace)
{
  ScratchDir dir;
  const std::string old = largeMp3(dir.path());
  const std::string path = dir.path() + "/large.mp3";
  ASSERT_EQ(0, chmod(dir.path().c_str(), 0500));
  // One bit per check, so that a child can report them.
  const auto checks = [&] {
    int failed = 0;
    if(growingSave(path, File::Safe))
      failed |= 1;
    if(old != TestUtil::readFile(path))
      failed |= 2;
    if(!growingSave(path, File::SafeOrInPlace))
      failed |= 4;
    if(old == TestUtil::readFile(path))
      failed |= 8;
    return failed;
  };
  int failed = 0;
  if(geteuid() != 0) {
    failed = checks();
  }
  else {
    // The superuser writes into any directory: the saves run in a child
    // that has dropped to "nobody", who owns the file and the directory.
    if(chown(dir.path().c_str(), 65534, 65534) != 0 || chown(path.c_str(), 65534, 65534) != 0)
      GTEST_SKIP() << "no unprivileged identity: uid 65534 cannot own files here";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if(pid == 0) {
      if(setgid(65534) != 0 || setuid(65534) != 0)
        _exit(100);
      _exit(checks());
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    if(WEXITSTATUS(status) == 100)
      GTEST_SKIP() << "no unprivileged identity: a superuser process cannot switch to uid 65534";
    failed = WEXITSTATUS(status);
  }
  EXPECT_FALSE(failed & 1) << "a safe save into a read-only directory is refused";
  EXPECT_FALSE(failed & 2) << "the refused save leaves the file as it was";
  EXPECT_FALSE(failed & 4) << "SafeOrInPlace saves in place";
  EXPECT_FALSE(failed & 8) << "the save in place changes the file";
}

// Every format's save, as it stands, gives the same bytes the safe way as in
// place: the safe way lives in the stream, not in the formats.
TEST(SafeSave, everyFormatSavesTheSameBytesBothWays)
{
  // Each container format's fixtures, in their folder under tests/data; the
  // tag folders hold MPEG files again, and the hostile files of the
  // reliability tests are left to those.
  std::vector<std::string> dirs;
  if(DIR *data = opendir(TestUtil::dataPath("").c_str())) {
    while(const dirent *e = readdir(data)) {
      const std::string name = e->d_name;
      if(name[0] != '.' && name != "reliability" && name != "pictures" &&
         name.compare(0, 3, "id3") != 0)
        dirs.push_back(name);
    }
    closedir(data);
  }
  int saved = 0;
  for(const std::string &sub : dirs) {
    const std::string base = TestUtil::dataPath(sub);
    DIR *dir = opendir(base.c_str());
    if(!dir)
      continue;
    std::vector<std::string> names;
    while(const dirent *e = readdir(dir))
      names.push_back(e->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    for(const std::string &name : names) {
      if(name[0] == '.' || name.find(".sh") != std::string::npos ||
         name.find(".py") != std::string::npos)
        continue;
      const std::string fixture = sub + "/" + name;
      std::string results[2];
      for(int way = 0; way < 2; ++way) {
        TestUtil::ScopedCopy copy(fixture);
        {
          FileRef ref(copy.c_str(), false);
          if(ref.isNull() || !ref.tag())
            break;
          ref.setSaveMode(way == 0 ? File::InPlace : File::Safe);
          ref.tag()->setTitle("A title long enough to matter");
          ref.tag()->setComment(String(std::string(9000, 'c')));
          if(!ref.save())
            break;
        }
        results[way] = copy.contents();
      }
      if(results[0].empty())
        continue;
      EXPECT_TRUE(results[0] == results[1]) << fixture;
      ++saved;
    }
  }
  EXPECT_GT(saved, 20);
}
