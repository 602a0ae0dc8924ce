// The program's JSON writer against nlohmann's dump, which wrote the
// program's JSON before: the same bytes for the same values.

#include "tools/json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

using Tool::JsonWriter;
using Ordered = nlohmann::ordered_json;

namespace {

std::string dumped(const Ordered &j, int indent = -1)
{
  return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Writes a lone string as the whole document, so the result is just the quoted and escaped text.
std::string written(const std::string &s)
{
  std::string out;
  JsonWriter(out).value(s);
  return out;
}

// Random bytes, most of them above 0x7f so that broken and whole UTF-8
// sequences of every kind turn up.
std::string randomBytes(std::mt19937 &random)
{
  static const unsigned char interesting[] = { 0x00, 0x0a, 0x1f, '"',  '\\', 'a',  0x7f, 0x80,
                                               0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc2, 0xdf,
                                               0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff };
  // Lengths run from 0 to 7, which takes in the empty string and leaves room for a four-byte
  // sequence with other bytes around it.
  std::string s(random() % 8, '\0');
  for(char &c : s)
    c = static_cast<char>(random() % 2 ? interesting[random() % sizeof interesting] : random());
  return s;
}

} // namespace

TEST(JsonWriter, stringsAreEscapedAndRepairedAsBefore)
{
  // Whole UTF-8 sequences stand beside broken ones. The comparison is by bytes, so the number of
  // replacement characters for a broken sequence has to agree too, not just the fact that it was
  // repaired.
  const std::vector<std::string> cases = { "",
                                           "plain",
                                           "\"quoted\" \\ back",
                                           std::string("\0\x01\x08\x09\x0a\x0b\x0c\x0d\x1f\x7f",
                                                       10),
                                           "caf\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e",
                                           "\xff",
                                           "\x80\x80",
                                           "\xc0\xaf",
                                           "\xc1\xbf",
                                           "\xe0\x80\xaf",
                                           "\xe0\xa0",
                                           "\xed\xa0\x80",
                                           "\xed\x9f\xbf",
                                           "\xf0\x8f\xbf\xbf",
                                           "\xf4\x90\x80\x80",
                                           "\xf4\x8f\xbf\xbf",
                                           "\xf5\x80",
                                           "a\xe2\x82",
                                           "a\xe2\x82x",
                                           "\xf0\x9f\x98",
                                           "\xf0\x9f\x98\xe2\x82\xac",
                                           "\xc3" };
  for(const std::string &s : cases)
    EXPECT_EQ(written(s), dumped(Ordered(s))) << testing::PrintToString(s);

  // A fixed seed gives the same strings on every run, so a failure can be repeated. ASSERT ends
  // the test at the first mismatch instead of reporting thousands.
  std::mt19937 random(16);
  for(int i = 0; i < 20000; ++i) {
    const std::string s = randomBytes(random);
    ASSERT_EQ(written(s), dumped(Ordered(s))) << testing::PrintToString(s);
  }
}

TEST(JsonWriter, documentsAreLaidOutAsBefore)
{
  // ordered_json keeps keys in the order they were added, as the writer emits them in the order of
  // its calls. The plain json type sorts its keys, and the bytes would differ.
  Ordered details;
  details["version"] = "1";
  details["frames"] = 4294967295u;
  details["vbr_header"] = nullptr;
  details["blocks"] = Ordered::array({ "STREAMINFO", "PICTURE" });
  Ordered j;
  // The stray byte is there so that repair is also checked for a member inside a document.
  j["path"] = "a\xff.mp3";
  j["valid"] = true;
  j["tags"] = Ordered::array();
  j["audio"] = { { "length_ms", -1 }, { "empty", Ordered::object() }, { "mpeg", details } };
  j["properties"] = { { "ARTIST", { "One", "Two" } }, { "TITLE", { "" } } };
  j["unsupported"] = Ordered::array();
  // The largest unsigned and the smallest signed 64-bit values. The second is written as a
  // subtraction because 9223372036854775808 does not fit in a long long literal.
  j["big"] = 18446744073709551615ull;
  j["small"] = -9223372036854775807ll - 1;

  // -1 means one line, and 0 means line breaks with no leading spaces, so the two must not be
  // treated alike.
  for(int indent : { -1, 0, 2, 4 }) {
    // The details, written apart at the depth they take, then put in.
    std::string detailsText;
    // The 2 is the depth of the enclosing objects, the root and "audio". With an indent of 4 the
    // members of this object start at column 12 and its closing brace at column 8, as they do when
    // dumped in place.
    JsonWriter(detailsText, indent, 2)
        .beginObject()
        .member("version", "1")
        .member("frames", 4294967295u)
        .member("vbr_header", nullptr)
        .key("blocks")
        .beginArray()
        .value("STREAMINFO")
        .value(std::string("PICTURE"))
        .endArray()
        .endObject();

    std::string out;
    JsonWriter w(out, indent);
    w.beginObject().member("path", "a\xff.mp3").member("valid", true);
    w.key("tags").beginArray().endArray();
    w.key("audio").beginObject().member("length_ms", -1);
    w.key("empty").beginObject().endObject();
    // The finished text goes in as the value of "mpeg", so it must have been written with the same
    // indent and the right depth.
    w.key("mpeg").fragment(detailsText).endObject();
    w.key("properties").beginObject();
    // Library strings, standard strings and literals are mixed on purpose: the kind of argument
    // must not affect the output.
    w.key(Orvalo::String("ARTIST")).beginArray().value(Orvalo::String("One")).value("Two");
    w.endArray();
    w.key(std::string("TITLE")).beginArray().value(Orvalo::String()).endArray().endObject();
    w.key("unsupported").beginArray().endArray();
    w.member("big", 18446744073709551615ull).member("small", -9223372036854775807ll - 1);
    w.endObject();
    EXPECT_EQ(out, dumped(j, indent)) << "indent " << indent;
  }

  std::string nothing;
  // A key needs a value for the document to stay valid JSON, so an empty fragment is written as
  // null.
  JsonWriter(nothing).beginObject().key("details").fragment("").endObject();
  EXPECT_EQ(nothing, "{\"details\":null}");
}

// The writer encodes library strings itself, without the copy that
// String::to8Bit() makes; the bytes must be the same.
TEST(JsonWriter, libraryStringsGiveTheBytesOfTo8Bit)
{
  // The units 0xd834 0xdd1e form a pair for U+1D11E; the neighbouring cases split, reverse or
  // repeat its halves. They are listed as numbers so that the pair stays two units even where
  // wchar_t has 32 bits.
  const std::vector<std::wstring> cases = {
    L"",
    L"ascii",
    L"caf\u00e9",
    L"\u20ac and \u00ff",
    { 0xd834, 0xdd1e },
    { L'a', 0xd834 },
    { 0xdd1e, L'a' },
    { 0xd834, L'a' },
    { 0xd834, 0xd834, 0xdd1e },
    { L'x', 0x7f, 0x80, 0xffff },
    std::wstring(1, L'\0'),
  };
  for(const std::wstring &w : cases) {
    const Orvalo::String s(w);
    // Text already in the string has to survive, because appendUtf8 adds to the end.
    std::string out = "kept";
    Tool::appendUtf8(out, s);
    EXPECT_EQ(out, "kept" + s.to8Bit(true)) << testing::PrintToString(s.to8Bit(true));
  }

  std::mt19937 random(8);
  // Holds the edges where the encoded length changes, 0x7f to 0x80 and 0x7ff to 0x800, and both
  // ends of the two surrogate ranges. Random picks put whole pairs and lone halves next to each
  // other.
  const wchar_t units[] = { L'a',   0x7f,   0x80,   0xe9,   0x7ff,  0x800,  0xd7ff,
                            0xd800, 0xdbff, 0xdc00, 0xdfff, 0xe000, 0xfffd, 0xffff };
  for(int i = 0; i < 5000; ++i) {
    std::wstring w(random() % 6, L'\0');
    for(wchar_t &c : w)
      c = units[random() % (sizeof units / sizeof units[0])];
    const Orvalo::String s(w);
    std::string out;
    Tool::appendUtf8(out, s);
    ASSERT_EQ(out, s.to8Bit(true));
    // Written as a value and as a key, the same as the bytes of to8Bit().
    std::string written;
    // One string serves as key and value, so both paths are checked against the same bytes. On the
    // expected side, a list holding one pair that starts with a string becomes an object with one
    // member.
    JsonWriter(written).beginObject().key(s).value(s).endObject();
    ASSERT_EQ(written, dumped(Ordered({ { s.to8Bit(true), s.to8Bit(true) } })));
  }
}
