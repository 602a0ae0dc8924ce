// Native FLAC through the program: show's STREAMINFO details and block list,
// set (which reaches a leading ID3v2 tag too), and pictures as PICTURE blocks.
#include "program.h"

#include "orvalo/flac/flacfile.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/ogg/xiphcomment.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

using nlohmann::json;
using ToolTest::run;

namespace {

// Runs show on one file and returns its single JSON line. Any other number of lines gives a null
// value, which keeps lines[0] from being read out of an empty vector. A wrong status is recorded
// but does not stop the caller.
json showJson(const std::string &path)
{
  const ToolTest::Result r = run({ "show", "--json", path });
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = ToolTest::jsonLines(r.out);
  return lines.size() == 1 ? lines[0] : json();
}

// The values and block lists metaflac --list gives for the fixtures.
TEST(FLAC, showGivesTheStreamInfoAndTheBlocks)
{
  const json picture = showJson(TestUtil::dataPath("flac/picture24.flac"));
  EXPECT_EQ("FLAC", picture["format"]);
  EXPECT_EQ(json::array({ "Xiph comment" }), picture["tags"]);
  EXPECT_EQ(96000, picture["audio"]["sample_rate_hz"]);
  // Follows from the other figures: 9600 sample frames at 96000 Hz last 100 ms.
  EXPECT_EQ(100, picture["audio"]["length_ms"]);
  const json &details = picture["audio"]["flac"];
  EXPECT_EQ(24, details["bits_per_sample"]);
  EXPECT_EQ(9600, details["sample_frames"]);
  EXPECT_EQ("214b3fdab6f713bb92b0d5b6670d1ddc", details["md5"]);
  // Arrays compare element by element, so this fixes the order of the blocks as well as their
  // names.
  EXPECT_EQ(json::array({ "STREAMINFO", "SEEKTABLE", "VORBIS_COMMENT", "PICTURE" }),
            details["blocks"]);
  ASSERT_EQ(1u, picture["pictures"].size());
  EXPECT_EQ("front", picture["pictures"][0]["type"]);
  EXPECT_EQ(94, picture["pictures"][0]["size"]);

  const json cuesheet = showJson(TestUtil::dataPath("flac/cuesheet.flac"));
  EXPECT_EQ(json::array({ "STREAMINFO", "SEEKTABLE", "CUESHEET", "VORBIS_COMMENT" }),
            cuesheet["audio"]["flac"]["blocks"]);

  const json id3 = showJson(TestUtil::dataPath("flac/id3.flac"));
  EXPECT_EQ(json::array({ "Xiph comment", "ID3v2.3", "ID3v1" }), id3["tags"]);
  // Three tags are listed, yet the title appears once, with a single value.
  EXPECT_EQ(json::array({ "Xiph Title" }), id3["properties"]["TITLE"]);

  const json bare = showJson(TestUtil::dataPath("flac/nocomment.flac"));
  // A file without tags gives an empty array here, not null.
  EXPECT_EQ(json::array(), bare["tags"]);
  EXPECT_EQ(json::array({ "STREAMINFO" }), bare["audio"]["flac"]["blocks"]);

  const ToolTest::Result text = run({ "show", TestUtil::dataPath("flac/metaflac.flac") });
  EXPECT_NE(std::string::npos,
            text.out.find("FLAC, 24 bits, 8820 samples, MD5 b48ea30563cc4f4f4331eac5ff883a64"))
      << text.out;
}

TEST(FLAC, setReachesTheID3v2TagAndPicturesAreBlocks)
{
  const TestUtil::ScopedCopy copy("flac/id3.flac");
  ASSERT_EQ(0, run({ "set", copy.path(), "TITLE=Set by the program" }).status);
  {
    // The inner scope closes this file object before the program changes the same path again
    // below.
    Orvalo::FLAC::File f(copy.c_str());
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(f.xiphComment()->title(), "Set by the program");
    // Stops the test on a null pointer, which the next line would dereference.
    ASSERT_NE(f.ID3v2Tag(), nullptr);
    EXPECT_EQ(f.ID3v2Tag()->title(), "Set by the program");
  }

  // Eight signature bytes and 100 filler bytes make the size of 108 expected below. The filler is
  // not image data, so the MIME type cannot depend on decoding the picture.
  const TestUtil::ScopedCopy image = TestUtil::ScopedCopy::fromBytes(
      std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'p'), "cover.png");
  ASSERT_EQ(0, run({ "picture", "--add", image.path(), copy.path() }).status);
  json j = showJson(copy.path());
  ASSERT_EQ(1u, j["pictures"].size());
  EXPECT_EQ("image/png", j["pictures"][0]["mime_type"]);
  EXPECT_EQ(108, j["pictures"][0]["size"]);
  // The new block comes after those already there. Once it is removed, the same list without
  // PICTURE must remain, which shows that the seek table and the comment survive both edits.
  EXPECT_EQ(json::array({ "STREAMINFO", "SEEKTABLE", "VORBIS_COMMENT", "PICTURE" }),
            j["audio"]["flac"]["blocks"]);
  // With no --type the command removes pictures of every type.
  ASSERT_EQ(0, run({ "picture", "--remove", copy.path() }).status);
  j = showJson(copy.path());
  EXPECT_EQ(0u, j["pictures"].size());
  EXPECT_EQ(json::array({ "STREAMINFO", "SEEKTABLE", "VORBIS_COMMENT" }),
            j["audio"]["flac"]["blocks"]);
}

} // namespace
