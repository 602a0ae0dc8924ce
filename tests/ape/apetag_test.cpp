/*
 * Covers APE::Tag from reading to rendering. fileWithItems builds a file image, ParsedTag opens a
 * tag on its last 32 bytes, and keys() lists what was read in map order. The reading tests use
 * sound and damaged images; later ones fill a tag through its setters, and some render it and
 * parse the result again. The item map is keyed by upper-case names while each item keeps its own
 * spelling, which is why lookups through itemListMap() use upper case.
 */
#include <gtest/gtest.h>

#include "orvalo/ape/apetag.h"
#include "orvalo/core/propertymap.h"
#include "tests/ape/apetestfile.h"

using namespace Orvalo;

namespace {

// Some audio-like bytes, then the items and a footer that describes them.
ByteVector fileWithItems(const ByteVector &items, unsigned int itemCount)
{
  // The stated tag size covers the items and the 32-byte footer, not a header. The item count is
  // passed through unchecked so that tests can make it disagree with the items.
  return ByteVector(64, '\xff') + items + footerBytes(items.size() + 32, itemCount);
}

// Reads the tag whose footer is the last 32 bytes of data.
struct ParsedTag
{
  // The tag is given a pointer to memory.file, so memory has to stay declared before tag: members
  // are built in that order. The data must hold at least 32 bytes, or the unsigned subtraction
  // wraps.
  explicit ParsedTag(const ByteVector &data) : memory(data), tag(&memory.file, data.size() - 32) {}
  MemoryFile memory;
  APE::Tag tag;
};

StringList keys(const APE::Tag &tag)
{
  StringList result;
  for(const auto &entry : tag.itemListMap())
    result.append(entry.first);
  return result;
}

} // namespace

TEST(APETag, readsItemsInFrontOfFooter)
{
  const ByteVector items = itemBytes("Title", "A Title") +
                           itemBytes("Artist", ByteVector("a\0b", 3)) + itemBytes("Year", "2001") +
                           itemBytes("Track", "5/9");
  ParsedTag p(fileWithItems(items, 4));
  EXPECT_EQ(String("A Title"), p.tag.title());
  EXPECT_EQ(String("a b"), p.tag.artist());
  EXPECT_EQ(2001u, p.tag.year());
  // The number in front of the slash is the track: "5/9" gives 5.
  EXPECT_EQ(5u, p.tag.track());
  EXPECT_TRUE(p.tag.album().isEmpty());

  // A negative number is no year or track.
  ParsedTag negative(fileWithItems(itemBytes("Year", "-1") + itemBytes("Track", " -12/14"), 2));
  EXPECT_EQ(0u, negative.tag.year());
  EXPECT_EQ(0u, negative.tag.track());
  EXPECT_EQ((StringList{ "ARTIST", "TITLE", "TRACK", "YEAR" }), keys(p.tag));
  EXPECT_EQ(items.size() + 32, p.tag.footer()->completeTagSize());
}

TEST(APETag, mixedCaseKeyIsFoundAndRenderedAsGiven)
{
  ParsedTag p(fileWithItems(itemBytes("Title", "x"), 1));
  ASSERT_TRUE(p.tag.itemListMap().contains("TITLE"));
  EXPECT_EQ(String("x"), p.tag.title());
  EXPECT_NE(-1, p.tag.render().find("Title"));
  EXPECT_EQ(-1, p.tag.render().find("TITLE"));
}

TEST(APETag, skipsItemsWithInvalidKeysAndReadsOn)
{
  const ByteVector badKeys[] = { "tag",
                                 "Id3",
                                 "oggs",
                                 "mp+",
                                 "X",
                                 ByteVector("Ke\x01y"),
                                 ByteVector("K\xe9y"),
                                 ByteVector(256, 'k') };
  for(const ByteVector &bad : badKeys) {
    const ByteVector hex = bad.toHex();
    SCOPED_TRACE(std::string(hex.data(), hex.size()));
    // The bad item stands between two good ones: finding Album shows that the reader stepped over
    // the bad item and went on behind it.
    const ByteVector items =
        itemBytes("Title", "t") + itemBytes(bad, "bad") + itemBytes("Album", "a");
    ParsedTag p(fileWithItems(items, 3));
    EXPECT_EQ((StringList{ "ALBUM", "TITLE" }), keys(p.tag));
  }
  // The longest key allowed is 255 bytes.
  ParsedTag p(fileWithItems(itemBytes(ByteVector(255, 'k'), "v"), 1));
  EXPECT_EQ(1u, p.tag.itemListMap().size());
  // Only the identifiers themselves are refused, not keys that start with one.
  ParsedTag longer(fileWithItems(itemBytes("Mp+x", "v") + itemBytes("TAGS", "w"), 2));
  EXPECT_EQ((StringList{ "MP+X", "TAGS" }), keys(longer.tag));
}

TEST(APETag, laterItemWithSameKeyReplacesEarlier)
{
  ParsedTag p(fileWithItems(itemBytes("TITLE", "first") + itemBytes("title", "second"), 2));
  EXPECT_EQ(String("second"), p.tag.title());
  EXPECT_EQ(1u, p.tag.itemListMap().size());
}

TEST(APETag, hostileTagsStayBoundedAndKeepGoodItems)
{
  const ByteVector good = itemBytes("Title", "t") + itemBytes("Album", "a");
  struct Case
  {
    const char *name;
    ByteVector data;
    StringList keys;
  };
  // Little-endian like the other length fields; added to an offset in 32 bits, a length of
  // 0xFFFFFFF0 would wrap and look small.
  const ByteVector huge = ByteVector::fromUInt(0xFFFFFFF0, false);
  // Reading has to end at whichever comes first, the item count or the bytes in front of the
  // footer. With count 0xFFFFFFFF the two good items are read and the bytes run out; with count 1
  // Album is left unread. The item that announces 40 value bytes has just the 4 of "Jazz" left, so
  // it is dropped while those before it stay.
  const Case cases[] = {
    { "item count far above the items", fileWithItems(good, 0xFFFFFFFF),
      StringList{ "ALBUM", "TITLE" } },
    { "item count below the items", fileWithItems(good, 1), StringList{ "TITLE" } },
    { "item count of zero", fileWithItems(good, 0), StringList() },
    { "fewer bytes than one item", fileWithItems(ByteVector("\x01\0\0\0\0\0\0\0ab", 10), 1),
      StringList() },
    { "value length past the end",
      fileWithItems(good + huge + ByteVector(4, '\0') + ByteVector("Genre\0x", 7), 3),
      StringList{ "ALBUM", "TITLE" } },
    // The value of the last item is cut off by the footer.
    { "value running into the footer",
      fileWithItems(good + ByteVector::fromUInt(40, false) + ByteVector(4, '\0') +
                        ByteVector("Genre\0Jazz", 10),
                    3),
      StringList{ "ALBUM", "TITLE" } },
    { "key without terminator",
      fileWithItems(
          good + ByteVector::fromUInt(1, false) + ByteVector(4, '\0') + ByteVector("GenreJazz"), 3),
      StringList{ "ALBUM", "TITLE" } },
    { "tag size of 0xFFFFFFFF", ByteVector(64, '\xff') + good + footerBytes(0xFFFFFFFF, 2),
      StringList() },
    { "tag size below the footer", ByteVector(64, '\xff') + good + footerBytes(8, 2),
      StringList() },
    { "no items", ByteVector(64, '\xff') + footerBytes(32, 5), StringList() },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ParsedTag p(c.data);
    EXPECT_EQ(c.keys, keys(p.tag));
    // Whatever the footer claimed, the tag never reaches before the file.
    EXPECT_LE(p.tag.footer()->completeTagSize(), c.data.size());
  }
}

TEST(APETag, footerThatDoesNotFitIsKeptAsBareFooter)
{
  // The stated size is far beyond the 96 bytes of the file, so no items are read, and the size
  // falls back to the footer's own 32 without a header.
  ParsedTag p(ByteVector(64, '\xff') + footerBytes(0xFFFFFFFF, 7, 0x80000000));
  EXPECT_TRUE(p.tag.isEmpty());
  EXPECT_EQ(32u, p.tag.footer()->completeTagSize());

  // Room for the items but not for the header the flags claim.
  const ByteVector items = itemBytes("Title", "t");
  // The claimed header would need 32 bytes in front of the items, where the file has none. The
  // items are still read, and the header is not counted in the size.
  ParsedTag q(items + footerBytes(items.size() + 32, 1, 0x80000000));
  EXPECT_EQ(String("t"), q.tag.title());
  EXPECT_EQ(items.size() + 32, q.tag.footer()->completeTagSize());

  // Within the file length, because bytes follow the footer, but reaching
  // in front of the file's start.
  MemoryFile trailing(items + footerBytes(items.size() + 33, 1) + ByteVector(128, 'x'));
  // The items take 15 bytes, so the footer ends at 47; a tag size of 48 would start the tag at -1,
  // though the file is 175 bytes long.
  APE::Tag r(&trailing.file, items.size());
  EXPECT_TRUE(r.isEmpty());
  EXPECT_EQ(32u, r.footer()->completeTagSize());
}

TEST(APETag, invalidOrMissingFileGivesEmptyTag)
{
  ParsedTag beyond(fileWithItems(itemBytes("Title", "t"), 1));
  // The file has 64 + 15 + 32 = 111 bytes, so offset 1000 lies past its end.
  APE::Tag pastEnd(&beyond.memory.file, 1000);
  EXPECT_TRUE(pastEnd.isEmpty());
  APE::Tag negative(&beyond.memory.file, -1);
  EXPECT_TRUE(negative.isEmpty());
  APE::Tag none(nullptr, 0);
  EXPECT_TRUE(none.isEmpty());
}

TEST(APETag, renderHasHeaderEqualToFooterButForItsFlag)
{
  APE::Tag tag;
  tag.setTitle("t");
  tag.setArtist("a");
  const ByteVector data = tag.render();
  ASSERT_GE(data.size(), 64u);
  // A rendered tag is a 32-byte header, the items and a 32-byte footer. The size field leaves the
  // header out, hence data.size() - 32 in both blocks; the flag 0x20000000 is what tells them
  // apart.
  const ByteVector header = data.mid(0, 32);
  const ByteVector footer = data.mid(data.size() - 32);
  EXPECT_EQ(footerBytes(data.size() - 32, 2, 0xA0000000), header);
  EXPECT_EQ(footerBytes(data.size() - 32, 2, 0x80000000), footer);
  EXPECT_EQ(data.size(), tag.footer()->completeTagSize());

  // Items come in ascending order of their upper-case keys.
  ASSERT_NE(-1, data.find("ARTIST"));
  EXPECT_LT(data.find("ARTIST"), data.find("TITLE"));
}

TEST(APETag, renderLeavesOutEmptyItemsAndCountsTheRest)
{
  APE::Tag tag;
  tag.setItem("Title", APE::Item("Title", String("t")));
  tag.setItem("Empty", APE::Item("Empty", String()));
  tag.setItem("Cover", APE::Item("Cover", ByteVector(), true));
  const ByteVector data = tag.render();
  // Of the three items set, the one with a value is written, so the footer counts 1 and its size
  // covers that item plus 32.
  EXPECT_EQ(1u, tag.footer()->itemCount());
  EXPECT_EQ(footerBytes(32 + itemBytes("Title", "t").size(), 1, 0x80000000),
            data.mid(data.size() - 32));

  ParsedTag p(ByteVector(10, 'x') + data);
  EXPECT_EQ((StringList{ "TITLE" }), keys(p.tag));
}

TEST(APETag, renderParseRoundTrip)
{
  APE::Tag tag;
  tag.setTitle(String("T\xc3\xaftle", String::UTF8));
  tag.addValue("Artist", "one");
  // With false as the last argument the value joins those already present, so Artist ends up with
  // two.
  tag.addValue("Artist", "two", false);
  tag.setYear(2024);
  tag.setTrack(12);
  tag.setData("Cover Art (Front)", ByteVector("cover.jpg\0\xff\xd8\xff", 13));
  APE::Item locator("Related", ByteVector("http://example.com/"), true);
  locator.setType(APE::Item::Locator);
  locator.setReadOnly(true);
  tag.setItem("Related", locator);

  const ByteVector data = tag.render();
  ParsedTag p(ByteVector(100, '\0') + data);
  // Equal bytes mean that item order, key spelling, types and flags came through the round trip.
  EXPECT_EQ(data, p.tag.render());
  EXPECT_EQ(tag.title(), p.tag.title());
  EXPECT_EQ((StringList{ "one", "two" }), p.tag.itemListMap()["ARTIST"].values());
  EXPECT_EQ(2024u, p.tag.year());
  EXPECT_EQ(12u, p.tag.track());
  const APE::Item &readBack = p.tag.itemListMap()["RELATED"];
  EXPECT_EQ(APE::Item::Locator, readBack.type());
  EXPECT_TRUE(readBack.isReadOnly());
  EXPECT_EQ(ByteVector("cover.jpg\0\xff\xd8\xff", 13),
            p.tag.itemListMap()["COVER ART (FRONT)"].binaryData());
}

TEST(APETag, editingATagKeepsItemsWhoseTextIsNotUTF8)
{
  const ByteVector latin1 = itemBytes("Artist", "caf\xe9");
  ParsedTag p(fileWithItems(itemBytes("Title", "old") + latin1, 2));
  p.tag.setTitle("new");
  // Artist reads as empty text because its 0xE9 byte is not valid UTF-8. Setting the same
  // properties again must count as no change for that item, or its original bytes would be
  // replaced by an empty value.
  const PropertyMap unchanged = p.tag.properties();
  EXPECT_TRUE(p.tag.setProperties(unchanged).isEmpty());

  const ByteVector data = p.tag.render();
  EXPECT_EQ(2u, p.tag.footer()->itemCount());
  EXPECT_NE(-1, data.find(latin1));
  ParsedTag again(ByteVector(10, 'x') + data);
  EXPECT_EQ(String("new"), again.tag.title());
  EXPECT_EQ(data, again.tag.render());
}

TEST(APETag, basicSettersAddAndRemoveItems)
{
  APE::Tag tag;
  tag.setTitle("t");
  tag.setAlbum("b");
  tag.setComment("c");
  tag.setGenre("g");
  tag.setTrack(3);
  // 4000000000 is above 2147483647, the largest signed 32-bit number, so the year has to stay
  // unsigned when written and read.
  tag.setYear(4000000000u);
  EXPECT_EQ(String("4000000000"), tag.itemListMap()["YEAR"].toString());
  EXPECT_EQ(4000000000u, tag.year());
  EXPECT_EQ((StringList{ "ALBUM", "COMMENT", "GENRE", "TITLE", "TRACK", "YEAR" }), keys(tag));

  // A null string, an empty string and the number 0 each remove the item instead of storing it.
  tag.setTitle(String());
  tag.setTrack(0);
  tag.setYear(0);
  EXPECT_EQ((StringList{ "ALBUM", "COMMENT", "GENRE" }), keys(tag));
  EXPECT_FALSE(tag.isEmpty());
  tag.setAlbum("");
  tag.setComment("");
  tag.setGenre("");
  EXPECT_TRUE(tag.isEmpty());
}

TEST(APETag, addValueAppendsToTextAndReplacesBinary)
{
  APE::Tag tag;
  // Keys match without regard to case, the first spelling is kept, and appending an empty value
  // changes nothing.
  tag.addValue("Artist", "a", false);
  tag.addValue("ARTIST", "b", false);
  tag.addValue("artist", "", false);
  EXPECT_EQ((StringList{ "a", "b" }), tag.itemListMap()["ARTIST"].values());
  EXPECT_EQ(String("Artist"), tag.itemListMap()["ARTIST"].key());

  tag.setData("Artist", "binary");
  // Even with false there is no text to append to in a binary item, so "x" starts a new list.
  tag.addValue("Artist", "x", false);
  EXPECT_EQ(APE::Item::Text, tag.itemListMap()["ARTIST"].type());
  EXPECT_EQ((StringList{ "x" }), tag.itemListMap()["ARTIST"].values());

  tag.addValue("Artist", "", true);
  EXPECT_TRUE(tag.isEmpty());

  tag.setData("Cover", "jpeg");
  tag.setData("cover", ByteVector());
  EXPECT_TRUE(tag.isEmpty());
}

TEST(APETag, checkKeyAndSetItem)
{
  struct Case
  {
    String key;
    bool valid;
  };
  // Two unpaired surrogates are long enough for a key, so it is their characters that make it
  // invalid.
  const String surrogates(std::wstring(L"\xd800\xd800"), String::UTF16BE);
  const Case cases[] = {
    { "AB", true },
    { "Cover Art (Front)", true },
    { String(std::string(255, 'k'), String::Latin1), true },
    { String(std::string(256, 'k'), String::Latin1), false },
    { "A", false },
    { "", false },
    { "Tag", false },
    { "iD3", false },
    { "OggS", false },
    { "mp+", false },
    { "MP+X", true },
    { "Ke\ty", false },
    { "Ke~y", true },
    { String("K\xe9y", String::Latin1), false },
    { surrogates, false },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.key.to8Bit(true));
    EXPECT_EQ(c.valid, APE::Tag::checkKey(c.key));
    APE::Tag tag;
    tag.setItem(c.key, APE::Item(c.key, String("v")));
    EXPECT_EQ(c.valid, !tag.isEmpty());
  }
}

TEST(APETag, propertiesTranslateKeysAndListBinaryItems)
{
  APE::Tag tag;
  // YEAR and DATE both become DATE. The values follow the key order of the map, not the order of
  // adding, so 2002 from DATE comes before 2001 from YEAR.
  tag.addValue("YEAR", "2001");
  tag.addValue("DATE", "2002");
  tag.addValue("Track", "3");
  tag.addValue("Album Artist", "AA");
  tag.addValue("Disc", "1/2");
  tag.addValue("MixArtist", "R");
  tag.addValue("MUSICBRAINZ_ALBUMSTATUS", "Official");
  tag.addValue("MUSICBRAINZ_ALBUMTYPE", "Album");
  tag.addValue("Custom", "c1");
  tag.addValue("Custom", "c2", false);
  tag.setData("Cover Art (Front)", "jpeg");
  APE::Item locator("Related", ByteVector("http://x/"), true);
  locator.setType(APE::Item::Locator);
  tag.setItem("Related", locator);

  const PropertyMap p = tag.properties();
  EXPECT_EQ((StringList{ "2002", "2001" }), p["DATE"]);
  EXPECT_EQ((StringList{ "3" }), p["TRACKNUMBER"]);
  EXPECT_EQ((StringList{ "AA" }), p["ALBUMARTIST"]);
  EXPECT_EQ((StringList{ "1/2" }), p["DISCNUMBER"]);
  EXPECT_EQ((StringList{ "R" }), p["REMIXER"]);
  EXPECT_EQ((StringList{ "Official" }), p["RELEASESTATUS"]);
  EXPECT_EQ((StringList{ "Album" }), p["RELEASETYPE"]);
  EXPECT_EQ((StringList{ "c1", "c2" }), p["CUSTOM"]);
  // Nine text items give eight names because two share DATE; the binary item and the locator are
  // reported as unsupported instead.
  EXPECT_EQ(8u, p.size());
  EXPECT_EQ((StringList{ "COVER ART (FRONT)", "RELATED" }), p.unsupportedData());

  APE::Tag copy;
  EXPECT_TRUE(copy.setProperties(p).isEmpty());
  const PropertyMap again = copy.properties();
  EXPECT_EQ(p.size(), again.size());
  EXPECT_TRUE(again.contains(p)) << again.toString().to8Bit(true);
}

TEST(APETag, setPropertiesReplacesTextItemsAndKeepsBinaryOnes)
{
  APE::Tag tag;
  // Each item meets a different fate: Title has the same values in the map, Comment is missing
  // from it and goes, Artist gets new values, and the binary cover is kept.
  tag.addValue("Title", "same");
  tag.addValue("Comment", "goes");
  tag.addValue("Artist", "old");
  tag.setData("Cover Art (Front)", "jpeg");

  PropertyMap map;
  map.insert("TITLE", StringList{ "same" });
  map.insert("ARTIST", StringList{ "new1", "new2" });
  // TRACKNUMBER is translated back to the item key TRACK; X is one character, too short for a key,
  // and comes back as rejected with its value.
  map.insert("TRACKNUMBER", StringList{ "3" });
  map.insert("X", StringList{ "too short" });
  map.insert("GENRE", StringList());
  // A binary item has no text values, so an empty list leaves it alone.
  map.insert("COVER ART (FRONT)", StringList());
  const PropertyMap rejected = tag.setProperties(map);

  EXPECT_EQ(1u, rejected.size());
  EXPECT_EQ((StringList{ "too short" }), rejected["X"]);
  EXPECT_EQ((StringList{ "ARTIST", "COVER ART (FRONT)", "TITLE", "TRACK" }), keys(tag));
  EXPECT_EQ((StringList{ "new1", "new2" }), tag.itemListMap()["ARTIST"].values());
  EXPECT_EQ((StringList{ "3" }), tag.itemListMap()["TRACK"].values());
  // An item whose values did not change keeps its key as written.
  EXPECT_EQ(String("Title"), tag.itemListMap()["TITLE"].key());
  EXPECT_EQ(APE::Item::Binary, tag.itemListMap()["COVER ART (FRONT)"].type());
}

TEST(APETag, removeUnsupportedPropertiesRemovesListedItems)
{
  APE::Tag tag;
  tag.setTitle("t");
  tag.setData("Cover Art (Front)", "jpeg");
  tag.setData("Cover Art (Back)", "jpeg");
  // The names match without regard to case, and one that is not in the tag is ignored.
  tag.removeUnsupportedProperties(StringList{ "cover art (front)", "not there" });
  EXPECT_EQ((StringList{ "COVER ART (BACK)", "TITLE" }), keys(tag));

  // Reached through the base class as well.
  Orvalo::Tag &base = tag;
  // properties() lists the remaining back cover as unsupported, and that list can be handed
  // straight back to remove it.
  base.removeUnsupportedProperties(base.properties().unsupportedData());
  EXPECT_EQ((StringList{ "TITLE" }), keys(tag));
}
