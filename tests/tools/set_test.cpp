/*
 * Runs the set command on temporary copies of fixtures and judges it from outside: by exit status,
 * messages, file bytes or inode, and the properties a later show reports. propertiesOf runs show
 * as a separate process, so what it returns was read back from disk. State to compare with is
 * taken before the command runs, because the edit happens at the same path. Exit status 1 doesn't
 * mean that nothing was saved: some tests check that other files or keys were written all the
 * same.
 */
#include "program.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using nlohmann::json;
using ToolTest::run;

namespace {

// Gives a null value unless show printed exactly one line, so a failed read differs from a file
// without properties, which gives an empty object.
json propertiesOf(const std::string &path)
{
  const ToolTest::Result r = run({ "show", "--json", path });
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = ToolTest::jsonLines(r.out);
  return lines.size() == 1 ? lines[0]["properties"] : json();
}

} // namespace

// set, then show: what was set comes back, quietly, and the audio is intact.
TEST(Set, showReturnsWhatWasSet)
{
  // Covers a character outside the 16-bit range (four bytes in UTF-8), a tab, a line break and a
  // control character, which must come back unchanged through the argument, the tag and the JSON.
  const std::string weird = "\xf0\x9d\x84\x9e clef\ttab\nline \x01";
  struct Case
  {
    const char *fixture;
    std::vector<std::string> args;
    // Null means that the expected properties are what the file held before, with only TITLE
    // changed.
    json expected;
  };
  // The first case shows the rules for keys: ARTIST=One and artist=Two name the same key, and
  // together they replace its old values; --add keeps Rock and appends Jazz; --remove finds ALBUM
  // from "album"; DATE and TRACKNUMBER aren't mentioned and stay. An empty value, as in GENRE=,
  // removes the key.
  const Case cases[] = {
    { "mpeg/id3v24.mp3",
      { "TITLE=New", "ARTIST=One", "artist=Two", "--add", "GENRE=Jazz", "--remove", "album" },
      { { "ARTIST", { "One", "Two" } },
        { "DATE", { "2004" } },
        { "GENRE", { "Rock", "Jazz" } },
        { "TITLE", { "New" } },
        { "TRACKNUMBER", { "04" } } } },
    { "mpeg/id3v24.mp3",
      { "GENRE=", "TRACKNUMBER=", "DATE=", "ALBUM=", "ARTIST=", "TITLE=" },
      json::object() },
    { "mpeg/id3v24.mp3", { "--clear", "COMMENT=" + weird }, { { "COMMENT", { weird } } } },
    { "mpeg/cbr.mp3",
      { "TITLE=First tag", "MOOD=calm", "--add", "MOOD=quiet" },
      { { "MOOD", { "calm", "quiet" } }, { "TITLE", { "First tag" } } } },
    { "mpeg/all-tags.mp3", { "--clear" }, json::object() },
    // The APE tag is edited too, so a removed key does not come back from it.
    { "mpeg/ape.mp3",
      { "--remove", "ARTIST", "TITLE=" },
      { { "DATE", { "2005" } }, { "TRACKNUMBER", { "5" } } } },
    { "mpeg/ape.mp3", { "--clear" }, json::object() },
    { "id3v2/eyed3_v23_utf16.mp3", { "TITLE=\xc3\xa9t\xc3\xa9" }, nullptr },
  };
  for(const Case &c : cases) {
    const TestUtil::ScopedCopy copy(c.fixture);
    // Several cases share a fixture, so the first argument is added to tell them apart; each case
    // therefore needs at least one argument.
    SCOPED_TRACE(c.fixture + (" " + c.args.front()));
    const std::string before = copy.contents();
    json expected = c.expected;
    // This has to be read before set runs, or the expectation would be taken from the result it is
    // meant to check.
    if(expected.is_null()) {
      expected = propertiesOf(copy.path());
      expected["TITLE"] = { "\xc3\xa9t\xc3\xa9" };
    }

    std::vector<std::string> args = { "set", copy.path() };
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolTest::Result r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(propertiesOf(copy.path()), expected);
    // Whole files can't be compared, as the tags differ in content and size; only the bytes
    // between them must match.
    EXPECT_EQ(ToolTest::audioBytes(copy.contents()), ToolTest::audioBytes(before));
  }
}

TEST(Set, severalFilesAtOnce)
{
  const TestUtil::ScopedCopy a("mpeg/cbr.mp3");
  // The name has a "=" in it, as a KEY=VALUE argument does, and must still be taken as a file.
  const TestUtil::ScopedCopy b("mpeg/id3v1.mp3", "b=1.mp3");
  const ToolTest::Result r = run({ "set", a.path(), b.path(), "ALBUM=Both" });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(propertiesOf(a.path())["ALBUM"], json({ "Both" }));
  EXPECT_EQ(propertiesOf(b.path())["ALBUM"], json({ "Both" }));
}

// A change that would leave the file as it is does not rewrite it.
TEST(Set, unchangedFileIsNotWritten)
{
  const TestUtil::ScopedCopy copy("mpeg/id3v24.mp3");
  const std::string before = copy.contents();
  // Neither edit changes anything: the artist is the one already stored and the key to remove is
  // absent. Removing an absent key isn't an error.
  const ToolTest::Result r = run({ "set", copy.path(), "ARTIST=Artist", "--remove", "NOSUCHKEY" });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(copy.contents(), before);
}

TEST(Set, readOnlyFileFailsAndIsUnchanged)
{
  if(const std::string why = ToolTest::whyNoUnprivilegedRun(); !why.empty())
    GTEST_SKIP() << why;
  const TestUtil::ScopedCopy copy("mpeg/id3v24.mp3");
  const std::string before = copy.contents();
  // The child may run as another user, who has to get through this directory to reach the copy;
  // otherwise the run would fail for that reason and not for the file's 0444 mode.
  chmod(copy.path().substr(0, copy.path().rfind('/')).c_str(), 0755);
  chmod(copy.c_str(), 0444);
  const ToolTest::Result r = run({ "set", copy.path(), "TITLE=Changed" }, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "orvalo: " + copy.path() + ": read-only file, not changed\n");
  EXPECT_EQ(copy.contents(), before);
}

TEST(Set, failingFileDoesNotStopTheOthers)
{
  const TestUtil::ScopedCopy good("mpeg/cbr.mp3");
  // The missing file comes first, so the good one is changed only if the program carries on after
  // an error.
  const ToolTest::Result r =
      run({ "set", good.path() + ".missing", good.path(), "TITLE=Still set" });
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(good.path() + ".missing: No such file or directory"), std::string::npos);
  EXPECT_EQ(propertiesOf(good.path())["TITLE"], json({ "Still set" }));
}

// A value the format keeps in its own form is reported, with what it holds.
TEST(Set, valueStoredInAnotherFormIsReported)
{
  const TestUtil::ScopedCopy copy("mpeg/cbr.mp3");
  // The genre number reads back as the name Rock, which counts as a difference and gives status 1,
  // yet both values are saved.
  const ToolTest::Result r = run({ "set", copy.path(), "GENRE=17", "TITLE=Kept" });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "orvalo: " + copy.path() + ": stored differently: GENRE=Rock\n");
  EXPECT_EQ(propertiesOf(copy.path()), json({ { "GENRE", { "Rock" } }, { "TITLE", { "Kept" } } }));
}

// set and picture save the safe way: a save that grows the tag puts a new
// file in place of the old one; --in-place writes into the old file; a
// file that the safe way would lose a hard link of is refused, saying why.
TEST(Set, savesSafelyUnlessInPlace)
{
  // The inode number tells a file that was replaced from one that was written into, which the path
  // and contents can't show.
  auto inode = [](const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const std::string longText(5000, 'x');
  for(const bool inPlace : { false, true }) {
    const TestUtil::ScopedCopy copy("mpeg/id3v24.mp3");
    const ino_t before = inode(copy.path());
    std::vector<std::string> args = { "set", copy.path(), "COMMENT=" + longText };
    if(inPlace)
      args.push_back("--in-place");
    const ToolTest::Result r = run(args);
    EXPECT_EQ(0, r.status) << r.err;
    // Both sides must agree: with --in-place the inode stays the same, without it the inode must
    // have changed.
    EXPECT_EQ(inPlace, before == inode(copy.path())) << (inPlace ? "--in-place" : "safe");
    EXPECT_EQ(json({ longText }), propertiesOf(copy.path())["COMMENT"]);
  }

  ToolTest::TempDir dir;
  const TestUtil::ScopedCopy copy("mpeg/id3v24.mp3");
  const std::string link = dir / "link.mp3";
  ASSERT_EQ(0, ::link(copy.c_str(), link.c_str()));
  const std::string before = copy.contents();
  ToolTest::Result r = run({ "set", copy.path(), "COMMENT=" + longText });
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.err.find("hard links")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("--in-place")) << r.err;
  // Compared inside EXPECT_TRUE so that a failure doesn't print two whole MP3 files.
  EXPECT_TRUE(before == copy.contents());
  r = run({ "set", copy.path(), "COMMENT=" + longText, "--in-place" });
  EXPECT_EQ(0, r.status) << r.err;
  // The other name sees the new bytes too, so both still lead to one file; a replacement would
  // have left the link with the old contents.
  EXPECT_TRUE(copy.contents() == TestUtil::readFile(link));
}
