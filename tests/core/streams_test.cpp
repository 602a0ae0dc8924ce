#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/filestream.h"
#include "support/bytes.h"
#include "support/testutil.h"

using namespace Orvalo;

namespace {

using TestUtil::bytes;
using TestUtil::str;

// Bytes that differ from block to block, so a misplaced block shows.
std::string pattern(size_t size, unsigned int seed = 1)
{
  std::string s(size, '\0');
  unsigned int x = seed;
  for(size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

ByteVector digits()
{
  ByteVector v;
  for(char c = 0; c < 10; ++c)
    v.append(c);
  return v;
}

// File permissions do not bind the superuser: as root, run check in a child
// that has dropped to an unprivileged user.  Where no such user exists (a
// superuser that may not switch identity), the check is skipped.
bool checkUnprivileged(const std::function<bool()> &check)
{
  if(geteuid() != 0)
    return check();
  const pid_t pid = fork();
  if(pid < 0)
    return false;
  if(pid == 0) {
    if(setgid(65534) != 0 || setuid(65534) != 0)
      _exit(2);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  if(waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return false;
  if(WEXITSTATUS(status) == 2) {
    std::fprintf(stderr, "permission check skipped: no unprivileged identity to switch to\n");
    return true;
  }
  return WEXITSTATUS(status) == 0;
}

std::string directoryOf(const std::string &path) { return path.substr(0, path.rfind('/')); }

} // namespace

TEST(ByteVectorStream, insertAndRemove)
{
  struct Case
  {
    unsigned long start;
    unsigned long replace;
    std::string data;
    std::vector<int> expected;
  };
  const Case inserts[] = {
    { 3, 1, "\xAA\xBB", { 0, 1, 2, 0xAA, 0xBB, 4, 5, 6, 7, 8, 9 } },
    { 3, 3, "\xAA", { 0, 1, 2, 0xAA, 6, 7, 8, 9 } },
    { 3, 1, "\xAA", { 0, 1, 2, 0xAA, 4, 5, 6, 7, 8, 9 } },
    { 0, 0, "\xAA", { 0xAA, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
    { 10, 0, "\xAA", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xAA } },
    { 8, 5, "\xAA", { 0, 1, 2, 3, 4, 5, 6, 7, 0xAA } },
  };
  for(const Case &c : inserts) {
    ByteVectorStream s(digits());
    EXPECT_TRUE(s.insert(bytes(c.data), c.start, c.replace));
    std::vector<int> got;
    for(char b : *s.data())
      got.push_back(static_cast<unsigned char>(b));
    EXPECT_EQ(c.expected, got) << "insert at " << c.start << " replacing " << c.replace;
  }

  ByteVectorStream s(digits());
  EXPECT_TRUE(s.removeBlock(2, 3));
  EXPECT_EQ(std::string("\0\1\5\6\7\10\11", 7), str(*s.data()));
  EXPECT_EQ(7, s.tell());

  ByteVectorStream tail(digits());
  EXPECT_TRUE(tail.removeBlock(8, 5));
  EXPECT_EQ(digits().mid(0, 8), *tail.data());
  EXPECT_EQ(8, tail.tell());
}

TEST(ByteVectorStream, seekReadAndWrite)
{
  const ByteVector original = digits();
  ByteVectorStream s(original);
  EXPECT_TRUE(s.isOpen());
  EXPECT_FALSE(s.readOnly());
  EXPECT_STREQ("", s.name());

  s.seek(-4, IOStream::End);
  EXPECT_EQ(6, s.tell());
  const ByteVector block = s.readBlock(100);
  EXPECT_EQ(original.mid(6), block);
  EXPECT_EQ(10, s.tell());
  EXPECT_TRUE(s.readBlock(1).isEmpty());

  // Reads are slices of the stream's storage.
  s.seek(2);
  EXPECT_EQ(static_cast<const ByteVector &>(original).data() + 2,
            static_cast<const ByteVector &>(s.readBlock(3)).data());

  // Writing past the end zero-fills the gap; the caller's vector is untouched.
  s.seek(2, IOStream::Current);
  EXPECT_EQ(7, s.tell());
  s.seek(12);
  EXPECT_TRUE(s.writeBlock("xy"));
  EXPECT_EQ(14, s.length());
  EXPECT_EQ(std::string("\0\0xy", 4), str(s.data()->mid(10)));
  EXPECT_EQ(digits(), original);

  s.seek(-1);
  EXPECT_TRUE(s.readBlock(4).isEmpty());
  EXPECT_FALSE(s.writeBlock("z"));

  // Writing the stream's own content into itself.
  s.seek(14);
  EXPECT_TRUE(s.writeBlock(*s.data()));
  EXPECT_EQ(28, s.length());
  EXPECT_EQ(s.data()->mid(0, 14), s.data()->mid(14));

  EXPECT_TRUE(s.truncate(3));
  EXPECT_EQ(original.mid(0, 3), *s.data());
  EXPECT_TRUE(s.truncate(5));
  EXPECT_EQ(std::string("\0\1\2\0\0", 5), str(*s.data()));
  EXPECT_FALSE(s.truncate(-1));
}

TEST(FileStream, missingDirectoryAndUnreadablePathsAreNotOpen)
{
  TestUtil::ScopedCopy file = TestUtil::ScopedCopy::fromBytes("abc", "locked.bin");
  const std::string dir = directoryOf(file.path());
  for(const std::string &path : { file.path() + ".missing", dir, std::string() }) {
    FileStream s(path.c_str());
    EXPECT_FALSE(s.isOpen()) << path;
    EXPECT_TRUE(s.readOnly());
    EXPECT_EQ(0, s.length());
    EXPECT_TRUE(s.readBlock(10).isEmpty());
    EXPECT_FALSE(s.writeBlock("x"));
    EXPECT_FALSE(s.insert("x", 0, 0));
    EXPECT_FALSE(s.removeBlock(0, 1));
    EXPECT_FALSE(s.truncate(0));
    s.seek(5);
    s.clear();
    EXPECT_EQ(0, s.tell());
  }

  // A file that may be written but not read.
  chmod(dir.c_str(), 0755);
  chmod(file.c_str(), 0222);
  EXPECT_TRUE(checkUnprivileged([&] {
    FileStream s(file.c_str());
    return !s.isOpen() && s.length() == 0 && s.readBlock(3).isEmpty() && !s.writeBlock("x");
  }));
  chmod(file.c_str(), 0600);
  EXPECT_EQ("abc", file.contents());

  const int dirFd = open(dir.c_str(), O_RDONLY);
  ASSERT_GE(dirFd, 0);
  {
    FileStream s(dirFd);
    EXPECT_FALSE(s.isOpen());
  }
  close(dirFd);
  EXPECT_FALSE(FileStream(-1).isOpen());
}

TEST(FileStream, fifosAndPipesAreNotOpen)
{
  // Reading one would wait for a writer; the test must not hang if it did.
  TestUtil::ScopedCopy file = TestUtil::ScopedCopy::fromBytes("abc", "x.bin");
  const std::string fifo = directoryOf(file.path()) + "/song.mp3";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  // Holding both ends open lets a read-only open return at once.
  const int held = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  for(bool readOnly : { false, true }) {
    FileStream s(fifo.c_str(), readOnly);
    EXPECT_FALSE(s.isOpen()) << readOnly;
  }
  close(held);
  unlink(fifo.c_str());

  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  {
    FileStream s(ends[0], true);
    EXPECT_FALSE(s.isOpen());
  }
  close(ends[0]);
  close(ends[1]);
}

TEST(FileStream, readOnlyFilesRefuseWrites)
{
  const std::string content = pattern(3000);
  TestUtil::ScopedCopy file = TestUtil::ScopedCopy::fromBytes(content, "ro.bin");

  // Without write permission, a read-write open falls back to read-only.
  chmod(directoryOf(file.path()).c_str(), 0755);
  chmod(file.c_str(), 0444);
  EXPECT_TRUE(checkUnprivileged([&] {
    FileStream s(file.c_str());
    return s.isOpen() && s.readOnly() && s.length() == 3000 && !s.writeBlock("x") &&
           !s.insert("xy", 0, 1) && !s.removeBlock(0, 1) && !s.truncate(0) &&
           s.readBlock(4) == bytes(content.substr(0, 4));
  }));
  chmod(file.c_str(), 0600);

  std::vector<std::unique_ptr<FileStream>> streams;
  streams.emplace_back(new FileStream(file.c_str(), true));
  const int fd = open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  streams.emplace_back(new FileStream(fd));

  for(auto &s : streams) {
    EXPECT_TRUE(s->isOpen());
    EXPECT_TRUE(s->readOnly());
    EXPECT_EQ(3000, s->length());
    EXPECT_FALSE(s->writeBlock("x"));
    EXPECT_FALSE(s->insert("xyz", 10, 1));
    EXPECT_FALSE(s->insert("x", 10, 1));
    EXPECT_FALSE(s->removeBlock(10, 100));
    EXPECT_FALSE(s->truncate(10));
    s->seek(0);
    EXPECT_EQ(bytes(content.substr(0, 16)), s->readBlock(16));
  }
  streams.clear();
  chmod(file.c_str(), 0600);
  EXPECT_EQ(content, file.contents());
}

TEST(FileStream, readsAndWritesAtThePosition)
{
  const std::string content = pattern(3000);
  TestUtil::ScopedCopy file = TestUtil::ScopedCopy::fromBytes(content, "rw.bin");
  FileStream s(file.c_str());
  ASSERT_TRUE(s.isOpen());
  EXPECT_FALSE(s.readOnly());
  EXPECT_EQ(file.path(), s.name());

  s.seek(1000);
  const ByteVector rest = s.readBlock(5000);
  EXPECT_EQ(bytes(content.substr(1000)), rest);
  EXPECT_TRUE(s.readBlock(10).isEmpty());

  // Writing continues after a read that hit the end.
  s.clear();
  s.seek(-2, IOStream::End);
  EXPECT_EQ(2998, s.tell());
  EXPECT_EQ(bytes(content.substr(2998, 1)), s.readBlock(1));
  EXPECT_TRUE(s.writeBlock("XYZ"));
  EXPECT_EQ(3002, s.length());
  EXPECT_EQ(3002, s.tell());
  s.seek(-3, IOStream::Current);
  EXPECT_EQ(ByteVector("XYZ"), s.readBlock(3));

  EXPECT_TRUE(s.truncate(10));
  EXPECT_EQ(10, s.length());
  EXPECT_EQ(content.substr(0, 10), file.contents());
}

TEST(FileStream, readsThatJumpBetweenStartAndEndGiveTheFilesBytes)
{
  // Readers go back and forth between a file's start and end, in steps small
  // and large; every read gives exactly the bytes there and moves the
  // position by as many, whatever the stream kept of earlier reads.
  const std::string content = pattern(64 * 1024 + 77);
  const long size = static_cast<long>(content.size());
  TestUtil::ScopedCopy file = TestUtil::ScopedCopy::fromBytes(content, "jumps.bin");
  FileStream s(file.c_str());
  ASSERT_TRUE(s.isOpen());
  const struct
  {
    long at;
    unsigned long length;
  } reads[] = {
    { size - 131, 8 }, { size - 32, 32 },      { 0, 3 },          { 0, 10 },      { 10, 6928 },
    { 6938, 10 },      { size - 128, 128 },    { size - 160, 8 }, { 6938, 3909 }, { 6938, 4 },
    { 4000, 9000 },    { size - 5000, 200 },   { size - 10, 64 }, { size, 16 },   { 30000, 1 },
    { 1, 40000 },      { 0, 3 * 1024 * 1024 }, { 12, 5 },
  };
  for(const auto &r : reads) {
    s.seek(r.at);
    const ByteVector got = s.readBlock(r.length);
    const size_t from = static_cast<size_t>(std::min(r.at, size));
    EXPECT_EQ(bytes(content.substr(from, r.length)), got) << r.at << " " << r.length;
    EXPECT_EQ(static_cast<long>(from + got.size()), s.tell()) << r.at << " " << r.length;
  }

  // A write shows in the reads after it; a block read before keeps its bytes.
  s.seek(100);
  const ByteVector before = s.readBlock(8);
  s.seek(102);
  ASSERT_TRUE(s.writeBlock("WXYZ"));
  EXPECT_EQ(bytes(content.substr(100, 8)), before);
  s.seek(100);
  EXPECT_EQ(bytes(content.substr(100, 2) + "WXYZ" + content.substr(106, 2)), s.readBlock(8));
  ASSERT_TRUE(s.insert("12", 0, 0));
  s.seek(0);
  EXPECT_EQ(bytes("12" + content.substr(0, 4)), s.readBlock(6));
  ASSERT_TRUE(s.truncate(50));
  s.seek(40);
  EXPECT_EQ(10u, s.readBlock(100).size());
}

TEST(FileStream, readOfAFileShortenedBehindItsBackGivesOnlyTheBytesThere)
{
  // The stream keeps the length it learned; another program cuts the file.
  const std::string content = pattern(3000);
  TestUtil::ScopedCopy file = TestUtil::ScopedCopy::fromBytes(content, "shortened.bin");
  FileStream s(file.c_str(), true);
  ASSERT_TRUE(s.isOpen());
  ASSERT_EQ(3000, s.length());
  ASSERT_EQ(0, ::truncate(file.c_str(), 100));
  for(const unsigned long length : { 500ul, 2000ul }) {
    s.seek(0);
    EXPECT_EQ(bytes(content.substr(0, 100)), s.readBlock(length)) << length;
    EXPECT_EQ(100, s.tell());
  }
  s.seek(90);
  EXPECT_EQ(bytes(content.substr(90, 10)), s.readBlock(4000));
}

#ifdef __linux__
TEST(FileStream, pseudoFilesThatReportNoSizeStillRead)
{
  // The system's pseudo-files are regular files of size 0 that hold bytes.
  FileStream s("/proc/self/status", true);
  ASSERT_TRUE(s.isOpen());
  EXPECT_EQ(ByteVector("Name:"), s.readBlock(5));
  EXPECT_FALSE(s.readBlock(100).isEmpty());
}
#endif

TEST(FileStream, keepsItsPositionAcrossSeeksReadsAndWrites)
{
  const std::string content = pattern(100);
  TestUtil::ScopedCopy file = TestUtil::ScopedCopy::fromBytes(content, "pos.bin");

  // A descriptor is read from where it stands.
  const int fd = open(file.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(40, lseek(fd, 40, SEEK_SET));
  FileStream s(fd);
  ASSERT_TRUE(s.isOpen());
  EXPECT_EQ(40, s.tell());
  EXPECT_EQ(bytes(content.substr(40, 5)), s.readBlock(5));

  // Seeks before the start are refused; past the end a read gives nothing.
  s.seek(-1);
  EXPECT_EQ(45, s.tell());
  s.seek(-46, IOStream::Current);
  EXPECT_EQ(45, s.tell());
  s.seek(10, IOStream::End);
  EXPECT_EQ(110, s.tell());
  EXPECT_TRUE(s.readBlock(4).isEmpty());
  EXPECT_EQ(110, s.tell());

  // A write lands at the position, after reads, and moves it.
  s.seek(20);
  EXPECT_EQ(bytes(content.substr(20, 2)), s.readBlock(2));
  EXPECT_TRUE(s.writeBlock("ab"));
  EXPECT_EQ(24, s.tell());
  EXPECT_EQ(bytes(content.substr(24, 3)), s.readBlock(3));
  s.seek(22);
  EXPECT_EQ(ByteVector("ab"), s.readBlock(2));

  // Truncating leaves the position alone, even beyond the new end.
  EXPECT_TRUE(s.truncate(50));
  EXPECT_EQ(24, s.tell());
  s.seek(90);
  EXPECT_TRUE(s.truncate(30));
  EXPECT_EQ(90, s.tell());
}

TEST(FileStream, insertAndRemoveShiftTheRestOfTheFile)
{
  // Files larger than any copy block, and growths below, at and above one.
  const size_t big = 3 * 1024 * 1024 + 12345;
  struct Case
  {
    size_t fileSize;
    unsigned long start;
    unsigned long replace;
    size_t dataSize;
  };
  const Case cases[] = {
    { big, 0, 10, 3000 },
    { big, 0, 0, 4096 },
    { big, 17, 0, 1 },
    { big, 100, 0, 1024 * 1024 },
    { big, 100, 5, 1024 * 1024 + 7 },
    { big, 5000, 200, 2 * 1024 * 1024 + 3 },
    { big, 0, 4096, 100 },         // shrinks
    { big, 1000, 1500 * 1000, 0 }, // removes more than a block
    { big, 64, 64, 64 },           // same size
    { big, big - 3, 0, 70000 },    // just before the end
    { big, big, 0, 70000 },        // at the end
    { big, big - 10, 50, 20 },     // replace runs past the end
    { 0, 0, 0, 10 },
    { 2000, 0, 0, 1 },
  };
  for(const Case &c : cases) {
    const std::string content = pattern(c.fileSize, 7);
    const std::string data = pattern(c.dataSize, 99);
    TestUtil::ScopedCopy file = TestUtil::ScopedCopy::fromBytes(content, "shift.bin");

    std::string expected = content.substr(0, c.start) + data;
    if(c.start + c.replace < content.size())
      expected += content.substr(c.start + c.replace);
    {
      FileStream s(file.c_str());
      EXPECT_TRUE(s.insert(bytes(data), c.start, c.replace));
      EXPECT_EQ(static_cast<long>(expected.size()), s.length());
    }
    const std::string got = file.contents();
    EXPECT_TRUE(got == expected) << "insert of " << c.dataSize << " at " << c.start << " replacing "
                                 << c.replace << " into " << c.fileSize << " bytes";
  }

  const std::string content = pattern(big, 3);
  TestUtil::ScopedCopy file = TestUtil::ScopedCopy::fromBytes(content, "remove.bin");
  {
    FileStream s(file.c_str());
    EXPECT_TRUE(s.removeBlock(10, 2 * 1024 * 1024 + 1));
    EXPECT_TRUE(s.removeBlock(s.length() - 5, 100));
  }
  std::string expected = content.substr(0, 10) + content.substr(10 + 2 * 1024 * 1024 + 1);
  expected.resize(expected.size() - 5);
  EXPECT_TRUE(file.contents() == expected);
}

TEST(FileStream, reportsWritesThatDoNotReachTheDevice)
{
  const int fd = open("/dev/full", O_RDWR);
  if(fd < 0)
    GTEST_SKIP() << "no /dev/full";
  FileStream s(fd);
  ASSERT_TRUE(s.isOpen());
  EXPECT_FALSE(s.readOnly());
  EXPECT_FALSE(s.writeBlock("x"));
  EXPECT_FALSE(s.insert(ByteVector(5000u, 'x'), 0, 0));
  EXPECT_FALSE(s.truncate(0));
}

TEST(FileStream, growingInsertThatCannotGetTheRoomLeavesTheFileIntact)
{
  const std::string content = pattern(2 * 1024 * 1024 + 100, 5);
  TestUtil::ScopedCopy file = TestUtil::ScopedCopy::fromBytes(content, "limit.bin");

  // A file size limit makes the growth fail as a full disk would.
  struct rlimit saved;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = saved;
  limit.rlim_cur = content.size() + 1000;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));

  bool inserted;
  {
    FileStream s(file.c_str());
    inserted = s.insert(ByteVector(5000u, 'x'), 100, 0);
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(inserted);
  EXPECT_TRUE(file.contents() == content);
}
