/*
 * Checks reading, property mapping, rendering and replacing of APE tags against fixtures written
 * by other tools. The reading tests compare parsed items with known values. The writing tests
 * render into memory or edit a scoped copy, then parse the result again and compare it with what
 * was there before. A tag is reached through its 32-byte footer, and its start is the footer
 * offset plus 32 less the complete tag size.
 */
#include <gtest/gtest.h>

#include "orvalo/ape/apetag.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tagutils_p.h"
#include "orvalo/mpeg/mpegfile.h"
#include "support/bytes.h"
#include "support/testutil.h"
#include "tests/ape/apetestfile.h"

// Tags written by mutagen and wavpack (see tests/data/ape/make_fixtures.sh).

using namespace Orvalo;

namespace {

using TestUtil::bytes;

// The footer at the end of the file, or in front of an ID3v1 block.
long footerOffset(BareFile &file) { return Utils::findAPE(&file, Utils::findID3v1(&file)); }

} // namespace

TEST(APEFixtures, readsWhatTheToolsWrote)
{
  struct Case
  {
    const char *fixture;
    bool header;
    unsigned int items;
    const char *title;
    const char *artist;
    unsigned int year;
    unsigned int track;
    // Offset of the first byte of the tag: its header, or its first item when it has none.
    long start;
  };
  // The first artist text is two values of one item, joined by a space; mutagenItemsAndProperties
  // sees them as separate values.
  const Case cases[] = {
    { "ape/mutagen.mp3", true, 10, "Mutagen Title", "First Artist Second Artist", 2001, 3, 432 },
    { "ape/mutagen_id3v1.mp3", true, 3, "APE Title", "APE Artist", 0, 7, 432 },
    { "ape/footer_only.mp3", false, 3, "Footer Only", "Nobody", 1999, 0, 432 },
    // wavpack stores the track as 5/9.
    { "ape/wavpack.wv", true, 5, "WavPack Title", "WavPack Artist", 1999, 5, 2158 },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.fixture);
    BareFile file(TestUtil::dataPath(c.fixture).c_str());
    // A failed ASSERT leaves the whole test, so the remaining fixtures are then not tried.
    ASSERT_TRUE(file.isValid());
    const long footer = footerOffset(file);
    const APE::Tag tag(&file, footer);
    EXPECT_EQ(c.header, tag.footer()->headerPresent());
    EXPECT_EQ(c.items, tag.footer()->itemCount());
    // The footer's count and the parsed map are compared separately, since an item lost in parsing
    // would show only in the map.
    EXPECT_EQ(c.items, tag.itemListMap().size());
    EXPECT_EQ(String(c.title), tag.title());
    EXPECT_EQ(String(c.artist), tag.artist());
    EXPECT_EQ(c.year, tag.year());
    EXPECT_EQ(c.track, tag.track());

    // The tag starts where the tool's carrier file ended.
    const long start = footer + 32 - static_cast<long>(tag.footer()->completeTagSize());
    // With a footer at 700 and a complete size of 300, the start is 700 + 32 - 300 = 432. The same
    // start is expected with and without a header, so the complete size has to count a header
    // where there is one.
    EXPECT_EQ(c.start, start);
    if(c.header) {
      file.seek(start);
      EXPECT_EQ(ByteVector("APETAGEX"), file.readBlock(8));
    }
  }
}

TEST(APEFixtures, mutagenItemsAndProperties)
{
  BareFile file(TestUtil::dataPath("ape/mutagen.mp3").c_str());
  // Nothing follows the tag in this fixture, so its footer is the last 32 bytes and needs no
  // search.
  const APE::Tag tag(&file, file.length() - 32);

  EXPECT_EQ(String("Album \xc3\x84\xc3\x96 \xe2\x82\xac", String::UTF8), tag.album());
  EXPECT_EQ(String("Jazz"), tag.genre());
  EXPECT_EQ(String("a comment"), tag.comment());

  // The map is looked up by upper-case key, while key() keeps the spelling of the file.
  const APE::Item &cover = tag.itemListMap()["COVER ART (FRONT)"];
  EXPECT_EQ(String("Cover Art (Front)"), cover.key());
  EXPECT_EQ(APE::Item::Binary, cover.type());
  // The value is a file name, a null and the picture. The explicit length of 14 is needed because
  // a C string would end at that null.
  EXPECT_TRUE(cover.binaryData().startsWith(ByteVector("cover.jpg\0\xff\xd8\xff\xe0", 14)));
  EXPECT_TRUE(cover.binaryData().endsWith(ByteVector("\xff\xd9", 2)));

  const APE::Item &related = tag.itemListMap()["RELATED"];
  EXPECT_EQ(APE::Item::Locator, related.type());
  EXPECT_EQ(ByteVector("http://example.com/"), related.value());

  const PropertyMap p = tag.properties();
  PropertyMap expected;
  expected.insert("ALBUM",
                  StringList{ String("Album \xc3\x84\xc3\x96 \xe2\x82\xac", String::UTF8) });
  expected.insert("ALBUMARTIST", StringList{ "The Album Artist" });
  expected.insert("ARTIST", StringList{ "First Artist", "Second Artist" });
  expected.insert("COMMENT", StringList{ "a comment" });
  expected.insert("DATE", StringList{ "2001" });
  expected.insert("GENRE", StringList{ "Jazz" });
  expected.insert("TITLE", StringList{ "Mutagen Title" });
  expected.insert("TRACKNUMBER", StringList{ "3" });
  // The binary item and the locator are expected here by key, not as entries of the map.
  expected.unsupportedData() = StringList{ "COVER ART (FRONT)", "RELATED" };
  EXPECT_EQ(expected, p) << p.toString().to8Bit(true);
}

TEST(APEFixtures, wavpackBinaryItem)
{
  BareFile file(TestUtil::dataPath("ape/wavpack.wv").c_str());
  const APE::Tag tag(&file, file.length() - 32);
  const APE::Item &cover = tag.itemListMap()["COVER ART (FRONT)"];
  EXPECT_EQ(APE::Item::Binary, cover.type());
  // The name here has 21 characters; with the null and two picture bytes that makes 24.
  EXPECT_TRUE(cover.binaryData().startsWith(ByteVector("Cover Art (Front).jpg\0\xff\xd8", 24)));
  EXPECT_EQ((StringList{ "COVER ART (FRONT)" }), tag.properties().unsupportedData());
}

TEST(APEFixtures, renderIsStableAndKeepsEveryItem)
{
  // Each file listed must end with its footer, as the offset below is taken from the file length;
  // one with an ID3v1 block behind the tag would not do.
  const char *fixtures[] = { "ape/mutagen.mp3", "ape/footer_only.mp3", "ape/latin1.mp3",
                             "ape/wavpack.wv" };
  for(const char *fixture : fixtures) {
    SCOPED_TRACE(fixture);
    BareFile file(TestUtil::dataPath(fixture).c_str());
    const APE::Tag tag(&file, file.length() - 32);
    const ByteVector rendered = tag.render();

    MemoryFile memory(rendered);
    const APE::Tag again(&memory.file, rendered.size() - 32);
    // Equal bytes show that a second render changes nothing, but not that the first one lost
    // nothing: an item dropped once would be missing from both. The comparison with the original
    // items covers that.
    EXPECT_EQ(rendered, again.render());
    ASSERT_EQ(tag.itemListMap().size(), again.itemListMap().size());
    for(const auto &entry : tag.itemListMap()) {
      const APE::Item &other = again.itemListMap()[entry.first];
      EXPECT_EQ(entry.second.key(), other.key());
      EXPECT_EQ(entry.second.type(), other.type());
      EXPECT_EQ(entry.second.values(), other.values());
      EXPECT_EQ(entry.second.binaryData(), other.binaryData());
    }
  }
}

TEST(APEFixtures, replacingTheTagLeavesTheAudioAlone)
{
  struct Case
  {
    const char *fixture;
    // Bytes behind the tag: 128 for an ID3v1 block, else 0.
    unsigned int trailer;
  };
  const Case cases[] = { { "ape/mutagen.mp3", 0 },
                         { "ape/mutagen_id3v1.mp3", 128 },
                         { "ape/footer_only.mp3", 0 } };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.fixture);
    TestUtil::ScopedCopy copy(c.fixture);
    const ByteVector before = bytes(copy.contents());
    long start = 0;
    long tagEnd = 0;
    {
      BareFile file(copy.c_str());
      const long footer = footerOffset(file);
      APE::Tag tag(&file, footer);
      // Taken from the tag as read, before the edits, because this is the range in the file that
      // gets replaced.
      start = footer + 32 - static_cast<long>(tag.footer()->completeTagSize());
      tag.setTitle("Replaced");
      tag.addValue("Artist", "Another", false);
      tag.setData("Cover Art (Back)", ByteVector("back.jpg\0\xff\xd8", 11));
      const ByteVector data = tag.render();
      // The last argument is the length of the old tag, from its start to the end of its footer,
      // so the new tag takes its place whatever the two sizes are.
      ASSERT_TRUE(file.insert(data, start, footer + 32 - start));
      tagEnd = start + static_cast<long>(data.size());
    }

    const ByteVector after = bytes(copy.contents());
    // The bytes in front, the bytes behind and the total size together account for everything
    // outside the new tag. With a trailer of 0, both sides of the second comparison are empty.
    EXPECT_EQ(before.mid(0, start), after.mid(0, start));
    EXPECT_EQ(before.mid(before.size() - c.trailer), after.mid(tagEnd));
    ASSERT_EQ(static_cast<unsigned int>(tagEnd) + c.trailer, after.size());

    BareFile file(copy.c_str());
    const APE::Tag tag(&file, footerOffset(file));
    EXPECT_EQ(String("Replaced"), tag.title());
    // The added value is expected last, whatever artists the fixture had before.
    EXPECT_EQ(String("Another"), tag.itemListMap()["ARTIST"].values().back());
    // This holds for footer_only.mp3 too, which was read without a header: rendering adds one, and
    // the size must count it for the start to come out the same.
    EXPECT_TRUE(tag.footer()->headerPresent());
    EXPECT_EQ(start, footerOffset(file) + 32 - static_cast<long>(tag.footer()->completeTagSize()));
  }
}

TEST(APEFixtures, savingAnMP3KeepsAnItemThatIsNotUTF8)
{
  TestUtil::ScopedCopy copy("ape/latin1.mp3");
  // 0xe9 followed by a space is not valid UTF-8, so passing the value through text could change
  // it. The checks below therefore compare raw bytes.
  const ByteVector latin1("Caf\xe9 au lait");
  const ByteVector before = bytes(copy.contents());
  long audioEnd = 0;
  {
    BareFile file(copy.c_str());
    const APE::Tag tag(&file, footerOffset(file));
    // Measured before the save, as the new title may change the size of the tag but not where the
    // audio ends.
    audioEnd = footerOffset(file) + 32 - static_cast<long>(tag.footer()->completeTagSize());
  }
  {
    MPEG::File file(copy.c_str());
    ASSERT_TRUE(file.hasAPETag());
    file.APETag()->setTitle("New Title");
    ASSERT_TRUE(file.save(MPEG::File::APE));
  }
  BareFile file(copy.c_str());
  const APE::Tag tag(&file, footerOffset(file));
  EXPECT_EQ(String("New Title"), tag.title());
  ASSERT_TRUE(tag.itemListMap().contains("COMMENT"));
  EXPECT_EQ(latin1, tag.itemListMap()["COMMENT"].value());
  const ByteVector after = bytes(copy.contents());
  // Searches the file itself, so this check does not depend on the tag parser.
  EXPECT_NE(-1, after.find(latin1));
  EXPECT_EQ(before.mid(0, audioEnd), after.mid(0, audioEnd));
}
