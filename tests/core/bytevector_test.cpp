/*
 * Pins down the byte vector's copy-on-write storage, its searching and editing, and its
 * conversions to and from integers, floats, hex and Base64, then the splitting and joining of byte
 * vector lists. Copies and slices look into one shared block until one of them is written, so many
 * tests keep a second holder alive and check that it did not change. Bad offsets and short or
 * malformed input are expected to give a neutral result such as -1, zero or an empty vector. The
 * searching, replacing, Base64 and splitting tests run through tables of cases, where a new case
 * is one more row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorlist.h"
#include "support/bytes.h"

using namespace Orvalo;

namespace {

using TestUtil::bytes;
using TestUtil::str;

} // namespace

TEST(ByteVector, copiesAndSlicesShareUntilWritten)
{
  ByteVector original("abcdef");
  ByteVector copy(original);
  ByteVector slice = original.mid(2, 3);
  // The addresses are read through const references because the non-const data() detaches, which
  // would break the very sharing being checked.
  const char *shared = static_cast<const ByteVector &>(original).data();
  EXPECT_EQ(shared, static_cast<const ByteVector &>(copy).data());
  // A slice is a window into the same block, here starting 2 bytes in.
  EXPECT_EQ(shared + 2, static_cast<const ByteVector &>(slice).data());

  copy.data()[0] = 'X';
  slice[0] = 'Y';
  EXPECT_EQ("abcdef", str(original));
  EXPECT_EQ("Xbcdef", str(copy));
  EXPECT_EQ("Yde", str(slice));

  // Alone with its storage, a vector writes in place.
  const char *own = static_cast<const ByteVector &>(copy).data();
  // The first write already gave this vector its own block, so a second write must not move it.
  copy[1] = 'Z';
  EXPECT_EQ(own, static_cast<const ByteVector &>(copy).data());
}

TEST(ByteVector, sliceOutlivingItsSourceGrowsInPlace)
{
  ByteVector slice;
  {
    ByteVector source("0123456789");
    slice = source.mid(3, 4);
  }
  // The slice is now the last holder of a ten-byte block and its window ends before the old '7'.
  // Appending must put 'x' there and not bring the old byte back.
  slice.append('x');
  EXPECT_EQ("3456x", str(slice));
  slice.resize(2);
  EXPECT_EQ("34", str(slice));
  // Growing from 2 to 4 must fill with the given byte, not uncover the "56" that stood there
  // before.
  slice.resize(4, '!');
  EXPECT_EQ("34!!", str(slice));
}

TEST(ByteVector, resizeToTheSameSizeDoesNotDetach)
{
  ByteVector a("abc");
  ByteVector b(a);
  // A non-const call that changes nothing must leave the block shared.
  b.resize(3);
  EXPECT_EQ(static_cast<const ByteVector &>(a).data(), static_cast<const ByteVector &>(b).data());
}

// Being null is a matter of identity, not content: a copy of the null object is an ordinary empty
// vector, though the two compare equal.
TEST(ByteVector, nullIsOnlyTheStaticObject)
{
  EXPECT_TRUE(ByteVector::null.isNull());
  EXPECT_FALSE(ByteVector().isNull());
  EXPECT_FALSE(ByteVector(ByteVector::null).isNull());
  EXPECT_TRUE(ByteVector::null == ByteVector());
  EXPECT_TRUE(ByteVector::null.isEmpty());
  EXPECT_EQ(nullptr, ByteVector().data());
}

TEST(ByteVector, emptyVectorsGrowIndependently)
{
  const ByteVector source("abc");
  ByteVector empty;
  ByteVector copy(empty);
  ByteVector slice = source.mid(3);
  EXPECT_TRUE(slice.isEmpty());
  EXPECT_EQ(nullptr, slice.data());
  EXPECT_TRUE(empty.begin() == empty.end());
  // The two iterators come from two separate temporaries, so they match only if empty slices do
  // not keep their own place in the source.
  EXPECT_TRUE(source.mid(1, 0).rbegin() == source.mid(1, 0).rend());

  // The three vectors started out empty in different ways: by default, as a copy, and as a slice
  // at the end of a source. Growing one must not show in the others or in the source.
  empty.append(source);
  copy.resize(2, 'z');
  slice.append('!');
  EXPECT_EQ("abc", str(empty));
  EXPECT_EQ("zz", str(copy));
  EXPECT_EQ("!", str(slice));
  EXPECT_EQ("abc", str(source));

  // Shrunk to nothing and grown again, a vector takes no old bytes along.
  empty.resize(0);
  EXPECT_EQ(nullptr, empty.data());
  empty.resize(2);
  EXPECT_EQ(std::string(2, '\0'), str(empty));
}

TEST(ByteVector, constructionAndAccess)
{
  EXPECT_EQ("aaa", str(ByteVector(3u, 'a')));
  EXPECT_EQ("ab", str(ByteVector("ab\0cd", 5).mid(0, 2)));
  EXPECT_EQ(5u, ByteVector("ab\0cd", 5).size());
  // Without a length the text ends at its first zero byte. With an explicit length, as above, the
  // zero and what follows are kept.
  EXPECT_EQ("ab", str(ByteVector("ab\0cd")));
  EXPECT_EQ("ab", str(ByteVector::fromCString("ab\0cd")));
  EXPECT_EQ(4u, ByteVector::fromCString("ab\0cd", 4).size());
  // Reading one past the end with at() gives 0.
  EXPECT_EQ(0, ByteVector("abc").at(3));
  EXPECT_EQ('c', ByteVector("abc").at(2));

  ByteVector v("abc");
  v = 'z';
  EXPECT_EQ("z", str(v));
  v = "hello";
  EXPECT_EQ("hello", str(v));
  v.setData("xy", 1);
  EXPECT_EQ("x", str(v));
  EXPECT_TRUE(v.clear().isEmpty());
  const ByteVector abc("abc");
  // The vector is const so that the reverse iterators are the const ones, which have no reason to
  // detach.
  EXPECT_EQ("cba", std::string(abc.rbegin(), abc.rend()));
}

TEST(ByteVector, midClamps)
{
  EXPECT_TRUE(ByteVector("abc").mid(5, 10).isEmpty());
  EXPECT_EQ("bc", str(ByteVector("abc").mid(1, 100)));
  EXPECT_EQ("bc", str(ByteVector("abc").mid(1)));
  // Offsets count from the slice: mid(2, 3) is "cde", and position 1 of that is 'd'.
  EXPECT_EQ("d", str(ByteVector("abcdef").mid(2, 3).mid(1, 1)));

  // The sharing constructor stays inside the source window too.
  const ByteVector window = ByteVector("abcdef").mid(1, 3);
  // The window is "bcd". Asking for 100 bytes from position 1 must stop at 'd', although the block
  // behind it goes on with "ef".
  EXPECT_EQ("cd", str(ByteVector(window, 1, 100)));
  EXPECT_TRUE(ByteVector(window, 7, 2).isEmpty());
}

// The candidates are offset, offset + align, offset + 2 * align and so on, and the result is a
// position from the start of the vector, or -1. An empty pattern or an alignment of 0 finds
// nothing.
TEST(ByteVector, find)
{
  const ByteVector abab("abab");
  struct Case
  {
    const char *pattern;
    unsigned int offset;
    int align;
    int expected;
  };
  // The last row guards against wrapping: 0xffffffff plus the pattern's 2 bytes is 1 in 32 bits,
  // which would pass a plain comparison with the size.
  const Case cases[] = {
    { "", 0, 1, -1 },
    { "b", 1, 2, 1 },
    { "b", 0, 2, -1 },  // positions 0 and 2 hold 'a'
    { "ab", 1, 2, -1 }, // alignment counts from the offset: 1, 3
    { "ab", 0, 2, 0 },
    { "ab", 1, 1, 2 },
    { "ba", 0, 2, -1 },
    { "ba", 1, 2, 1 },
    { "ab", 0, 0, -1 },
    { "ab", 3, 1, -1 }, // would run past the end
    { "abab", 0, 1, 0 },
    { "ababa", 0, 1, -1 },
    { "b", 4, 1, -1 },
    { "b", 0, 0, -1 },
    { "ab", 0xffffffff, 1, -1 },
  };
  for(const Case &c : cases)
    EXPECT_EQ(c.expected, abab.find(ByteVector(c.pattern), c.offset, c.align))
        << c.pattern << " @" << c.offset << " /" << c.align;
  EXPECT_EQ(3, abab.find('b', 2, 1));
  EXPECT_EQ(-1, ByteVector().find('b'));

  // First bytes that start no match are passed over; a slice searches only its window.
  const ByteVector slice = ByteVector("xaxababa").mid(1, 6);
  EXPECT_EQ(2, slice.find(ByteVector("ab")));
  EXPECT_EQ(4, slice.find(ByteVector("ab"), 3));
  EXPECT_EQ(-1, slice.find(ByteVector("ba"), 4));
}

// The search runs backwards from the offset in steps of the alignment. Offset 0 means the last
// place where the pattern fits, not the first byte: "ab" from 0 gives 2, while from 1 it tries 1,
// then 0.
TEST(ByteVector, rfind)
{
  const ByteVector abab("abab");
  struct Case
  {
    const char *pattern;
    unsigned int offset;
    int align;
    int expected;
  };
  const Case cases[] = {
    { "ab", 0, 1, 2 },  { "ab", 1, 1, 0 },  { "ab", 3, 1, 2 }, // offset + size too large: start at the end
    { "ab", 0, 2, 2 },  { "ab", 1, 2, -1 },                    // candidates 1 only
    { "b", 0, 1, 3 },   { "b", 2, 1, 1 },   { "", 0, 1, -1 },  { "ababab", 0, 1, -1 },
    { "ab", 0, 0, -1 },
  };
  for(const Case &c : cases)
    EXPECT_EQ(c.expected, abab.rfind(ByteVector(c.pattern), c.offset, c.align))
        << c.pattern << " @" << c.offset << " /" << c.align;
}

TEST(ByteVector, containsAtAndEnds)
{
  const ByteVector v("abcdef");
  EXPECT_TRUE(v.containsAt("cd", 2));
  // The last two arguments bound the part of the pattern to compare, as a start and an end: from 1
  // up to 3 in "xcdx" is "cd". Read as a length, the 3 would take in the final 'x' and fail.
  EXPECT_TRUE(v.containsAt("xcdx", 2, 1, 3));
  EXPECT_FALSE(v.containsAt("ef", 5));
  EXPECT_FALSE(v.containsAt("", 0));
  // Starting at pattern position 2 leaves nothing of "ab" to compare, and an empty comparison
  // counts as no match.
  EXPECT_FALSE(v.containsAt("ab", 0, 2));
  EXPECT_FALSE(v.containsAt("ab", 0xffffffff));
  EXPECT_TRUE(v.startsWith("abc"));
  EXPECT_FALSE(v.startsWith(""));
  EXPECT_FALSE(v.startsWith("abcdefg"));
  EXPECT_TRUE(v.endsWith("ef"));
  EXPECT_FALSE(v.endsWith(""));
  EXPECT_FALSE(v.endsWith("zabcdef"));

  // The result is where a tail of the vector begins that equals the start of the pattern, as when
  // a marker is cut in two by a block boundary. "Og" begins at 2.
  EXPECT_EQ(2, ByteVector("xxOg").endsWithPartialMatch("OggS"));
  EXPECT_EQ(3, ByteVector("xxOO").endsWithPartialMatch("OggS"));
  // A complete match is not a partial one. The rows below also give -1: a vector shorter than the
  // pattern, and a one-byte pattern, which has no shorter beginning to match.
  EXPECT_EQ(-1, ByteVector("xxOggS").endsWithPartialMatch("OggS"));
  EXPECT_EQ(-1, ByteVector("Og").endsWithPartialMatch("OggS"));
  EXPECT_EQ(-1, ByteVector("xxO").endsWithPartialMatch("O"));
}

TEST(ByteVector, replace)
{
  struct Case
  {
    const char *input;
    const char *pattern;
    const char *with;
    const char *expected;
  };
  // The replacements are of equal, shorter and longer size than the pattern, since the result
  // keeps, loses or gains length accordingly.
  const Case cases[] = {
    { "a.b.c", ".", "-", "a-b-c" }, { "aXXbXXc", "XX", "YY", "aYYbYYc" },
    { "aXXbXXc", "XX", "", "abc" }, { "aXXbXX", "XX", "long", "alongblong" },
    { "aaaa", "aa", "b", "bb" }, // left to right, no overlap
    { "abc", "zz", "y", "abc" },    { "abc", "", "y", "abc" },
  };
  for(const Case &c : cases) {
    ByteVector v(c.input);
    // This second holder shares the block, so the replacement has to detach before it changes
    // anything.
    const ByteVector before(v);
    v.replace(ByteVector(c.pattern), ByteVector(c.with));
    EXPECT_EQ(c.expected, str(v)) << c.input;
    EXPECT_EQ(c.input, str(before));
  }

  // Replacing with a slice of the vector itself.
  ByteVector v("abab");
  // Both arguments share the block of the vector being rewritten, so they must keep their bytes
  // while it changes.
  v.replace(v.mid(0, 2), v.mid(2, 2));
  EXPECT_EQ("abab", str(v));
}

TEST(ByteVector, append)
{
  ByteVector v("ab");
  // The source is the vector being grown, so its bytes must survive the growth and its size must
  // be taken before it changes.
  v.append(v);
  EXPECT_EQ("abab", str(v));
  v.append(v.mid(1, 2));
  EXPECT_EQ("ababba", str(v));
  const ByteVector copy(v);
  v.append('!');
  EXPECT_EQ("ababba!", str(v));
  EXPECT_EQ("ababba", str(copy));
  EXPECT_EQ("ab!", str(ByteVector("ab") + ByteVector("!")));
}

// The flag is true for most significant byte first. When fewer bytes remain than the type holds,
// the value is made from those that are there, and from the end onwards it is 0.
TEST(ByteVector, integersInBothOrders)
{
  const ByteVector three = bytes({ 0x01, 0x02, 0x03 });
  EXPECT_EQ(0x010203u, three.toUInt(0u, 3u, true));
  EXPECT_EQ(0x030201u, three.toUInt(0u, 3u, false));
  EXPECT_EQ(0x010203u, three.toUInt(true));
  EXPECT_EQ(0x0203u, three.toUInt(1u, true));
  EXPECT_EQ(0x03u, three.toUInt(2u, false));
  EXPECT_EQ(0u, three.toUInt(3u, true));
  EXPECT_EQ(0u, three.toUInt(0u, 0u, true));
  EXPECT_EQ(0x0302u, three.toUShort(1u, false));
  EXPECT_EQ(0x03u, three.toUShort(2u, true));

  const ByteVector ffee = bytes({ 0xFF, 0xFE });
  // The same two bytes are 0xFFFE in one order and 0xFEFF in the other, so as signed values they
  // are -2 and -257.
  EXPECT_EQ(-2, ffee.toShort(true));
  EXPECT_EQ(65534, ffee.toUShort(true));
  EXPECT_EQ(-257, ffee.toShort(false));

  const ByteVector eight = bytes({ 0x80, 0, 0, 0, 0, 0, 0, 0x01 });
  EXPECT_EQ(std::numeric_limits<long long>::min() + 1, eight.toLongLong(true));
  EXPECT_EQ(0x0100000000000080LL, eight.toLongLong(false));
  EXPECT_EQ(0x01LL, eight.toLongLong(7u, true));
  // From offset 5 the bytes 00 00 01 remain. With the least significant first, the 1 is worth
  // 0x10000.
  EXPECT_EQ(0x10000LL, eight.toLongLong(5u, false));

  for(bool msb : { true, false }) {
    EXPECT_EQ(0xDEADBEEFu, ByteVector::fromUInt(0xDEADBEEFu, msb).toUInt(msb));
    EXPECT_EQ(-12345, ByteVector::fromShort(-12345, msb).toShort(msb));
    EXPECT_EQ(-1234567890123LL, ByteVector::fromLongLong(-1234567890123LL, msb).toLongLong(msb));
  }
  // A round trip would also pass if writing and reading were wrong in the same way, so the exact
  // bytes are fixed here.
  EXPECT_EQ(bytes({ 0x12, 0x34, 0x56, 0x78 }), ByteVector::fromUInt(0x12345678u, true));
  EXPECT_EQ(bytes({ 0x78, 0x56, 0x34, 0x12 }), ByteVector::fromUInt(0x12345678u, false));
  EXPECT_EQ(bytes({ 0x34, 0x12 }), ByteVector::fromShort(0x1234, false));
}

TEST(ByteVector, floats)
{
  // Unlike the integers, a float is not built from a partial field: three bytes for a four-byte
  // float give 0.
  EXPECT_EQ(0.0f, bytes({ 0x3F, 0x80, 0x00 }).toFloat32BE(0));
  EXPECT_EQ(1.0f, bytes({ 0x3F, 0x80, 0x00, 0x00 }).toFloat32BE(0));
  EXPECT_EQ(1.0f, bytes({ 0x00, 0x00, 0x80, 0x3F }).toFloat32LE(0));
  EXPECT_EQ(0.0f, bytes({ 0x00, 0x00, 0x80, 0x3F }).toFloat32LE(1));
  EXPECT_EQ(-2.5, ByteVector::fromFloat64BE(-2.5).toFloat64BE(0));
  EXPECT_EQ(-2.5, ByteVector::fromFloat64LE(-2.5).toFloat64LE(0));
  EXPECT_EQ(3.25f, ByteVector::fromFloat32LE(3.25f).toFloat32LE(0));
  EXPECT_EQ(bytes({ 0x3F, 0x80, 0x00, 0x00 }), ByteVector::fromFloat32BE(1.0f));
  EXPECT_EQ(bytes({ 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F }),
            ByteVector::fromFloat64LE(1.0));
  EXPECT_EQ(0.0, ByteVector(7u, 0).toFloat64LE(0));
}

TEST(ByteVector, float80)
{
  // The exponent field 0x400E less the bias 16383 is 15, and the leading bits 0xAC44 are 44100, so
  // the value comes out whole.
  const ByteVector rate44100 = bytes({ 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 });
  EXPECT_EQ(44100.0L, rate44100.toFloat80BE(0));
  const std::string backwards(rate44100.rbegin(), rate44100.rend());
  // Turning all ten bytes round makes the little-endian form of the same number.
  const ByteVector reversed(backwards.data(), 10);
  EXPECT_EQ(44100.0L, reversed.toFloat80LE(0));

  // Behind a prefix, and too short.
  EXPECT_EQ(44100.0L, (ByteVector("xx") + rate44100).toFloat80BE(2));
  EXPECT_EQ(0.0L, rate44100.mid(0, 9).toFloat80BE(0));
  // Ten bytes are needed from the offset on, and from 1 only nine are left.
  EXPECT_EQ(0.0L, rate44100.toFloat80BE(1));

  const ByteVector minusHalf = bytes({ 0xBF, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0 });
  EXPECT_EQ(-0.5L, minusHalf.toFloat80BE(0));

  const ByteVector negativeZero = bytes({ 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
  EXPECT_EQ(0.0L, negativeZero.toFloat80BE(0));
  // Negative zero compares equal to zero, so only the sign bit shows that the sign was kept.
  EXPECT_TRUE(std::signbit(negativeZero.toFloat80BE(0)));

  // Infinity and NaN read as +0.
  const ByteVector negativeInfinity = bytes({ 0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0 });
  EXPECT_EQ(0.0L, negativeInfinity.toFloat80BE(0));
  EXPECT_FALSE(std::signbit(negativeInfinity.toFloat80BE(0)));
  const ByteVector nan = bytes({ 0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 1 });
  EXPECT_EQ(0.0L, nan.toFloat80BE(0));
}

TEST(ByteVector, checksum)
{
  EXPECT_EQ(0u, ByteVector().checksum());
  EXPECT_EQ(0x89A1897Fu, ByteVector("123456789").checksum());
  // A slice must be summed over its own window, without the "xx" in front.
  EXPECT_EQ(0x89A1897Fu, ByteVector("xx123456789").mid(2).checksum());
}

TEST(ByteVector, hex)
{
  EXPECT_EQ("00ff10ab", str(bytes({ 0x00, 0xFF, 0x10, 0xAB }).toHex()));
  EXPECT_TRUE(ByteVector().toHex().isEmpty());
}

TEST(ByteVector, base64)
{
  struct Case
  {
    const char *plain;
    const char *encoded;
  };
  // The plain lengths leave remainders of 0, 1 and 2 on division by three, which give no padding,
  // two signs and one.
  const Case roundTrips[] = {
    { "", "" },
    { "A", "QQ==" },
    { "AB", "QUI=" },
    { "ABC", "QUJD" },
    { "Hello, world", "SGVsbG8sIHdvcmxk" },
    { "any carnal pleas", "YW55IGNhcm5hbCBwbGVhcw==" },
  };
  for(const Case &c : roundTrips) {
    EXPECT_EQ(c.encoded, str(ByteVector(c.plain).toBase64()));
    EXPECT_EQ(c.plain, str(ByteVector::fromBase64(c.encoded)));
  }
  // A zero byte and bytes above 0x7F show that encoding goes by size and does not treat the data
  // as signed text.
  const ByteVector binary = bytes({ 0xFF, 0x00, 0xFE, 0x80 });
  EXPECT_EQ(binary, ByteVector::fromBase64(binary.toBase64()));
  EXPECT_EQ("/wD+gA==", str(binary.toBase64()));

  struct Decode
  {
    const char *input;
    const char *expected;
  };
  // Malformed input gives an empty vector, never the part decoded before the fault. The row with
  // "QQ=x" is the one here that still decodes.
  const Decode decodes[] = {
    { "QQ=", "" },                        // not a whole quartet
    { "Q", "" },      { "QQ==QQ==", "" }, // padding before the last quartet
    { "QQ=x", "A" },                      // the byte after an inner = is not examined
    { "QUJD\n", "" },                     // trailing byte
    { "QU JD", "" },                      // whitespace is invalid
    { "=QQQ", "" },   { "Q=QQ", "" },     { "QU*D", "" }, { "QUJ*", "" }, { "QUJDQQ", "" },
  };
  for(const Decode &c : decodes)
    EXPECT_EQ(c.expected, str(ByteVector::fromBase64(c.input))) << c.input;
}

TEST(ByteVector, comparison)
{
  EXPECT_TRUE(ByteVector("abc") == "abc");
  EXPECT_TRUE(ByteVector("abc") != "ab");
  EXPECT_TRUE(ByteVector() == "");
  // When one vector is the beginning of the other, the shorter one sorts first.
  EXPECT_TRUE(ByteVector("ab") < ByteVector("abc"));
  EXPECT_TRUE(ByteVector("abc") < ByteVector("abd"));
  EXPECT_TRUE(ByteVector("\x7f") < ByteVector("\x80")); // unsigned bytes
  EXPECT_TRUE(ByteVector("b") > ByteVector("abc"));
  EXPECT_FALSE(ByteVector("abc") < ByteVector("abc"));
  EXPECT_FALSE(ByteVector("abc") > ByteVector("abc"));

  std::ostringstream out;
  out << ByteVector("a\0b", 3);
  EXPECT_EQ(std::string("a\0b", 3), out.str());
}

// An empty piece at the front or in the middle is kept, one at the end is dropped. A positive
// maximum limits the number of pieces and the last takes the rest unsplit: "a,b,c" with 2 gives
// "a" and "b,c". Zero means no limit.
TEST(ByteVectorList, split)
{
  struct Case
  {
    const char *input;
    int max;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
    { "a,b,", 0, { "a", "b" } },
    { ",a", 0, { "", "a" } },
    { "a,,b", 0, { "a", "", "b" } },
    { "a,b,c", 2, { "a", "b,c" } },
    { "a,b,c", 1, { "a,b,c" } },
    { "abc", 0, { "abc" } },
    { "", 0, {} },
  };
  for(const Case &c : cases) {
    const ByteVectorList l = ByteVectorList::split(ByteVector(c.input), ",", 1, c.max);
    std::vector<std::string> got;
    for(const ByteVector &piece : l)
      got.push_back(str(piece));
    EXPECT_EQ(c.pieces, got) << c.input << " max " << c.max;
  }

  // An empty separator cuts nowhere, so the whole input is one piece.
  EXPECT_EQ(1u, ByteVectorList::split("abc", "").size());

  // UTF-16 text split at aligned double zeros only.
  const ByteVector utf16("a\0\0b\0\0\0c\0\0", 10);
  const ByteVectorList aligned = ByteVectorList::split(utf16, ByteVector("\0\0", 2), 2);
  ASSERT_EQ(2u, aligned.size());
  EXPECT_EQ(ByteVector("a\0\0b", 4), aligned[0]);
  EXPECT_EQ(ByteVector("\0c", 2), aligned[1]);
}

TEST(ByteVectorList, join)
{
  ByteVectorList l;
  EXPECT_TRUE(l.toByteVector(",").isEmpty());
  l.append("a");
  EXPECT_EQ("a", str(l.toByteVector(",")));
  // An empty element still gets its separators, so joining keeps its place in the list.
  l.append("");
  l.append("b");
  EXPECT_EQ("a,,b", str(l.toByteVector(",")));
  EXPECT_EQ("a--b", str(l.toByteVector("-")));
  EXPECT_EQ("ab", str(l.toByteVector()));
}
