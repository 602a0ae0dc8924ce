/*
 * Checks what show prints against two references: literal text, and what the library reads from
 * the same file inside the test process. showJson runs the program and parses its line, while
 * propertiesAsJson brings the library's map into the same shape so that the two compare directly.
 * For text no ordinary file would hold, bytes, frame and id3v24Tag build a tag by hand, which is
 * then put in front of a fixture's audio. The text form is checked partly with values taken from
 * the JSON of the same file.
 */
#include "program.h"

#include "support/bytes.h"
#include "support/testutil.h"

#include "orvalo/core/propertymap.h"
#include "orvalo/fileref/fileref.h"

#include <gtest/gtest.h>

using nlohmann::json;
using ToolTest::run;

namespace {

// Starts from an explicit object and explicit arrays, so an empty map compares equal to {} and a
// key without values to []; a default json would be null and match neither.
json propertiesAsJson(const Orvalo::PropertyMap &map)
{
  json j = json::object();
  for(const auto &entry : map) {
    json values = json::array();
    for(const Orvalo::String &v : entry.second)
      values.push_back(v.to8Bit(true));
    j[entry.first.to8Bit(true)] = values;
  }
  return j;
}

// Returns null unless there was exactly one line of output, which is why callers can assert
// is_object() before looking up keys.
json showJson(const std::string &path)
{
  const ToolTest::Result r = run({ "show", "--json", path });
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = ToolTest::jsonLines(r.out);
  return lines.size() == 1 ? lines[0] : json();
}

// Takes the length from the array type, so zero bytes inside the literal are kept, where a plain
// const char * conversion would stop at the first. N counts the literal's closing zero, hence N -
// 1: bytes("\0") is one byte long.
template <size_t N>
std::string bytes(const char (&s)[N])
{
  return std::string(s, N - 1);
}

// An ID3v2.4 frame: identifier, synch-safe size, no flags, body.
std::string frame(const std::string &id, const std::string &body)
{
  // The size covers the body alone, not the ten header bytes. Synch-safe means seven bits to a
  // byte: a body of 200 bytes is 1 * 128 + 72, stored as 00 00 01 48.
  const auto n = body.size();
  std::string f = id;
  f += TestUtil::synchSafe(n);
  f += std::string(2, '\0');
  return f + body;
}

std::string id3v24Tag(const std::string &frames)
{
  const auto n = frames.size();
  // The length 6 is given because the last two bytes, revision and flags, are zero and would
  // otherwise be cut off. The size that follows leaves out this header.
  std::string t("ID3\x04\x00\x00", 6);
  t += TestUtil::synchSafe(n);
  return t + frames;
}

} // namespace

// The JSON carries what the library reads, and the format details of each
// kind of MPEG stream.
TEST(Show, jsonMatchesTheLibrary)
{
  struct Case
  {
    const char *fixture;
    const char *version;
    int layer;
    // Null when the stream has no such header; the JSON must then hold null as well.
    const char *vbrHeader;
    std::vector<std::string> tags;
  };
  const Case cases[] = {
    { "mpeg/cbr.mp3", "1", 3, nullptr, {} },
    { "mpeg/vbr-xing.mp3", "1", 3, "Xing", {} },
    { "mpeg/mpeg2-22050.mp3", "2", 3, nullptr, {} },
    { "mpeg/mpeg25-8000.mp3", "2.5", 3, nullptr, {} },
    { "mpeg/layer2.mp2", "1", 2, nullptr, {} },
    { "mpeg/mpeg2-layer2.mp2", "2", 2, nullptr, {} },
    { "mpeg/all-tags.mp3", "1", 3, "Xing", { "ID3v2.4", "APE", "ID3v1" } },
    { "mpeg/id3v24.mp3", "1", 3, nullptr, { "ID3v2.4" } },
    { "id3v2/eyed3_v23_utf16.mp3", "2", 3, nullptr, { "ID3v2.3" } },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string path = TestUtil::dataPath(c.fixture);
    const json j = showJson(path);
    ASSERT_TRUE(j.is_object());

    // The same file is opened through the library here, so lengths, rates and properties needn't
    // be written into the table.
    Orvalo::FileRef ref(path.c_str());
    ASSERT_FALSE(ref.isNull());
    const Orvalo::AudioProperties *p = ref.audioProperties();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(j["path"], path);
    EXPECT_EQ(j["format"], "MPEG");
    EXPECT_EQ(j["valid"], true);
    EXPECT_EQ(j["tags"], json(c.tags));
    EXPECT_EQ(j["audio"]["length_ms"], p->lengthInMilliseconds());
    // Guards the comparison above, which would also hold if the library and the program both gave
    // 0.
    EXPECT_GT(p->lengthInMilliseconds(), 300);
    EXPECT_EQ(j["audio"]["bitrate_kbps"], p->bitrate());
    EXPECT_EQ(j["audio"]["sample_rate_hz"], p->sampleRate());
    EXPECT_EQ(j["audio"]["channels"], p->channels());

    const json &mpeg = j["audio"]["mpeg"];
    ASSERT_TRUE(mpeg.is_object());
    EXPECT_EQ(mpeg["version"], c.version);
    EXPECT_EQ(mpeg["layer"], c.layer);
    if(c.vbrHeader) {
      ASSERT_TRUE(mpeg["vbr_header"].is_object());
      EXPECT_EQ(mpeg["vbr_header"]["type"], c.vbrHeader);
      EXPECT_GT(mpeg["vbr_header"]["frames"].get<int>(), 0);
    }
    else
      EXPECT_TRUE(mpeg["vbr_header"].is_null());

    const Orvalo::PropertyMap properties = ref.properties();
    EXPECT_EQ(j["properties"], propertiesAsJson(properties));
    json unsupported = json::array();
    for(const Orvalo::String &s : properties.unsupportedData())
      unsupported.push_back(s.to8Bit(true));
    EXPECT_EQ(j["unsupported"], unsupported);
    EXPECT_TRUE(j["pictures"].is_array());
  }
}

TEST(Show, textGivesPropertiesAndEveryValue)
{
  const std::string path = TestUtil::dataPath("mpeg/all-tags.mp3");
  const ToolTest::Result r = run({ "show", path });
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const json j = showJson(path);
  EXPECT_EQ(r.out.compare(0, path.size() + 1, path + "\n"), 0);
  EXPECT_NE(r.out.find("  format:      MPEG\n"), std::string::npos);
  EXPECT_NE(r.out.find("  tags:        ID3v2.4, APE, ID3v1\n"), std::string::npos);
  // Minutes, two-digit seconds, three-digit milliseconds: 61234 ms gives 1:01.234. The value comes
  // from the JSON, so the two forms are checked against each other.
  const int ms = j["audio"]["length_ms"];
  char length[32];
  std::snprintf(length, sizeof length, "  length:      %d:%02d.%03d\n", ms / 60000, ms / 1000 % 60,
                ms % 1000);
  EXPECT_NE(r.out.find(length), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  sample rate: 32000 Hz\n"), std::string::npos);
  EXPECT_NE(r.out.find("  details:     MPEG-1 Layer III, mono, Xing header"), std::string::npos);
  // A key with several values has a KEY=value line for each of them.
  for(const auto &entry : j["properties"].items()) {
    for(const auto &value : entry.value())
      EXPECT_NE(r.out.find("    " + entry.key() + "=" + value.get<std::string>() + "\n"),
                std::string::npos)
          << entry.key();
  }

  // Two files: two blocks, one blank line between them.
  const ToolTest::Result two = run({ "show", path, path });
  EXPECT_EQ(two.out, r.out + "\n" + r.out);
}

// Control characters reach JSON escaped and the terminal as visible escapes;
// text the library cannot decode is given as the library decodes it, and
// the output stays valid JSON.
TEST(Show, hostileTextIsEscaped)
{
  // The literal is split because a hex escape takes in every hex digit after it, and "b" is one:
  // "\x01b" would not be the byte 01 followed by b.
  const std::string title = bytes("a\x01"
                                  "b\x1b[31mc\x7f");
  // Each body starts with its encoding byte: 0 for Latin-1, 1 for UTF-16 with a byte order mark, 3
  // for UTF-8. In TALB, ff fe marks little-endian, so 00 d8 is the high surrogate D800, and the
  // "A" after it is no partner for it.
  const std::string frames =
      frame("TIT2", bytes("\0") + title) + // Latin-1
      frame("TPE1", bytes("\x03"
                          "ok \xff\xfe bad")) +              // broken UTF-8
      frame("TALB", bytes("\x01\xff\xfe\x00\xd8\x41\x00")) + // lone surrogate
      frame("TCON", bytes("\x03"
                          "caf\xc3\xa9 \xc2\x9b"
                          "x")); // C1 control
  const auto copy = TestUtil::ScopedCopy::fromBytes(
      id3v24Tag(frames) + TestUtil::readFile(TestUtil::dataPath("mpeg/cbr.mp3")), "hostile.mp3");

  const json j = showJson(copy.path());
  ASSERT_TRUE(j.is_object());
  // Parsing undoes the JSON escapes, so the title must equal the original bytes.
  EXPECT_EQ(j["properties"]["TITLE"], json::array({ title }));
  Orvalo::FileRef ref(copy.c_str());
  EXPECT_EQ(j["properties"], propertiesAsJson(ref.properties()));

  const ToolTest::Result text = run({ "show", copy.path() });
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("TITLE=a\\x01b\\x1b[31mc\\x7f\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("GENRE=caf\xc3\xa9 \\u009bx\n"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.out.find('\x01'), std::string::npos);
}

// MP2 from ffmpeg and Layer I streams are MPEG by their names, and a set
// writes their tags.
TEST(Show, mp2AndMp1AreMpeg)
{
  const struct
  {
    const char *fixture;
    // The copy gets this name, as the extension is part of what is tested.
    const char *name;
    int layer;
  } cases[] = { { "mpeg/layer2.mp2", "song.mp2", 2 }, { "mpeg/layer1-44100.mp1", "song.mp1", 1 } };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const TestUtil::ScopedCopy copy(c.fixture, c.name);
    const ToolTest::Result set = run({ "set", copy.path(), "TITLE=Layered" });
    EXPECT_EQ(set.status, 0) << set.err;
    const json j = showJson(copy.path());
    EXPECT_EQ(j["format"], "MPEG");
    EXPECT_EQ(j["audio"]["mpeg"]["layer"], c.layer);
    EXPECT_EQ(j["properties"]["TITLE"], json({ "Layered" }));
  }
}
