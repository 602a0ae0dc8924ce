#ifndef ORVALO_TESTS_TOOLS_PROGRAM_H
#define ORVALO_TESTS_TOOLS_PROGRAM_H

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace ToolTest {

struct Result
{
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the orvalo program under test (its path is the test's first
// argument, the libraries it loads from the build tree follow).  With
// \a unprivileged a superuser child drops to "nobody" first, so that file
// modes apply; it then runs a copy of the program that "nobody" can reach.
Result run(const std::vector<std::string> &args, bool unprivileged = false);

// Empty when run(args, true) is bound by file modes; otherwise why not (a
// superuser on a machine without an identity to drop to), for GTEST_SKIP.
std::string whyNoUnprivilegedRun();

// As run(), with standard error on a pseudo-terminal; err holds what the
// terminal received.
Result runWithTerminal(const std::vector<std::string> &args);

// One JSON value per non-empty line of \a text; a line that does not parse
// fails the calling test.
std::vector<nlohmann::json> jsonLines(const std::string &text);

// The bytes of an MP3 file outside its tags: behind a leading ID3v2 tag and
// in front of trailing APE and ID3v1 tags.
std::string audioBytes(const std::string &file);

// A fresh temporary directory, removed with everything in it.
class TempDir
{
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return m_path; }
  std::string operator/(const std::string &name) const { return m_path + "/" + name; }

private:
  std::string m_path;
};

} // namespace ToolTest

#endif
