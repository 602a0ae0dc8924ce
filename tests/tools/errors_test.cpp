/*
 * Checks how the program reports failure by running it as a child process and comparing its exit
 * status, standard output and standard error. Files that cannot be shown give status 1, refused
 * command lines give 2, and help and version give 0. Special files are made in a scratch directory
 * by the test that needs them, so the tests do not depend on each other.
 */
#include "program.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using ToolTest::run;

// Every failure names the file and the reason on standard error, prints
// nothing else, and gives status 1; bad usage gives status 2.
TEST(Errors, filesThatCannotBeShown)
{
  ToolTest::TempDir dir;
  TestUtil::writeFile(dir / "notes.txt", "just some text\n");
  TestUtil::writeFile(dir / "zeros.ogg", std::string(200, '\0'));
  // A ten-byte ID3v2.4 header with size zero and nothing after it. The length is given because the
  // text would otherwise end at the first NUL, after four bytes.
  TestUtil::writeFile(dir / "tag-only.mp3", std::string("ID3\x04\x00\x00\x00\x00\x00\x00", 10));
  TestUtil::writeFile(dir / "empty.mp3", "");
  // Opening a pipe that has no writer blocks, so a program that opened it before looking at its
  // type would hang here.
  mkfifo((dir / "pipe.mp3").c_str(), 0600);
  struct Case
  {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
    { dir / "missing.mp3", "No such file or directory" },
    { dir / "notes.txt", "unsupported format" },
    { dir.path(), "Is a directory" },
    { dir / "zeros.ogg", "not a readable OGG file" },
    { dir / "tag-only.mp3", "no audio found" },
    { dir / "empty.mp3", "not a readable MP3 file" },
    { dir / "pipe.mp3", "not a regular file" },
    { "/dev/zero", "not a regular file" },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.path);
    const ToolTest::Result r = run({ "show", "--json", c.path });
    EXPECT_EQ(r.status, 1);
    // Position 0 means that the message starts with the program's name and the path; the reason
    // may stand anywhere in the text.
    EXPECT_EQ(r.err.find("orvalo: " + c.path + ": "), 0u) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }

  // The good file around a bad one is still shown.
  const std::string good = TestUtil::dataPath("mpeg/cbr.mp3");
  const ToolTest::Result r = run({ "show", "--json", good, dir / "missing.mp3", good });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ToolTest::jsonLines(r.out).size(), 2u);
}

TEST(Errors, unreadableFile)
{
  if(const std::string why = ToolTest::whyNoUnprivilegedRun(); !why.empty())
    GTEST_SKIP() << why;
  const TestUtil::ScopedCopy copy("mpeg/cbr.mp3");
  // mkdtemp() makes the directory for its owner alone. Another user would be refused there
  // already, with the same message, so it is opened up to leave the file's own mode as the cause.
  chmod(copy.path().substr(0, copy.path().rfind('/')).c_str(), 0755);
  chmod(copy.c_str(), 0);
  const ToolTest::Result r = run({ "show", copy.path() }, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "orvalo: " + copy.path() + ": Permission denied\n");
}

TEST(Errors, usage)
{
  // A fixture that can be read, so that status 2 has to come from the arguments and not from the
  // file.
  const std::string f = TestUtil::dataPath("mpeg/cbr.mp3");
  const std::vector<std::vector<std::string>> bad = {
    {},
    { "frobnicate" },
    { "show" },
    { "show", "--bogus", f },
    { "show", "--pretty", f },
    { "scan", "-j", "0", "." },
    { "scan", "-j", "x", "." },
    { "set", f },
    { "set", f, "=value" },
    { "set", f, "--add", "KEY" },
    { "picture", f },
    { "picture", f, "--remove", "--extract", "out.jpg" },
    { "picture", f, "--remove", "--type", "sideways" },
    { "picture", f, "--extract", "out.jpg", "--description", "x" },
  };
  for(const auto &args : bad) {
    std::string joined;
    for(const auto &a : args)
      joined += a + " ";
    SCOPED_TRACE(joined);
    const ToolTest::Result r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }

  const ToolTest::Result help = run({ "--help" });
  EXPECT_EQ(help.status, 0);
  for(const char *command : { "show", "scan", "set", "picture" })
    EXPECT_NE(help.out.find(command), std::string::npos) << command;
  const ToolTest::Result version = run({ "--version" });
  EXPECT_EQ(version.status, 0);
  // Compares the first seven characters, "orvalo " with its space, so the version number can
  // change freely.
  EXPECT_EQ(version.out.compare(0, 7, "orvalo "), 0) << version.out;
}
