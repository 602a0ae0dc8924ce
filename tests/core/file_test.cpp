/*
 * Exercises File's searching, reading, editing and property handling through a minimal subclass,
 * mostly over in-memory streams where the offset of a pattern is known exactly. The search tests
 * write patterns into a buffer of dots and wrap it in a stream and then a file, with offsets
 * chosen around the 1024-byte blocks that File searches in. They also check that a search puts the
 * stream position back. Later tests cover validity, stream ownership, forwarded edits and the
 * fallback to the tag.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/file.h"
#include "orvalo/core/filestream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "support/testutil.h"

using namespace Orvalo;

namespace {

// The smallest concrete File: an optional tag, no properties, no save.
class PlainFile : public File
{
public:
  // Neither pointer is freed by this class, so a caller has to keep both the stream and the tag
  // alive for as long as the file.
  explicit PlainFile(IOStream *stream, Tag *tag = nullptr) : File(stream), m_tag(tag) {}
  explicit PlainFile(const char *path) : File(path), m_tag(nullptr) {}

  Tag *tag() const override { return m_tag; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }

  using File::setValid;

private:
  Tag *m_tag;
};

// Filler that contains none of the patterns below.
ByteVector filler(unsigned int size) { return ByteVector(size, '.'); }

// Overwrites in place and never grows data, so the text must fit: four bytes at 4092 just fit into
// 4096.
void put(ByteVector &data, unsigned int offset, const std::string &text)
{
  for(unsigned int i = 0; i < text.size(); ++i)
    data[offset + i] = text[i];
}

// filler of \a size with \a text written at \a offset.
ByteVector withText(unsigned int size, unsigned int offset, const std::string &text)
{
  ByteVector data = filler(size);
  put(data, offset, text);
  return data;
}

// One search over filler with a single pattern in it. An expected value of -1 means no match. A
// fromOffset of 0 is the start of the data for find but its end for rfind.
struct FindCase
{
  const char *name;
  unsigned int size;
  unsigned int at; // where the pattern is written
  const char *pattern;
  long fromOffset;
  long expected;
};

} // namespace

TEST(File, findLocatesPatternsAnywhere)
{
  // A four-byte pattern at 1022 covers 1022 to 1025 and crosses the block boundary at 1024; one at
  // 3070 crosses 3072. The search start is inclusive: 1500 still matches at 1500, while 1501 gives
  // -1.
  const FindCase cases[] = {
    { "atStart", 4096, 0, "OggS", 0, 0 },
    { "insideFirstBlock", 4096, 500, "OggS", 0, 500 },
    { "straddlesFirstBoundary", 4096, 1022, "OggS", 0, 1022 },
    { "straddlesLaterBoundary", 4096, 3070, "OggS", 0, 3070 },
    { "startsAtBoundary", 4096, 2048, "OggS", 0, 2048 },
    { "lastBytes", 4096, 4092, "OggS", 0, 4092 },
    { "fromOffsetAtMatch", 4096, 1500, "OggS", 1500, 1500 },
    { "fromOffsetPastMatch", 4096, 1500, "OggS", 1501, -1 },
    { "fromOffsetUnaligned", 4096, 2100, "OggS", 77, 2100 },
    { "fromOffsetPastEnd", 4096, 1500, "OggS", 5000, -1 },
    { "oneBytePattern", 4096, 1024, "!", 0, 1024 },
  };

  for(const FindCase &c : cases) {
    SCOPED_TRACE(c.name);
    ByteVectorStream stream(withText(c.size, c.at, c.pattern));
    PlainFile file(&stream);
    // A position that is neither 0 nor a match offset shows whether find restores it or leaves the
    // stream where its last read ended.
    file.seek(123);
    EXPECT_EQ(c.expected, file.find(c.pattern, c.fromOffset));
    EXPECT_EQ(123, file.tell());
  }
}

TEST(File, findMatchesAPatternWhosePrefixRepeatsAcrossBlocks)
{
  // The first block ends in "aa", the longest prefix of "aab" it can end
  // in, but the match starts at its last byte.
  ByteVectorStream stream(withText(4096, 1022, "aaab"));
  // Bytes 1022 to 1024 are 'a' and 1025 is 'b'. A search that kept just the two-byte partial match
  // from 1022 would want 'b' at 1024, fail there and miss the match at 1023.
  PlainFile file(&stream);
  EXPECT_EQ(1023, file.find("aab"));
  EXPECT_EQ(1023, file.rfind("aab"));
}

TEST(File, searchesAgreeWithAPlainScanOfTheWholeData)
{
  // Two letters make straddling and overlapping matches common.
  std::mt19937 random(7);
  for(int round = 0; round < 200; ++round) {
    const unsigned int size = 1 + random() % 5000;
    std::string data(size, 'a');
    for(char &c : data)
      c = random() % 2 ? 'a' : 'b';
    const unsigned int patternSize = 1 + random() % 12;
    std::string pattern(patternSize, 'a');
    for(char &c : pattern)
      c = random() % 2 ? 'a' : 'b';
    const long fromOffset = random() % (size + 10);

    const std::string::size_type first = data.find(pattern, fromOffset);
    const long expectedFind = first == std::string::npos ? -1 : static_cast<long>(first);
    // std::string::rfind takes the highest allowed match start, as File::rfind does, except that
    // File uses 0 for the end of the data; size stands in for it here.
    const std::string::size_type last = data.rfind(pattern, fromOffset == 0 ? size : fromOffset);
    const long expectedRfind = last == std::string::npos ? -1 : static_cast<long>(last);

    ByteVectorStream stream(ByteVector(data.data(), size));
    PlainFile file(&stream);
    const ByteVector needle(pattern.data(), patternSize);
    ASSERT_EQ(expectedFind, file.find(needle, fromOffset)) << round;
    ASSERT_EQ(expectedRfind, file.rfind(needle, fromOffset)) << round;
  }
}

TEST(File, findMatchesABlockSizedPatternAcrossBlocks)
{
  // The longest pattern the search accepts. At 1000 it covers 1000 to 2023, so it spreads over two
  // blocks.
  const std::string pattern(1024, 'x');
  ByteVectorStream stream(withText(4096, 1000, pattern));
  PlainFile file(&stream);
  EXPECT_EQ(1000, file.find(ByteVector(pattern.data(), 1024)));
  EXPECT_EQ(1000, file.rfind(ByteVector(pattern.data(), 1024)));
}

TEST(File, findStopsAtBeforePattern)
{
  ByteVector data = withText(4096, 2000, "OggS");
  put(data, 100, "stop");
  ByteVectorStream stream(data);
  PlainFile file(&stream);
  file.seek(42);

  EXPECT_EQ(-1, file.find("OggS", 0, "stop"));
  EXPECT_EQ(42, file.tell());
  // Behind the search start it does not matter.
  EXPECT_EQ(2000, file.find("OggS", 200, "stop"));
  // A stop pattern that never occurs changes nothing.
  EXPECT_EQ(2000, file.find("OggS", 0, "none"));

  // A stop pattern straddling a block boundary stops the search too.
  ByteVector straddled = withText(4096, 2000, "OggS");
  // Covers 1022 to 1025, so neither block holds all of it. The match at 2000 lies in the block
  // where the stop pattern ends and still must not be reported.
  put(straddled, 1022, "stop");
  ByteVectorStream straddledStream(straddled);
  PlainFile straddledFile(&straddledStream);
  EXPECT_EQ(-1, straddledFile.find("OggS", 0, "stop"));

  // Within one block a whole match of the pattern wins, wherever each lies.
  ByteVector sameBlock = withText(4096, 500, "OggS");
  // Offsets 10 and 500 share the first block, so the result is 500 and the stop pattern is not an
  // exact limit for callers.
  put(sameBlock, 10, "stop");
  ByteVectorStream sameBlockStream(sameBlock);
  PlainFile sameBlockFile(&sameBlockStream);
  EXPECT_EQ(500, sameBlockFile.find("OggS", 0, "stop"));
}

TEST(File, findRejectsPatternsLongerThanABlock)
{
  // The data is all dots, so the 1025-byte pattern and the four dots would match at 0 if searched
  // for; -1 shows that the arguments are refused.
  ByteVectorStream stream(filler(4096));
  PlainFile file(&stream);
  EXPECT_EQ(-1, file.find(filler(1025)));
  EXPECT_EQ(-1, file.rfind(filler(1025)));
  EXPECT_EQ(-1, file.find(ByteVector()));
  EXPECT_EQ(-1, file.find("....", -5));
}

TEST(File, rfindLocatesTheLastPattern)
{
  // fromOffset limits where a match may start, not where it ends: 2000 finds the pattern covering
  // 2000 to 2003, and 1999 does not. The sums give 3070 and 3071, which leave two bytes and one
  // byte before the boundary at 3072.
  const FindCase cases[] = {
    { "lastBytes", 4096, 4092, "OggS", 0, 4092 },
    { "atStart", 4096, 0, "OggS", 0, 0 },
    { "straddlesBoundaryFromEnd", 4096, 4096 - 1024 - 2, "OggS", 0, 4096 - 1024 - 2 },
    { "straddlesBoundaryFromOffset", 4096, 1022, "OggS", 2500, 1022 },
    { "startsAtFromOffset", 4096, 2000, "OggS", 2000, 2000 },
    { "startsAfterFromOffset", 4096, 2000, "OggS", 1999, -1 },
    { "repeatedPrefixStraddle", 4096, 4096 - 1025, "abb", 0, 4096 - 1025 },
    { "smallFile", 10, 3, "OggS", 0, 3 },
  };

  for(const FindCase &c : cases) {
    SCOPED_TRACE(c.name);
    ByteVectorStream stream(withText(c.size, c.at, c.pattern));
    PlainFile file(&stream);
    file.seek(7);
    EXPECT_EQ(c.expected, file.rfind(c.pattern, c.fromOffset));
    EXPECT_EQ(7, file.tell());
  }
}

TEST(File, rfindFindsTheLastOfSeveralAndStopsAtBefore)
{
  ByteVector data = withText(4096, 100, "OggS");
  put(data, 3000, "OggS");
  put(data, 2000, "stop");
  ByteVectorStream stream(data);
  PlainFile file(&stream);

  EXPECT_EQ(3000, file.rfind("OggS"));
  EXPECT_EQ(100, file.rfind("OggS", 2999));
  // Searching backwards from 2999, "stop" at 2000 comes before "OggS" at 100.
  EXPECT_EQ(-1, file.rfind("OggS", 2999, "stop"));

  // A stop pattern across the boundary of two backward blocks also stops.
  ByteVector straddled = withText(4096, 100, "OggS");
  put(straddled, 4096 - 1024 - 2, "stop");
  ByteVectorStream straddledStream(straddled);
  PlainFile straddledFile(&straddledStream);
  EXPECT_EQ(-1, straddledFile.rfind("OggS", 0, "stop"));
  EXPECT_EQ(100, straddledFile.rfind("OggS", 0, "none"));
}

TEST(File, findsInARealFileThroughAFileStream)
{
  // The ID3v1 tag sits behind 1152 bytes of MPEG audio.
  FileStream stream(TestUtil::dataPath("id3v1/id3v2-v11.mp3").c_str(), true);
  PlainFile file(&stream);
  ASSERT_TRUE(file.isValid());
  EXPECT_EQ(1152, file.find("TAGMorning"));
  EXPECT_EQ(1152, file.rfind("TAG"));
  EXPECT_EQ(-1, file.find("TAG", 1153));
  // The end-of-file state of the search does not stick to the stream.
  file.seek(1152);
  EXPECT_EQ(ByteVector("TAG"), file.readBlock(3));
}

TEST(File, validityFollowsTheStreamAndTheFormat)
{
  PlainFile missing("no/such/file.mp3");
  EXPECT_FALSE(missing.isValid());
  EXPECT_FALSE(missing.isOpen());
  EXPECT_EQ(-1, missing.find("TAG"));
  EXPECT_TRUE(missing.readBlock(10).isEmpty());

  ByteVectorStream stream(filler(10));
  PlainFile file(&stream);
  EXPECT_TRUE(file.isValid());
  // Validity is a flag apart from the stream: clearing it leaves the stream open, whereas a path
  // that cannot be opened fails both checks.
  file.setValid(false);
  EXPECT_FALSE(file.isValid());
  EXPECT_TRUE(file.isOpen());
}

TEST(File, borrowedStreamOutlivesTheFile)
{
  ByteVectorStream stream(filler(10));
  {
    PlainFile file(&stream);
    EXPECT_TRUE(file.writeBlock("abc"));
  }
  // Still usable: the file did not delete it.
  stream.seek(0);
  EXPECT_EQ(ByteVector("abc"), stream.readBlock(3));
}

TEST(File, forwardsStreamOperationsWithTheirResults)
{
  TestUtil::ScopedCopy copy = TestUtil::ScopedCopy::fromBytes("0123456789", "data.bin");
  {
    PlainFile file(copy.c_str());
    ASSERT_TRUE(file.isValid());
    EXPECT_FALSE(file.readOnly());
    EXPECT_STREQ(copy.c_str(), file.name());
    EXPECT_EQ(10, file.length());
    // Replacing the 2 gives 01ab3456789, and removing the first byte gives 1ab3456789. XY then
    // overwrites the last two bytes from position 8, and cutting to 9 drops the Y.
    EXPECT_TRUE(file.insert("ab", 2, 1));
    EXPECT_TRUE(file.removeBlock(0, 1));
    file.seek(-2, File::End);
    EXPECT_EQ(8, file.tell());
    EXPECT_TRUE(file.writeBlock("XY"));
    EXPECT_TRUE(file.truncate(9));
  }
  EXPECT_EQ("1ab34567X", copy.contents());

  FileStream readOnly(copy.c_str(), true);
  PlainFile file(&readOnly);
  EXPECT_TRUE(file.readOnly());
  EXPECT_FALSE(file.writeBlock("zz"));
  EXPECT_FALSE(file.insert("zz", 0, 0));
  EXPECT_EQ("1ab34567X", copy.contents());
}

TEST(File, readableAndWritableCheckThePath)
{
  TestUtil::ScopedCopy copy = TestUtil::ScopedCopy::fromBytes("x", "x.bin");
  EXPECT_TRUE(File::isReadable(copy.c_str()));
  EXPECT_TRUE(File::isWritable(copy.c_str()));
  EXPECT_FALSE(File::isReadable("no/such/file"));
  EXPECT_FALSE(File::isWritable("no/such/file"));
  EXPECT_FALSE(File::isReadable(nullptr));
  // The boundary offsets in the search tests are written for this size and would stop straddling
  // blocks if it changed.
  EXPECT_EQ(1024U, File::bufferSize());
}

TEST(File, propertiesFallBackToTheTag)
{
  ID3v1::Tag tag;
  ByteVectorStream stream(filler(10));
  PlainFile file(&stream, &tag);

  PropertyMap map;
  map.insert("TITLE", StringList("Song"));
  map.insert("FOO", StringList("bar"));
  // What the tag cannot store comes back to the caller: ID3v1 has a title field but none for FOO.
  const PropertyMap rest = file.setProperties(map);
  EXPECT_EQ(String("Song"), tag.title());
  EXPECT_EQ(1U, rest.size());
  EXPECT_TRUE(rest.contains("FOO"));
  EXPECT_EQ(StringList("Song"), file.properties()["TITLE"]);

  PlainFile noTag(&stream);
  EXPECT_TRUE(noTag.properties().isEmpty());
  EXPECT_EQ(map, noTag.setProperties(map));
  noTag.removeUnsupportedProperties(StringList("FOO"));
}
