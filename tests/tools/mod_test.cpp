// Tracker modules through the program: show's details and set.
#include "program.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

using nlohmann::json;
using ToolTest::run;

namespace {

// Returns the one JSON line that show prints for a file, or a null value if there is not exactly
// one, so that an empty result is never indexed.
json showJson(const std::string &path)
{
  const ToolTest::Result r = run({ "show", "--json", path });
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = ToolTest::jsonLines(r.out);
  return lines.size() == 1 ? lines[0] : json();
}

TEST(Modules, showGivesTheFormatDetails)
{
  // Each format puts its own details under "audio", in an object named after the format in lower
  // case.
  const json mod = showJson(TestUtil::dataPath("mod/8chn.mod"));
  EXPECT_EQ("MOD", mod["format"]);
  EXPECT_EQ(json::array({ "Module" }), mod["tags"]);
  EXPECT_EQ(8, mod["audio"]["channels"]);
  EXPECT_EQ("StarTrekker", mod["audio"]["mod"]["tracker"]);
  EXPECT_EQ(31, mod["audio"]["mod"]["instruments"]);
  EXPECT_EQ(2, mod["audio"]["mod"]["length_in_patterns"]);

  const json s3m = showJson(TestUtil::dataPath("mod/samples.s3m"));
  EXPECT_EQ("S3M", s3m["format"]);
  EXPECT_EQ(2, s3m["audio"]["s3m"]["samples"]);
  EXPECT_EQ(true, s3m["audio"]["s3m"]["stereo"]);

  const json it = showJson(TestUtil::dataPath("mod/message.it"));
  EXPECT_EQ("IT", it["format"]);
  EXPECT_EQ(true, it["audio"]["it"]["song_message"]);
  EXPECT_EQ(2, it["audio"]["it"]["instruments"]);

  const json xm = showJson(TestUtil::dataPath("mod/samples.xm"));
  EXPECT_EQ("XM", xm["format"]);
  EXPECT_EQ(3, xm["audio"]["xm"]["samples"]);
  EXPECT_EQ(json::array({ "FastTracker v2.00" }), xm["properties"]["TRACKERNAME"]);
}

TEST(Modules, setWritesTheTitle)
{
  // Each fixture gets its own copy, which is removed at the end of its pass.
  for(const char *fixture :
      { "mod/mk.mod", "mod/samples.s3m", "mod/message.it", "mod/samples.xm" }) {
    SCOPED_TRACE(fixture);
    const TestUtil::ScopedCopy copy(fixture);
    // Kept so that the size can be compared after the title is set.
    const std::string before = copy.contents();
    ASSERT_EQ(0, run({ "set", copy.path(), "TITLE=Set by the program" }).status);
    const json j = showJson(copy.path());
    EXPECT_EQ(json::array({ "Set by the program" }), j["properties"]["TITLE"]);
    // A module's title sits in a field of fixed width, so setting it must not move the data behind
    // it. The new title has 18 characters and fits even the 20-byte field of MOD and XM.
    EXPECT_EQ(before.size(), copy.contents().size());
  }
}

} // namespace
