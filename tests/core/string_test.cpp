/*
 * Checks what String makes of bytes, wide text and single characters, and how it renders, parses,
 * searches, splits, compares and shares its text, with a short look at StringList. Larger sets of
 * cases sit in a table local to the test, and a loop runs them and adds the row's name or input to
 * the failure message, so a new case is usually one more row. Decoded text is mostly compared
 * through units(), which shows the stored 16-bit units themselves; plain char literals serve where
 * Latin-1 is enough.
 */
#include "orvalo/core/string.h"
#include "orvalo/core/stringlist.h"
#include "support/bytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

using Orvalo::ByteVector;
using Orvalo::String;
using Orvalo::StringList;

namespace {

using TestUtil::bytes;

// Units as a wide string, so failures print them.
std::wstring units(const String &s) { return s.toWString(); }

// U+1F3B5 as a surrogate pair.
const std::wstring musicalNote{ wchar_t(0xd83c), wchar_t(0xdfb5) };

} // namespace

// Plain UTF16 needs a byte-order mark: FE FF 00 41 is read big-endian as 0x0041, while 41 00
// without a mark gives empty text. A zero unit ends the result, but UTF-8 is validated as a whole
// before that cut, so 41 00 FF yields nothing rather than "A".
TEST(String, decodesBytesInEveryEncoding)
{
  const struct
  {
    const char *name;
    ByteVector input;
    String::Type type;
    // A character beyond U+FFFF is expected as two surrogate units even where wchar_t has 32 bits,
    // hence musicalNote and not a single wide character.
    std::wstring expected;
  } cases[] = {
    { "UTF16 little-endian mark", bytes({ 0xff, 0xfe, 0x41, 0x00 }), String::UTF16, L"A" },
    { "UTF16 big-endian mark", bytes({ 0xfe, 0xff, 0x00, 0x41 }), String::UTF16, L"A" },
    { "UTF16 without mark", bytes({ 0x41, 0x00 }), String::UTF16, L"" },
    { "UTF16 single byte", bytes({ 0xff }), String::UTF16, L"" },
    { "UTF16 mark only", bytes({ 0xff, 0xfe }), String::UTF16, L"" },
    { "UTF16 surrogate pair", bytes({ 0xff, 0xfe, 0x3c, 0xd8, 0xb5, 0xdf }), String::UTF16,
      musicalNote },
    { "UTF16LE odd byte ignored", bytes({ 0x41, 0x00, 0x42 }), String::UTF16LE, L"A" },
    { "UTF16BE", bytes({ 0x00, 0x41, 0x01, 0x41 }), String::UTF16BE, L"A\u0141" },
    { "UTF16LE cut at terminator", bytes({ 0x41, 0x00, 0x00, 0x00, 0x42, 0x00 }), String::UTF16LE,
      L"A" },
    { "Latin1 high byte", bytes({ 0xe9 }), String::Latin1, L"\u00e9" },
    { "Latin1 cut at terminator", bytes({ 0x41, 0x00, 0x42 }), String::Latin1, L"A" },
    { "UTF8 two bytes", bytes({ 0x63, 0xc3, 0xa9 }), String::UTF8, L"c\u00e9" },
    { "UTF8 four bytes", bytes({ 0xf0, 0x9f, 0x8e, 0xb5 }), String::UTF8, musicalNote },
    { "UTF8 keeps a byte-order mark", bytes({ 0xef, 0xbb, 0xbf, 0x41 }), String::UTF8, L"\ufeffA" },
    { "UTF8 cut at terminator", bytes({ 0x41, 0x00, 0x42 }), String::UTF8, L"A" },
    { "UTF8 malformed behind terminator", bytes({ 0x41, 0x00, 0xff }), String::UTF8, L"" },
    { "UTF16 terminator behind the mark", bytes({ 0xfe, 0xff, 0x00, 0x00, 0x00, 0x41 }),
      String::UTF16, L"" },
    { "Latin1 terminator first", bytes({ 0x00, 0x41 }), String::Latin1, L"" },
    { "empty", ByteVector(), String::UTF8, L"" },
  };
  for(const auto &c : cases)
    EXPECT_EQ(units(String(c.input, c.type)), c.expected) << c.name;
}

// One bad sequence discards the good text around it: 41 42 FF gives an empty string, not "AB". The
// rows cover values that a lenient decoder would accept, such as E0 80 AF, which carries 0x2F in
// three bytes, ED A0 80, which is 0xD800, and F4 90 80 80, which is 0x110000.
TEST(String, rejectsMalformedUTF8Entirely)
{
  const struct
  {
    const char *name;
    ByteVector input;
  } cases[] = {
    { "overlong two-byte zero", bytes({ 0xc0, 0x80 }) },
    { "overlong three-byte slash", bytes({ 0xe0, 0x80, 0xaf }) },
    { "overlong four-byte", bytes({ 0xf0, 0x80, 0x80, 0x80 }) },
    { "encoded high surrogate", bytes({ 0xed, 0xa0, 0x80 }) },
    { "encoded low surrogate", bytes({ 0xed, 0xbf, 0xbf }) },
    { "above U+10FFFF", bytes({ 0xf4, 0x90, 0x80, 0x80 }) },
    { "five-byte lead", bytes({ 0xf8, 0x88, 0x80, 0x80, 0x80 }) },
    { "lone continuation byte", bytes({ 0x41, 0x80 }) },
    { "lead without continuation", bytes({ 0xc3, 0x41 }) },
    { "cut off at the end", bytes({ 0x41, 0xe2, 0x82 }) },
    { "byte FF", bytes({ 0x41, 0x42, 0xff }) },
  };
  for(const auto &c : cases) {
    EXPECT_TRUE(String(c.input, String::UTF8).isEmpty()) << c.name;
    const std::string text(c.input.data(), c.input.size());
    EXPECT_TRUE(String(text, String::UTF8).isEmpty()) << c.name;
    // No input in the table holds a zero byte, so the C string carries the full sequence. A row
    // with a zero would be cut short here and test something else.
    EXPECT_TRUE(String(text.c_str(), String::UTF8).isEmpty()) << c.name;
  }
}

// Latin1 keeps the low byte of a unit, so 0x0141 becomes 0x41. UTF-8 joins a pair first: D83C DFB5
// is 0x10000 + (0x3C << 10) + 0x3B5 = 0x1F3B5, written in four bytes. A surrogate without its
// partner makes the whole result empty.
TEST(String, rendersEveryEncoding)
{
  // Both halves are present but in the wrong order. The leading A shows that valid text before the
  // fault is dropped too.
  const std::wstring lowHigh{ L'A', wchar_t(0xdc00), wchar_t(0xd800) };
  const struct
  {
    const char *name;
    String input;
    String::Type type;
    ByteVector expected;
  } cases[] = {
    { "UTF16 writes a little-endian mark", String("A"), String::UTF16,
      bytes({ 0xff, 0xfe, 0x41, 0x00 }) },
    { "UTF16 of empty is the mark", String(), String::UTF16, bytes({ 0xff, 0xfe }) },
    { "UTF16BE", String("A"), String::UTF16BE, bytes({ 0x00, 0x41 }) },
    { "UTF16LE", String("A"), String::UTF16LE, bytes({ 0x41, 0x00 }) },
    { "Latin1 truncates wide units", String(L"\u0141"), String::Latin1, bytes({ 0x41 }) },
    { "UTF8 two bytes", String(L"\u00e9"), String::UTF8, bytes({ 0xc3, 0xa9 }) },
    { "UTF8 combines a surrogate pair", String(musicalNote), String::UTF8,
      bytes({ 0xf0, 0x9f, 0x8e, 0xb5 }) },
    { "UTF8 lone high surrogate", String(std::wstring{ wchar_t(0xd800) }), String::UTF8,
      ByteVector() },
    { "UTF8 high surrogate before a letter", String(std::wstring{ wchar_t(0xd800), L'A' }),
      String::UTF8, ByteVector() },
    { "UTF8 reversed pair", String(lowHigh), String::UTF8, ByteVector() },
    { "unknown type", String("A"), static_cast<String::Type>(7), ByteVector() },
  };
  for(const auto &c : cases) {
    EXPECT_EQ(c.input.data(c.type), c.expected) << c.name;
    // to8Bit() makes the same bytes on its own.
    if(c.type == String::Latin1 || c.type == String::UTF8) {
      // The flag selects UTF-8 when true and Latin-1 when false, so the two 8-bit types map
      // directly onto it.
      EXPECT_EQ(c.input.to8Bit(c.type == String::UTF8),
                std::string(c.expected.data(), c.expected.size()))
          << c.name;
    }
  }
}

TEST(String, roundTripsThroughEveryEncoding)
{
  // These characters take one, two, two, three and four bytes in UTF-8, and the last is a
  // surrogate pair in UTF-16.
  const String wide(std::wstring(L"a\u00e9\u0141\u4e2d") + musicalNote);
  // Latin1 needs a text of its own, with no unit above 0xFF, because wider units lose their high
  // byte and could not come back.
  const String latin(L"a\u00e9\u00ff");
  for(String::Type t : { String::UTF16, String::UTF16BE, String::UTF16LE, String::UTF8 })
    EXPECT_EQ(units(String(wide.data(t), t)), units(wide)) << t;
  EXPECT_EQ(units(String(latin.data(String::Latin1), String::Latin1)), units(latin));
  // The cast keeps this building where u8 literals have the type char8_t, as they do from C++20
  // on.
  EXPECT_EQ(wide.to8Bit(true),
            std::string(reinterpret_cast<const char *>(u8"a\u00e9\u0141\u4e2d\U0001F3B5")));
  EXPECT_STREQ(wide.toCString(true), wide.to8Bit(true).c_str());
  EXPECT_EQ(latin.to8Bit(false), "a\xe9\xff");
}

// The byte order means opposite things for the two wide forms. A wide string is kept under UTF16BE
// and swapped under UTF16LE, so 0x0041 becomes 0x4100; a single wchar_t is kept under UTF16LE and
// swapped under UTF16BE.
TEST(String, decodesWideInput)
{
  const struct
  {
    const char *name;
    // Already decoded when the loop starts: the rows call different constructors, so the type is
    // part of the call and not a column.
    String input;
    std::wstring expected;
  } cases[] = {
    { "UTF16BE takes units unchanged", String(L"AB", String::UTF16BE), L"AB" },
    { "UTF16LE swaps bytes", String(L"AB", String::UTF16LE), L"\u4100\u4200" },
    { "UTF16 with mark FEFF", String(L"\ufeffAB", String::UTF16), L"AB" },
    { "UTF16 with mark FFFE swaps", String(L"\ufffe\u4100", String::UTF16), L"A" },
    { "UTF16 without mark", String(L"AB", String::UTF16), L"" },
    { "8-bit type", String(L"AB", String::Latin1), L"" },
    { "high bits dropped", String(std::wstring{ wchar_t(0x10041) }, String::UTF16BE), L"A" },
    { "zero units kept", String(std::wstring(L"A\0B", 3), String::UTF16BE),
      std::wstring(L"A\0B", 3) },
    { "unit UTF16LE unchanged", String(L'A', String::UTF16LE), L"A" },
    { "unit UTF16BE swapped", String(L'A', String::UTF16BE), L"\u4100" },
    { "unit UTF16 refused", String(L'\ufeff', String::UTF16), L"" },
    { "unit 8-bit type refused", String(L'A', String::UTF8), L"" },
    { "char Latin1", String('\xe9', String::Latin1), L"\u00e9" },
    { "char UTF8 non-ASCII refused", String('\xe9', String::UTF8), L"" },
  };
  for(const auto &c : cases)
    EXPECT_EQ(units(c.input), c.expected) << c.name;
}

TEST(String, assignmentDecodesAsDocumented)
{
  // One object takes all the assignments, so each must fully replace the text before it. Char
  // input is read as Latin-1, wide input is stored as it is.
  String s;
  s = "\xe9";
  EXPECT_EQ(units(s), L"\u00e9");
  s = bytes({ 0xe9, 0x00, 0x41 });
  EXPECT_EQ(units(s), L"\u00e9");
  s = L"\u0141";
  EXPECT_EQ(units(s), L"\u0141");
  s = L'\u0141';
  EXPECT_EQ(units(s), L"\u0141");
  s = std::string("ab");
  EXPECT_EQ(units(s), L"ab");
  s.clear();
  EXPECT_TRUE(s.isEmpty());
}

// The parsed number is returned even when ok is false, so "42x" gives 42. Leading white space is
// accepted, trailing is not. INT_MAX and INT_MIN themselves report false, which makes 2147483646
// and -2147483647 the outermost accepted values.
TEST(String, toIntParsesWholeDecimalNumbersWithinLimits)
{
  const struct
  {
    const char *text;
    int value;
    bool ok;
  } cases[] = {
    { "42", 42, true },
    { "42x", 42, false },
    { "", 0, false },
    { "-", 0, false },
    { "x1", 0, false },
    { "-17", -17, true },
    { "+3", 3, true },
    { " 7", 7, true },
    { "7 ", 7, false },
    { "2147483646", 2147483646, true },
    { "-2147483647", -2147483647, true },
    { "2147483647", INT_MAX, false },
    { "-2147483648", INT_MIN, false },
  };
  for(const auto &c : cases) {
    // Starts as the opposite of the expected flag, so a toInt() that never wrote to it would fail.
    bool ok = !c.ok;
    EXPECT_EQ(String(c.text).toInt(&ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(String(c.text).toInt(), c.value) << c.text;
  }
  for(const char *tooLarge :
      { "2147483648", "99999999999999999999999", "-99999999999999999999999" }) {
    // For numbers beyond int just the flag is checked; the returned value is left open.
    bool ok = true;
    String(tooLarge).toInt(&ok);
    EXPECT_FALSE(ok) << tooLarge;
  }
}

TEST(String, numberPrintsDecimal)
{
  EXPECT_EQ(String::number(-5), "-5");
  EXPECT_EQ(String::number(0), "0");
  // INT_MIN has no positive counterpart in int, so printing it by negating first would overflow.
  EXPECT_EQ(String::number(INT_MIN), "-2147483648");
  EXPECT_EQ(String::number(INT_MAX), "2147483647");
}

// The five are space, tab, line feed, form feed and carriage return. Vertical tab and no-break
// space stay, as does white space inside the text.
TEST(String, stripWhiteSpaceRemovesOnlyFiveUnits)
{
  const struct
  {
    const wchar_t *input;
    const wchar_t *expected;
  } cases[] = {
    { L" \t\n\f\rabc \r", L"abc" },
    { L"\vabc\v", L"\vabc\v" },
    { L"\u00a0a\u00a0", L"\u00a0a\u00a0" },
    { L"  a b  ", L"a b" },
    { L" \t ", L"" },
    { L"", L"" },
  };
  for(const auto &c : cases)
    EXPECT_EQ(units(String(c.input).stripWhiteSpace()), c.expected) << String(c.input);
}

TEST(String, upperChangesOnlyAsciiLetters)
{
  EXPECT_EQ(units(String(L"stra\u00dfe").upper()), L"STRA\u00dfE");
  // The backtick and the brace are the direct neighbours of a and z in ASCII, so a range that is
  // off by one shows up here.
  EXPECT_EQ(units(String(L"`az{\u00e9").upper()), L"`AZ{\u00e9");
}

TEST(String, searchesAndPieces)
{
  const String abab("abab");
  EXPECT_EQ(abab.find("b"), 1);
  EXPECT_EQ(abab.find("b", 2), 3);
  EXPECT_EQ(abab.find("x"), -1);
  // An empty pattern matches at the very end, position 4, but not beyond it.
  EXPECT_EQ(abab.find("", 4), 4);
  EXPECT_EQ(abab.find("", 5), -1);
  EXPECT_EQ(abab.rfind("ab"), 2);
  // The second argument is the last position where a match may start, so the "ab" at 2 is passed
  // over for the one at 0.
  EXPECT_EQ(abab.rfind("ab", 1), 0);
  EXPECT_EQ(abab.rfind("ba", 0), -1);
  EXPECT_TRUE(abab.startsWith("ab"));
  EXPECT_TRUE(abab.startsWith(""));
  EXPECT_FALSE(abab.startsWith("ababa"));
  EXPECT_FALSE(abab.startsWith("b"));
  // A count that is too large is cut to what remains, and a start beyond the end gives empty text,
  // where std::string would throw.
  EXPECT_EQ(String("abc").substr(1, 100), "bc");
  EXPECT_EQ(String("abc").substr(1, 1), "b");
  EXPECT_EQ(String("abc").substr(3), "");
  EXPECT_EQ(String("abc").substr(9), "");
}

// Two separators make three pieces, so "a,b," ends with an empty one. Empty input still gives one
// empty piece, and an empty separator leaves the text whole.
TEST(String, splitKeepsEmptyPieces)
{
  const struct
  {
    const char *input;
    const char *separator;
    std::vector<std::string> expected;
  } cases[] = {
    { "a,b,", ",", { "a", "b", "" } }, { ",a", ",", { "", "a" } },         { "", ",", { "" } },
    { "abc", ",", { "abc" } },         { "a::b:c", "::", { "a", "b:c" } }, { "a,b", "", { "a,b" } },
  };
  for(const auto &c : cases) {
    // The member and the static function must give the same pieces.
    for(const StringList &pieces :
        { String(c.input).split(c.separator), StringList::split(c.input, c.separator) }) {
      std::vector<std::string> got;
      for(const auto &p : pieces)
        got.push_back(p.to8Bit());
      EXPECT_EQ(got, c.expected) << c.input << " / " << c.separator;
    }
  }
}

TEST(String, comparisons)
{
  const String e(L"\u00e9");
  EXPECT_TRUE(e == "\xe9");
  EXPECT_TRUE(e == L"\u00e9");
  // The low byte of 0x0141 is 0x41, so a comparison that narrowed the units would wrongly succeed.
  EXPECT_FALSE(String(L"\u0141") == "\x41");
  EXPECT_FALSE(String("ab") == "abc");
  EXPECT_FALSE(String("abc") == "ab");
  EXPECT_TRUE(String("") == "");
  EXPECT_TRUE(String("ab") != L"a");

  const struct
  {
    const char *a;
    const char *b;
    bool less;
  } order[] = {
    { "A", "B", true },     { "B", "a", true },    { "ab", "abc", true },
    { "abc", "ab", false }, { "ab", "ab", false }, { "", "a", true },
  };
  for(const auto &c : order)
    EXPECT_EQ(String(c.a) < String(c.b), c.less) << c.a << " < " << c.b;
  // Order goes by unit value, through embedded zero units.
  EXPECT_TRUE(String(L"\u0100") < String(L"\uffff"));
  // The first differing unit decides before length does: 0xFFFF is above 0x0100 although its
  // string is shorter.
  EXPECT_FALSE(String(L"\uffff") < String(L"\u0100a"));
  // Stopping at the zero unit would make the two equal and this false.
  EXPECT_TRUE(String(std::wstring(L"a\0b", 3)) < String(std::wstring(L"a\0c", 3)));
  EXPECT_FALSE(String(std::wstring(L"a\0c", 3)) < String(std::wstring(L"a\0b", 3)));
}

TEST(String, predicatesAndNull)
{
  EXPECT_TRUE(String().isLatin1());
  EXPECT_TRUE(String().isAscii());
  EXPECT_TRUE(String(L"\u00e9").isLatin1());
  EXPECT_FALSE(String(L"\u00e9").isAscii());
  EXPECT_FALSE(String(L"\u0141").isLatin1());

  EXPECT_TRUE(String::null.isNull());
  EXPECT_TRUE(String::null.isEmpty());
  const String copy(String::null);
  // Being null does not survive copying: the copy is merely empty and equals String(). Code that
  // receives a copy can rely on isEmpty() but not on isNull().
  EXPECT_FALSE(copy.isNull());
  EXPECT_FALSE(String().isNull());
  EXPECT_EQ(copy, String());
}

TEST(String, modifyingACopyLeavesTheOriginal)
{
  const String original("abc");
  String appended(original);
  appended += "d";
  String indexed(original);
  // Non-const indexing hands out a writable unit, so the text must be separated from the original
  // before the write. The same goes for begin() below.
  indexed[0] = L'x';
  String iterated(original);
  *iterated.begin() = L'y';

  EXPECT_EQ(original, "abc");
  EXPECT_EQ(appended, "abcd");
  EXPECT_EQ(indexed, "xbc");
  EXPECT_EQ(iterated, "ybc");

  // A change never alters the rest of the text, whoever shares it.
  const String withZero(std::wstring(L"a\0b", 3));
  String changed(withZero);
  // The append has to go by length; ending the old text at its zero unit would lose the b and
  // leave a size of 2.
  changed += L'c';
  EXPECT_EQ(changed.size(), 4u);
  EXPECT_EQ(withZero.size(), 3u);
}

TEST(String, changingAnEmptyStringLeavesOtherEmptyOnes)
{
  // If empty strings share one text, a write made without separating it first would appear in the
  // others. That is why new empty strings and String::null are checked after the changes.
  String appended;
  appended += "a";
  String added;
  added += L'b';
  String iterated;
  EXPECT_TRUE(iterated.begin() == iterated.end());
  const String piece = String("xyz").substr(1, 1);
  const String upper = String("q").upper();
  const String none = String("q").substr(5);

  EXPECT_EQ(appended, "a");
  EXPECT_EQ(added, "b");
  EXPECT_EQ(piece, "y");
  EXPECT_EQ(upper, "Q");
  EXPECT_TRUE(none.isEmpty());
  EXPECT_TRUE(String().isEmpty());
  EXPECT_TRUE(String::null.isEmpty());
  EXPECT_STREQ(String().toCString(), "");
}

TEST(String, wholeSubstringSharesText)
{
  const String s("shared text");
  // Compares addresses, not contents: when nothing is cut off, the result must reuse the text
  // instead of copying it.
  EXPECT_EQ(s.substr(0).toCWString(), s.toCWString());
  EXPECT_EQ(s.stripWhiteSpace().toCWString(), s.toCWString());
}

TEST(String, appendsKeepTheirOwnUnits)
{
  String s("a");
  s += "\xe9";
  s += L"\u0141";
  s += '\xff';
  s += String("z");
  EXPECT_EQ(units(s), L"a\u00e9\u0141\u00ffz");
  EXPECT_EQ(units("<" + String("x") + ">"), L"<x>");

  std::ostringstream out;
  // Streaming writes Latin-1, so U+00E9 comes out as the single byte E9, and a list is joined with
  // spaces.
  out << String(L"\u00e9") << ' ' << StringList::split("a,b", ",");
  EXPECT_EQ(out.str(), "\xe9 a b");
}

TEST(StringList, joinsAndDecodesLists)
{
  EXPECT_EQ(StringList().toString(", "), "");
  StringList list("a");
  // append() can be chained, and appending a list adds its elements to this one.
  list.append("b").append(StringList("c"));
  EXPECT_EQ(list.toString(", "), "a, b, c");

  Orvalo::ByteVectorList vectors;
  vectors.append(bytes({ 0xc3, 0xa9 }));
  vectors.append(bytes({ 0x41 }));
  const StringList decoded(vectors, String::UTF8);
  // Must stop the test on failure, since the lines below index both elements.
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_EQ(units(decoded[0]), L"\u00e9");
  EXPECT_EQ(decoded[1], "A");
}
