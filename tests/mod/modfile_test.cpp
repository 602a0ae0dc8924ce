/*
 * Checks the MOD reader and writer against fixture files and against copies of mk.mod altered in
 * memory. A test picks or builds the bytes, opens a Mod::File on a path or a stream, and compares
 * the tag and audio properties with expected values. The save tests set tag text, call save() and
 * compare the result with the original bytes outside the title and name fields. Offsets are fixed
 * in this format: a 20-byte title at 0, 30-byte instrument records from 20 and a 4-byte identifier
 * at 1080.
 */
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/mod/modfile.h"

#include "modtestutil.h"
#include "support/failingstream.h"

#include <gtest/gtest.h>

using namespace Orvalo;
using namespace ModTest;

namespace {

// Name i starts at 20 + 30 * i, so at 20, 50, 80 and so on. The count has to match the module
// under test: with 15 instruments the records end at 470, and masking further names would hide
// changes to other data.
Fields modFields(unsigned int instruments)
{
  Fields f = { { 0, 20 } };
  for(unsigned int i = 0; i < instruments; ++i)
    f.push_back({ 20 + 30 * i, 22 });
  return f;
}

// The id needs exactly four characters, or replace() would shift everything behind the identifier.
std::string withIdentifier(const std::string &id)
{
  std::string b = fixture("mk.mod");
  b.replace(1080, 4, id);
  return b;
}

} // namespace

TEST(ModFile, readsTheFixturesAsOpenmptDoes)
{
  // openmpt123 --info: titles, 4/8/16/4 channels, 2 orders, 2 patterns.
  const struct
  {
    const char *name, *title, *tracker;
    int channels;
    unsigned int instruments;
    const char *firstLines;
  } cases[] = {
    { "mk.mod", "four channel song", "ProTracker", 4, 31,
      "first instrument\nsecond\n\na comment line\n" },
    { "8chn.mod", "eight channels", "StarTrekker", 8, 31, "first instrument\nsecond\n" },
    { "16ch.mod", "sixteen channels", "TakeTracker", 16, 31, "sixteen\n" },
    { "nst15.mod", "an old song", "NoiseTracker", 4, 15, "old\nfifteen\n" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Mod::File f(TestUtil::dataPath(std::string("mod/") + c.name).c_str());
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(String(c.title), f.tag()->title());
    EXPECT_EQ(String(c.tracker), f.tag()->trackerName());
    EXPECT_EQ(c.channels, f.audioProperties()->channels());
    EXPECT_EQ(c.instruments, f.audioProperties()->instrumentCount());
    EXPECT_EQ(2, f.audioProperties()->lengthInPatterns());
    // A module gets no playing time, bitrate or sample rate here; its length is told in patterns
    // alone.
    EXPECT_EQ(0, f.audioProperties()->lengthInMilliseconds());
    EXPECT_EQ(0, f.audioProperties()->bitrate());
    EXPECT_EQ(0, f.audioProperties()->sampleRate());
    const String comment = f.tag()->comment();
    // An instrument gives a line even when its name is empty, so 31 instruments mean 30 line
    // breaks and 31 pieces.
    EXPECT_EQ(c.instruments, comment.split("\n").size());
    EXPECT_TRUE(comment.startsWith(c.firstLines)) << comment.to8Bit();
  }
}

// An unknown identifier such as "abcd" or "M.K " is no error: the file is taken as the old layout
// with 15 instruments and 4 channels. A known form with a wrong digit, such as "FLTx" or "1xCN",
// is an error. The tracker name is set even then, while channels and instruments stay 0.
TEST(ModFile, identifierDecidesTrackerChannelsAndInstruments)
{
  const struct
  {
    const char *id;
    bool valid;
    const char *tracker;
    int channels;
    unsigned int instruments;
  } cases[] = {
    { "M.K.", true, "ProTracker", 4, 31 },      { "M!K!", true, "ProTracker", 4, 31 },
    { "M&K!", true, "ProTracker", 4, 31 },      { "N.T.", true, "ProTracker", 4, 31 },
    { "FLT4", true, "StarTrekker", 4, 31 },     { "FLT8", true, "StarTrekker", 8, 31 },
    { "TDZ6", true, "StarTrekker", 6, 31 },     { "6CHN", true, "StarTrekker", 6, 31 },
    { "8CHN", true, "StarTrekker", 8, 31 },     { "CD81", true, "Atari Oktalyzer", 8, 31 },
    { "OKTA", true, "Atari Oktalyzer", 8, 31 }, { "16CH", true, "TakeTracker", 16, 31 },
    { "32CN", true, "TakeTracker", 32, 31 },    { "FLTx", false, "StarTrekker", 0, 0 },
    { "TDZ!", false, "StarTrekker", 0, 0 },     { "xCHN", false, "StarTrekker", 0, 0 },
    { "1xCN", false, "TakeTracker", 0, 0 },     { "x1CH", false, "TakeTracker", 0, 0 },
    { "abcd", true, "NoiseTracker", 4, 15 },    { "M.K ", true, "NoiseTracker", 4, 15 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.id);
    ByteVectorStream stream(bytes(withIdentifier(c.id)));
    Mod::File f(&stream);
    EXPECT_EQ(c.valid, f.isValid());
    EXPECT_EQ(String(c.tracker), f.tag()->trackerName());
    EXPECT_EQ(c.channels, f.audioProperties()->channels());
    EXPECT_EQ(c.instruments, f.audioProperties()->instrumentCount());
    if(!c.valid) {
      EXPECT_TRUE(f.tag()->title().isEmpty());
      EXPECT_FALSE(f.save());
    }
  }
}

// The song length follows the last instrument record: 20 + 15 * 30 = 470 and 20 + 31 * 30 = 950.
// Both places get different values, so changing nothing but the identifier shows which one is
// read.
TEST(ModFile, fifteenInstrumentModuleTakesItsLengthFromOffset470)
{
  std::string b = fixture("mk.mod");
  b.replace(1080, 4, "abcd");
  b[470] = 7;
  b[950] = 9;
  ByteVectorStream stream(bytes(b));
  Mod::File f(&stream);
  EXPECT_EQ(7, f.audioProperties()->lengthInPatterns());
  b.replace(1080, 4, "M.K.");
  ByteVectorStream again(bytes(b));
  Mod::File g(&again);
  EXPECT_EQ(9, g.audioProperties()->lengthInPatterns());
}

TEST(ModFile, namesEndAtZeroAndReadFFAsSpace)
{
  std::string b = fixture("mk.mod");
  // The literal is split after \xff because the hex escape would otherwise swallow the b. The
  // length 8 keeps the embedded zero, and twelve z's fill up the 20-byte field. All text from the
  // zero on must be ignored.
  b.replace(0, 20,
            std::string("a\xff"
                        "b\0junk",
                        8) +
                std::string(12, 'z'));
  // These 22 letters leave no room for a terminating zero, so reading has to stop at the end of
  // the field.
  b.replace(20, 22, std::string(22, 'n'));
  ByteVectorStream stream(bytes(b));
  Mod::File f(&stream);
  EXPECT_EQ(String("a b"), f.tag()->title());
  EXPECT_TRUE(f.tag()->comment().startsWith(String(std::string(22, 'n') + "\nsecond\n")));
}

TEST(ModFile, shortFilesAreInvalid)
{
  const std::string b = fixture("mk.mod");
  // The identifier ends at 1080 + 4 = 1084, so 1083 is the longest size that must fail.
  for(size_t size : { size_t(0), size_t(20), size_t(1080), size_t(1083) }) {
    SCOPED_TRACE(size);
    ByteVectorStream stream(bytes(b.substr(0, size)));
    Mod::File f(&stream);
    EXPECT_FALSE(f.isValid());
    EXPECT_TRUE(f.tag()->title().isEmpty());
    EXPECT_FALSE(f.save());
    EXPECT_EQ(b.substr(0, size), str(*stream.data()));
  }
  // The header alone is enough, even with no pattern data behind it.
  ByteVectorStream exact(bytes(b.substr(0, 1084)));
  EXPECT_TRUE(Mod::File(&exact).isValid());
}

TEST(ModTag, propertyMapHoldsTitleCommentAndTrackerName)
{
  Mod::Tag tag;
  PropertyMap fresh;
  // An empty tag still lists these two keys, each with one empty string, but leaves out
  // TRACKERNAME until it has text.
  fresh.insert("TITLE", StringList(String()));
  fresh.insert("COMMENT", StringList(String()));
  EXPECT_EQ(fresh, tag.properties());
  EXPECT_TRUE(tag.isEmpty());

  tag.setComment("c");
  tag.setTrackerName("t");
  PropertyMap in;
  in.insert("TITLE", StringList({ "a", "b" }));
  in.insert("ARTIST", StringList("x"));
  // Only the first TITLE value is taken; the second comes back together with the unsupported
  // ARTIST. The comment and tracker name are cleared because the map has no keys for them.
  const PropertyMap rest = tag.setProperties(in);
  EXPECT_EQ(String("a"), tag.title());
  EXPECT_TRUE(tag.comment().isEmpty());
  EXPECT_TRUE(tag.trackerName().isEmpty());
  PropertyMap expected;
  expected.insert("ARTIST", StringList("x"));
  expected.insert("TITLE", StringList("b"));
  EXPECT_EQ(expected, rest);

  tag.setTrackerName("t");
  EXPECT_EQ(StringList("t"), tag.properties()["TRACKERNAME"]);
  // Artist and year have no place in this tag, so their setters change nothing.
  tag.setArtist("ignored");
  tag.setYear(1999);
  EXPECT_TRUE(tag.artist().isEmpty());
  EXPECT_EQ(0u, tag.year());
}

TEST(ModFile, saveWritesOnlyTitleAndNames)
{
  for(const char *name : { "mk.mod", "16ch.mod", "nst15.mod" }) {
    SCOPED_TRACE(name);
    const std::string original = fixture(name);
    TestUtil::ScopedCopy copy(std::string("mod/") + name);
    unsigned int instruments = 0;
    {
      Mod::File f(copy.c_str());
      ASSERT_TRUE(f.isValid());
      instruments = f.audioProperties()->instrumentCount();
      f.tag()->setTitle("A title longer than twenty bytes");
      std::string comment = "one\n\xe9t\xe9\nthis name is longer than its field";
      // The comment now has 43 lines, more than the 31 or 15 name fields, so the surplus must be
      // dropped and not run into the data behind them.
      for(int i = 0; i < 40; ++i)
        comment += "\nextra";
      f.tag()->setComment(String(comment, String::Latin1));
      ASSERT_TRUE(f.save());
      // Saving again with fewer lines shows that names left by the first save are zeroed, not
      // kept.
      f.tag()->setComment("one\ntwo");
      ASSERT_TRUE(f.save());
    }
    const std::string saved = copy.contents();
    ASSERT_EQ(original.size(), saved.size());
    EXPECT_EQ(outside(original, modFields(instruments)), outside(saved, modFields(instruments)));
    // The title fills all 20 bytes, ending in the space after "than"; no byte is reserved for a
    // terminating zero.
    EXPECT_EQ("A title longer than ", saved.substr(0, 20));
    EXPECT_EQ("one", field(saved, 20, 22));
    EXPECT_EQ("two", field(saved, 50, 22));
    for(unsigned int i = 2; i < instruments; ++i)
      EXPECT_EQ(std::string(22, '\0'), saved.substr(20 + 30 * i, 22)) << i;

    Mod::File again(copy.c_str());
    EXPECT_EQ(String("A title longer than "), again.tag()->title());
    EXPECT_TRUE(again.tag()->comment().startsWith("one\ntwo\n\n"));
    EXPECT_EQ(instruments, again.tag()->comment().split("\n").size());
  }
}

TEST(ModFile, saveCutsLongNamesToTheirField)
{
  TestUtil::ScopedCopy copy("mod/mk.mod");
  {
    Mod::File f(copy.c_str());
    f.tag()->setComment(String("\xe9t\xe9\nthis name is longer than its field", String::Latin1));
    ASSERT_TRUE(f.save());
  }
  const std::string saved = copy.contents();
  EXPECT_EQ("\xe9t\xe9", field(saved, 20, 22));
  // Exactly 22 characters, again with no terminating zero.
  EXPECT_EQ("this name is longer th", saved.substr(50, 22));
}

TEST(ModFile, refusedSavesWriteNothing)
{
  const std::string original = fixture("mk.mod");
  TestUtil::FailingStream readOnly(bytes(original), "x.mod");
  readOnly.setReadOnly(true);
  Mod::File f(&readOnly);
  ASSERT_TRUE(f.isValid());
  f.tag()->setTitle("x");
  EXPECT_FALSE(f.save());
  EXPECT_EQ(original, str(readOnly.data()));

  TestUtil::FailingStream failing(bytes(original), "x.mod");
  // The stream refuses writes from the first one on, and save() has to pass that failure on to its
  // caller.
  failing.failWritesAfter(0);
  Mod::File g(&failing);
  g.tag()->setTitle("x");
  EXPECT_FALSE(g.save());
}

// The bytes are the same in each round and only the extension changes, so a missing extension
// shows up as a failing case.
TEST(ModFile, fileRefChoosesItByExtension)
{
  for(const char *ext : { "mod", "module", "nst", "wow" }) {
    SCOPED_TRACE(ext);
    TestUtil::ScopedCopy copy =
        TestUtil::ScopedCopy::fromBytes(fixture("mk.mod"), std::string("song.") + ext);
    FileRef ref(copy.c_str());
    ASSERT_FALSE(ref.isNull());
    EXPECT_NE(nullptr, dynamic_cast<Mod::File *>(ref.file()));
    EXPECT_EQ(String("four channel song"), ref.tag()->title());
    EXPECT_EQ(StringList("ProTracker"), ref.properties()["TRACKERNAME"]);
  }
}

TEST(ModFile, textOutsideLatin1IsRefusedNotMangled)
{
  const std::string original = fixture("mk.mod");
  ByteVectorStream stream(bytes(original));
  Mod::File f(&stream);
  f.tag()->setTitle(String("caf\u00e9 \u4e2d", String::UTF8));
  EXPECT_FALSE(f.save());
  f.tag()->setTitle(String("caf\u00e9", String::UTF8));
  // The title would now fit but the comment does not. The stream must still equal the original,
  // which holds only if both texts are checked before the first write.
  f.tag()->setComment(String("\u4e2d", String::UTF8));
  EXPECT_FALSE(f.save());
  EXPECT_EQ(original, str(*stream.data()));
  // A refused save leaves the object usable: with fitting text it succeeds, and U+00E9 is stored
  // as the single byte E9.
  f.tag()->setComment("plain");
  EXPECT_TRUE(f.save());
  EXPECT_EQ("caf\xe9", field(str(*stream.data()), 0, 20));
}
