// WAV and AIFF through the program: show's details, set, and pictures
// through the ID3v2 chunk.
#include "program.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

using nlohmann::json;
using ToolTest::run;

namespace {

// A non-zero exit is recorded as a failure but the test goes on. Unless the program printed
// exactly one JSON line, the result is a null value, and looking up a key in that const null
// throws, so a bad run can't pass as an empty description.
json showJson(const std::string &path)
{
  const ToolTest::Result r = run({ "show", "--json", path });
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = ToolTest::jsonLines(r.out);
  return lines.size() == 1 ? lines[0] : json();
}

TEST(RIFF, showGivesTheFormatDetails)
{
  const json wav = showJson(TestUtil::dataPath("riff/both.wav"));
  EXPECT_EQ("WAV", wav["format"]);
  EXPECT_EQ(json::array({ "ID3v2.4", "INFO" }), wav["tags"]);
  EXPECT_EQ(1, wav["audio"]["wav"]["format"]);
  EXPECT_EQ("PCM", wav["audio"]["wav"]["format_name"]);
  EXPECT_EQ(16, wav["audio"]["wav"]["bits_per_sample"]);
  EXPECT_EQ(2205, wav["audio"]["wav"]["sample_frames"]);
  EXPECT_EQ(json::array({ "Both ID3 title" }), wav["properties"]["TITLE"]);

  const json adpcm = showJson(TestUtil::dataPath("riff/ima-adpcm.wav"));
  EXPECT_EQ("IMA ADPCM", adpcm["audio"]["wav"]["format_name"]);
  EXPECT_EQ(250, adpcm["audio"]["length_ms"]);

  const json aifc = showJson(TestUtil::dataPath("riff/none.aifc"));
  EXPECT_EQ("AIFF", aifc["format"]);
  EXPECT_EQ(true, aifc["audio"]["aiff"]["aifc"]);
  EXPECT_EQ("NONE", aifc["audio"]["aiff"]["compression_type"]);
  EXPECT_EQ("not compressed", aifc["audio"]["aiff"]["compression_name"]);

  const json aiff = showJson(TestUtil::dataPath("riff/id3.aiff"));
  EXPECT_EQ(json::array({ "ID3v2.4" }), aiff["tags"]);
  EXPECT_EQ(false, aiff["audio"]["aiff"]["aifc"]);
  // A const lookup needs the key to exist, so this relies on plain AIFF giving compression_type as
  // an explicit null, not leaving it out.
  EXPECT_TRUE(aiff["audio"]["aiff"]["compression_type"].is_null());

  const ToolTest::Result text = run({ "show", TestUtil::dataPath("riff/sowt.aifc") });
  EXPECT_NE(std::string::npos, text.out.find("AIFC \"sowt\", 16 bits, 2205 sample frames"))
      << text.out;
}

TEST(RIFF, setAndPicturesGoThroughTheTags)
{
  for(const char *fixture : { "riff/info.wav", "riff/pcm16.aiff" }) {
    SCOPED_TRACE(fixture);
    const TestUtil::ScopedCopy copy(fixture);
    // Only the 8-byte PNG signature is real; 100 filler bytes follow, 108 in all. No decoder could
    // read this picture, so image/png below has to come from the signature or the file name.
    const TestUtil::ScopedCopy image = TestUtil::ScopedCopy::fromBytes(
        std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'p'), "cover.png");
    ASSERT_EQ(0, run({ "set", copy.path(), "TITLE=Set by the program" }).status);
    ASSERT_EQ(0, run({ "picture", "--add", image.path(), copy.path() }).status);
    // Read after both edits, so the title check also shows that adding a picture kept the property
    // set before it.
    const json j = showJson(copy.path());
    EXPECT_EQ(json::array({ "Set by the program" }), j["properties"]["TITLE"]);
    ASSERT_EQ(1u, j["pictures"].size());
    EXPECT_EQ("image/png", j["pictures"][0]["mime_type"]);
    ASSERT_EQ(0, run({ "picture", "--remove", copy.path() }).status);
    EXPECT_EQ(0u, showJson(copy.path())["pictures"].size());
  }
}

} // namespace
