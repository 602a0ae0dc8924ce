#include "program.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sched.h>
#include <sys/stat.h>

using nlohmann::json;
using ToolTest::run;

namespace {

void copyFixture(const std::string &fixture, const std::string &to)
{
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  ASSERT_TRUE(TestUtil::writeFile(to, TestUtil::readFile(TestUtil::dataPath(fixture))));
}

std::map<std::string, json> byPath(const std::string &out)
{
  std::map<std::string, json> m;
  for(const json &j : ToolTest::jsonLines(out))
    m[j["path"].get<std::string>()] = j;
  return m;
}

// A tree with audio in nested folders, a text file, a FIFO (which must not
// be opened), a link back to the top (which must not be followed) and a
// name that is not UTF-8.
struct Tree
{
  ToolTest::TempDir dir;
  std::string top = dir / "music";

  Tree()
  {
    copyFixture("mpeg/cbr.mp3", top + "/a/one.mp3");
    copyFixture("mpeg/id3v24.mp3", top + "/a/b/two.mp3");
    copyFixture("mpeg/layer2.mp2", top + "/three.mp2");
    copyFixture("mpeg/cbr.mp3", top + "/\xff\xfe.mp3");
    TestUtil::writeFile(top + "/notes.txt", "not audio\n");
    mkfifo((top + "/a/pipe.mp3").c_str(), 0600);
    std::error_code ec;
    std::filesystem::create_directory_symlink(top, top + "/a/loop", ec);
  }
};

} // namespace

TEST(Scan, listsSupportedFilesOnly)
{
  const Tree tree;
  const ToolTest::Result r = run({ "scan", tree.top });
  EXPECT_EQ(r.status, 0) << r.err;
  // Not a terminal: no progress line.
  EXPECT_EQ(r.err, "");
  const auto found = byPath(r.out);
  std::vector<std::string> paths;
  for(const auto &entry : found)
    paths.push_back(entry.first);
  // The name that is not UTF-8 comes out with replacement characters.
  const std::vector<std::string> expected = { tree.top + "/a/b/two.mp3", tree.top + "/a/one.mp3",
                                              tree.top + "/three.mp2",
                                              tree.top + "/\xef\xbf\xbd\xef\xbf\xbd.mp3" };
  EXPECT_EQ(paths, [&] {
    auto e = expected;
    std::sort(e.begin(), e.end());
    return e;
  }());

  // Each object is the one `show --json` gives.
  const std::string two = tree.top + "/a/b/two.mp3";
  const ToolTest::Result shown = run({ "show", "--json", two });
  ASSERT_EQ(ToolTest::jsonLines(shown.out).size(), 1u);
  EXPECT_EQ(found.at(two), ToolTest::jsonLines(shown.out)[0]);
}

// On a terminal a progress line goes to standard error, and only there.
TEST(Scan, progressOnTerminalOnly)
{
  const Tree tree;
  const ToolTest::Result r = ToolTest::runWithTerminal({ "scan", "-j", "2", tree.top });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ToolTest::jsonLines(r.out).size(), 4u);
  // Five files looked at: four audio files and the text file.
  EXPECT_NE(r.err.find("\r5 files, "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" files/s"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.back(), '\n');
}

TEST(Scan, allAddsTheOthersWithTheReason)
{
  const Tree tree;
  const ToolTest::Result r = run({ "scan", "--all", tree.top });
  EXPECT_EQ(r.status, 0) << r.err;
  const auto found = byPath(r.out);
  EXPECT_EQ(found.size(), 5u);
  const json &notes = found.at(tree.top + "/notes.txt");
  EXPECT_EQ(notes,
            json({ { "path", tree.top + "/notes.txt" }, { "error", "unsupported format" } }));
}

TEST(Scan, threadsGiveTheSameObjects)
{
  const Tree tree;
  for(int i = 0; i < 20; ++i)
    copyFixture(i % 2 ? "mpeg/vbr-xing.mp3" : "mpeg/all-tags.mp3",
                tree.top + "/many/" + std::to_string(i) + ".mp3");
  const ToolTest::Result one = run({ "scan", "-j", "1", tree.top });
  const ToolTest::Result four = run({ "scan", "-j", "4", tree.top });
  EXPECT_EQ(four.status, 0) << four.err;
  // In the order of the walk, whatever the number of threads.
  EXPECT_EQ(four.out, one.out);
  EXPECT_EQ(run({ "scan", tree.top }).out, one.out);
  EXPECT_EQ(byPath(one.out).size(), 24u);
  std::vector<std::string> paths;
  for(const json &j : ToolTest::jsonLines(one.out))
    paths.push_back(j["path"].get<std::string>());
  // Each directory's files in name order, then its directories.
  const std::vector<std::string> first = {
    tree.top + "/three.mp2",  tree.top + "/\xef\xbf\xbd\xef\xbf\xbd.mp3",
    tree.top + "/a/one.mp3",  tree.top + "/a/b/two.mp3",
    tree.top + "/many/0.mp3", tree.top + "/many/1.mp3",
    tree.top + "/many/10.mp3"
  };
  EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.begin() + 7), first);
  EXPECT_EQ(paths.back(), tree.top + "/many/9.mp3");
}

// Without -j, as many threads as the processors the program may run on.
TEST(Scan, jobsDefaultToTheProcessorsAllowed)
{
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> cpus;
  for(int i = 0; i < CPU_SETSIZE && cpus.size() < 2; ++i) {
    if(CPU_ISSET(i, &all))
      cpus.push_back(i);
  }
  for(size_t count = 1; count <= cpus.size(); ++count) {
    cpu_set_t some;
    CPU_ZERO(&some);
    for(size_t i = 0; i < count; ++i)
      CPU_SET(cpus[i], &some);
    // The child inherits the mask.
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    const ToolTest::Result r = run({ "scan", "--help" });
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_NE(r.out.find(", " + std::to_string(count) + " here)"), std::string::npos) << r.out;
  }
}

// A safe save killed part-way leaves ".NAME.orvalo-save" beside the file.
TEST(Scan, leftoverSaveTemporariesAreNotListed)
{
  const ToolTest::TempDir dir;
  copyFixture("mpeg/cbr.mp3", dir / "one.mp3");
  copyFixture("mpeg/cbr.mp3", dir / ".one.mp3.orvalo-save");
  copyFixture("mpeg/cbr.mp3", dir / ".hidden.mp3");
  const ToolTest::Result r = run({ "scan", "--all", dir.path() });
  EXPECT_EQ(r.status, 0) << r.err;
  const auto found = byPath(r.out);
  EXPECT_EQ(found.size(), 2u) << r.out;
  EXPECT_EQ(found.count(dir / "one.mp3"), 1u);
  EXPECT_EQ(found.count(dir / ".hidden.mp3"), 1u);
}

// Bad files are reported with their reason and the scan goes on.
TEST(Scan, reportsBadFilesAndGoesOn)
{
  if(const std::string why = ToolTest::whyNoUnprivilegedRun(); !why.empty())
    GTEST_SKIP() << why;
  const Tree tree;
  TestUtil::writeFile(tree.top + "/a/broken.mp3",
                      std::string("ID3\x04\x00\x00\x00\x00\x00\x00", 10));
  TestUtil::writeFile(tree.top + "/a/zeros.ogg", std::string(100, '\0'));
  copyFixture("mpeg/cbr.mp3", tree.top + "/locked/hidden.mp3");
  chmod((tree.top + "/locked").c_str(), 0);
  chmod(tree.dir.path().c_str(), 0755);
  chmod(tree.top.c_str(), 0755);
  const std::string missing = tree.dir / "missing";

  const ToolTest::Result r = run({ "scan", missing, tree.top }, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("orvalo: " + missing + ": No such file or directory\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("orvalo: " + tree.top + "/a/broken.mp3: no audio found"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("orvalo: " + tree.top + "/a/zeros.ogg: not a readable OGG file"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("orvalo: " + tree.top + "/locked: "), std::string::npos) << r.err;
  const auto found = byPath(r.out);
  EXPECT_EQ(found.size(), 5u);
  EXPECT_EQ(found.count(tree.top + "/a/broken.mp3"), 1u);
  chmod((tree.top + "/locked").c_str(), 0755);
}
