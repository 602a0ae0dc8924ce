// The bytes `show --json` prints for every fixture, compact and indented,
// against tests/data/show-json/expected.jsonl (made by make.sh beside it).
// A change to what the library reads from a fixture shows here too: then
// rerun make.sh and commit the new lines with the change.

#include "program.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

using ToolTest::run;

namespace {

std::vector<std::string> lines(const std::string &text)
{
  std::vector<std::string> out;
  std::string::size_type start = 0;
  while(start < text.size()) {
    auto end = text.find('\n', start);
    if(end == std::string::npos)
      end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The program's output with the fixtures' directory taken out of the paths,
// as the expected lines give them.
std::string relativePaths(std::string text)
{
  for(const char *prefix : { "\"path\":\"", "\"path\": \"" }) {
    const std::string absolute = prefix + TestUtil::dataPath("");
    for(auto at = text.find(absolute); at != std::string::npos; at = text.find(absolute, at))
      text.replace(at, absolute.size(), prefix);
  }
  return text;
}

struct Expected
{
  std::vector<std::string> compact;
  std::vector<std::string> files;
};

Expected expected()
{
  Expected e;
  e.compact = lines(TestUtil::readFile(TestUtil::dataPath("show-json/expected.jsonl")));
  for(const std::string &line : e.compact)
    e.files.push_back(nlohmann::json::parse(line)["path"].get<std::string>());
  return e;
}

} // namespace

TEST(ShowJson, fixturesGiveTheCommittedBytes)
{
  const Expected e = expected();
  ASSERT_GT(e.files.size(), 100u);
  std::vector<std::string> args = { "show", "--json" };
  for(const std::string &file : e.files)
    args.push_back(TestUtil::dataPath(file));
  const ToolTest::Result r = run(args);
  const std::vector<std::string> got = lines(relativePaths(r.out));
  ASSERT_EQ(got.size(), e.compact.size()) << r.err;
  for(size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], e.compact[i])
        << e.files[i] << " (if the library's reading changed on purpose, rerun "
        << "tests/data/show-json/make.sh)";
}

// The indented form is the compact one with two spaces a level.
TEST(ShowJson, prettyIndentsTheSameBytes)
{
  const Expected e = expected();
  std::vector<std::string> args = { "show", "--json", "--pretty" };
  std::string want;
  for(size_t i = 0; i < e.files.size(); ++i) {
    args.push_back(TestUtil::dataPath(e.files[i]));
    want += nlohmann::ordered_json::parse(e.compact[i]).dump(2) + '\n';
  }
  const ToolTest::Result r = run(args);
  const std::vector<std::string> got = lines(relativePaths(r.out));
  const std::vector<std::string> wanted = lines(want);
  ASSERT_EQ(got.size(), wanted.size()) << r.err;
  for(size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(got[i], wanted[i]) << "line " << i;
}
