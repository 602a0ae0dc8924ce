/*
 * Checks how MP4 tag items are read from files and from hand-built atoms, how they translate to
 * property names, and how setters store and remove them in memory. Fixture files supply values
 * stored by real taggers, while withItems() wraps chosen item atoms in a small moov/udta/meta/ilst
 * tree that is parsed from a memory stream. The later tests use a tag that belongs to no file. No
 * file is written here, so the fixtures are opened in place, not copied.
 */
#include <gtest/gtest.h>

#include <string>

#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/mp4/mp4file.h"
#include "orvalo/mp4/mp4tag.h"
#include "support/testutil.h"
#include "tests/mp4/mp4testutil.h"

using namespace Orvalo;
using Mp4Test::atom;
using Mp4Test::be32;
using Mp4Test::bytes;

namespace {

// Octal 251 is byte 0xA9, which lies outside ASCII, so the encoding is named explicitly when an
// item key is built from it.
String key(const char *latin1) { return String(ByteVector(latin1), String::Latin1); }

const std::string ftyp = atom("ftyp", "M4A " + be32(0) + "M4A isom");

std::string data(unsigned int type, const std::string &payload)
{
  // The payload follows four type bytes and four zero bytes. data(1, "Title") is 8 + 8 + 5 = 21
  // bytes long, and atom() writes that size in front.
  return atom("data", be32(type) + be32(0) + payload);
}

// A file of moov/udta/meta/ilst holding the given item atoms.
std::string withItems(const std::string &items)
{
  // The handler type "mdir" has to follow eight zero bytes, so its position in the content is
  // fixed; the content is 8 + 8 + 9 = 25 bytes.
  const std::string hdlr = atom("hdlr", std::string(8, '\0') + "mdirappl" + std::string(9, '\0'));
  // The four zero bytes are the version and flags of meta, which come before its first child.
  return ftyp + atom("moov",
                     atom("udta", atom("meta", std::string(4, '\0') + hdlr + atom("ilst", items))));
}

} // namespace

TEST(MP4Tag, readsEveryKindThatMutagenWrote)
{
  MP4::File file(TestUtil::dataPath("mp4/aac-mutagen.m4a").c_str());
  ASSERT_TRUE(file.isValid());
  const MP4::Tag *tag = file.tag();
  EXPECT_EQ(String("Mutagen Title"), tag->title());
  // Two stored artists come back from artist() as one joined string, while the ARTISTS item below
  // and the ARTIST property keep them as two list entries.
  EXPECT_EQ(String("Artist One, Artist Two"), tag->artist());
  EXPECT_EQ(String("Album Name"), tag->album());
  EXPECT_EQ(String("A comment"), tag->comment());
  EXPECT_EQ(String("Jazz"), tag->genre());
  EXPECT_EQ(2011u, tag->year());
  EXPECT_EQ(3u, tag->track());

  EXPECT_EQ(12, tag->item("trkn").toIntPair().second);
  EXPECT_EQ(1, tag->item("disk").toIntPair().first);
  EXPECT_EQ(2, tag->item("disk").toIntPair().second);
  EXPECT_TRUE(tag->item("cpil").toBool());
  EXPECT_TRUE(tag->item("pgap").toBool());
  EXPECT_EQ(120, tag->item("tmpo").toInt());
  EXPECT_EQ(1, tag->item("stik").toByte());
  EXPECT_EQ(4u, tag->item("tvsn").toUInt());
  // This value needs more than 32 bits, so a read through a 32-bit integer would cut it off.
  EXPECT_EQ(1234567890123LL, tag->item("plID").toLongLong());
  EXPECT_EQ(StringList("http://example.com/podcast"), tag->item("purl").toStringList());

  const MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
  // An assertion that ends the test, because the lines below index both covers.
  ASSERT_EQ(2u, covers.size());
  EXPECT_EQ(MP4::CoverArt::JPEG, covers[0].format());
  EXPECT_TRUE(covers[0].data().startsWith("\xff\xd8\xff"));
  EXPECT_EQ(MP4::CoverArt::PNG, covers[1].format());
  EXPECT_TRUE(covers[1].data().startsWith("\x89PNG"));

  const MP4::Item track = tag->item("----:com.apple.iTunes:MusicBrainz Track Id");
  EXPECT_EQ(MP4::DataUTF8, track.atomDataType());
  EXPECT_EQ(StringList("0d3a1b4c-5e6f-4a7b-8c9d-0e1f2a3b4c5d"), track.toStringList());
  EXPECT_EQ(StringList("-6.50 dB"),
            tag->item("----:com.apple.iTunes:replaygain_track_gain").toStringList());
  EXPECT_EQ(StringList({ "Artist One", "Artist Two" }),
            tag->item("----:com.apple.iTunes:ARTISTS").toStringList());
  const MP4::Item binary = tag->item("----:org.example:binary");
  EXPECT_EQ(MP4::DataImplicit, binary.atomDataType());
  ASSERT_EQ(1u, binary.toByteVectorList().size());
  // The length is given because the first byte is zero; a plain C string would end before it.
  EXPECT_EQ(ByteVector("\x00\x01\x02", 3), binary.toByteVectorList().front());

  // Looking up a missing key gives an invalid item. The contains() call after it shows that the
  // lookup did not add an entry.
  EXPECT_FALSE(tag->item("\251lyr").isValid());
  EXPECT_FALSE(tag->contains("\251lyr"));
}

TEST(MP4Tag, genreNumberOfAtomicParsleyReadsAsItsName)
{
  MP4::File file(TestUtil::dataPath("mp4/alac-atomicparsley.m4a").c_str());
  EXPECT_EQ(String("Rock"), file.tag()->genre());
  // The number is exposed as a genre name and not kept as an item of its own under "gnre".
  EXPECT_FALSE(file.tag()->contains("gnre"));
  EXPECT_EQ(5u, file.tag()->track());
  EXPECT_EQ(98, file.tag()->item("tmpo").toInt());
  EXPECT_EQ(1999u, file.tag()->year());
  EXPECT_EQ(MP4::CoverArt::PNG, file.tag()->item("covr").toCoverArtList().front().format());
}

TEST(MP4Tag, firstOfTwoGenresWins)
{
  // Both orders are tried, so the result must follow the position in the file and not a fixed
  // preference for number or text.
  for(bool numberFirst : { true, false }) {
    SCOPED_TRACE(numberFirst);
    const std::string number = atom("gnre", data(0, std::string("\0\x12", 2)));
    const std::string text = atom("\251gen", data(1, "Text Genre"));
    ByteVectorStream stream(bytes(withItems(numberFirst ? number + text : text + number)));
    MP4::File file(&stream);
    // Number 18 is the 18th name of the ID3v1 list, index 17.
    EXPECT_EQ(String(numberFirst ? "Rock" : "Text Genre"), file.tag()->genre());
  }
}

TEST(MP4Tag, malformedChildrenEndTheItem)
{
  struct Case
  {
    const char *what;
    std::string item;
    bool kept;
  };
  // Each case puts a single item into the file, so an empty tag means that this item was dropped.
  // In the "child of another type" case a good data child follows the junk one and is still not
  // used: reading ends at the first bad child. The child claiming 100 bytes sits in an item with
  // only 21 bytes of content.
  const Case cases[] = {
    { "text of data type 1", atom("\251nam", data(1, "Title")), true },
    { "text of another data type", atom("\251nam", data(0, "Title")), false },
    { "data child claiming more than its item",
      atom("\251nam", be32(100) + "data" + be32(1) + be32(0) + "Title"), false },
    { "data child below 12 bytes", atom("\251nam", be32(8) + "data" + data(1, "Title")), false },
    { "child of another type",
      atom("\251nam", atom("junk", be32(1) + be32(0) + "x") + data(1, "Title")), false },
    { "free-form without name",
      atom("----", atom("mean", be32(0) + "com.apple.iTunes") + data(1, "x")), false },
    { "genre number 0", atom("gnre", data(0, std::string(2, '\0'))), false },
    { "pair cut short", atom("trkn", data(0, std::string("\0\0\0", 3))), false },
    { "covers of unknown formats only", atom("covr", data(99, "abc")), false },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream stream(bytes(withItems(c.item)));
    MP4::File file(&stream);
    // A bad item costs only itself; the file still counts as valid.
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(c.kept, !file.tag()->isEmpty());
  }
}

TEST(MP4Tag, propertiesTranslateKeysAndKinds)
{
  MP4::File file(TestUtil::dataPath("mp4/aac-mutagen.m4a").c_str());
  const PropertyMap props = file.properties();
  EXPECT_EQ(StringList("3/12"), props["TRACKNUMBER"]);
  EXPECT_EQ(StringList("1/2"), props["DISCNUMBER"]);
  EXPECT_EQ(StringList("1"), props["COMPILATION"]);
  EXPECT_EQ(StringList("120"), props["BPM"]);
  EXPECT_EQ(StringList("4"), props["TVSEASON"]);
  EXPECT_EQ(StringList({ "Artist One", "Artist Two" }), props["ARTIST"]);
  EXPECT_EQ(StringList("0d3a1b4c-5e6f-4a7b-8c9d-0e1f2a3b4c5d"), props["MUSICBRAINZ_TRACKID"]);
  EXPECT_EQ(StringList("http://example.com/podcast"), props["PODCASTURL"]);
  // Items without a property name are reported under their raw item key, so a caller can still see
  // that they exist.
  for(const char *unsupported :
      { "covr", "plID", "stik", "----:com.apple.iTunes:replaygain_track_gain" })
    EXPECT_TRUE(props.unsupportedData().contains(unsupported)) << unsupported;

  MP4::Tag tag;
  // A second number of 0 means no total, so the text is "5" and not "5/0".
  tag.setItem("trkn", MP4::Item(5, 0));
  EXPECT_EQ(StringList("5"), tag.properties()["TRACKNUMBER"]);
}

TEST(MP4Tag, setPropertiesStoresKindsAndRemovesDroppedNames)
{
  MP4::Tag tag;
  tag.setTitle("Old");
  tag.setItem("\251wrt", StringList("Composer"));
  PropertyMap props;
  props.insert("TITLE", StringList("New"));
  props.insert("DISCNUMBER", StringList("2/3"));
  props.insert("TRACKNUMBER", StringList("7"));
  props.insert("BPM", StringList("133"));
  props.insert("COMPILATION", StringList("1"));
  props.insert("MUSICBRAINZ_ALBUMID", StringList("abc"));
  // An empty list is a request to remove, not an unknown name, which is why only one name is
  // rejected below.
  props.insert("COMPOSER", StringList());
  props.insert("NOT A KEY", StringList("x"));
  const PropertyMap rejected = tag.setProperties(props);

  EXPECT_EQ(1u, rejected.size());
  EXPECT_TRUE(rejected.contains("NOT A KEY"));
  EXPECT_EQ(String("New"), tag.title());
  EXPECT_EQ(2, tag.item("disk").toIntPair().first);
  EXPECT_EQ(3, tag.item("disk").toIntPair().second);
  EXPECT_EQ(7, tag.item("trkn").toIntPair().first);
  // "7" has no slash, so the total is stored as 0.
  EXPECT_EQ(0, tag.item("trkn").toIntPair().second);
  EXPECT_EQ(133, tag.item("tmpo").toInt());
  EXPECT_TRUE(tag.item("cpil").toBool());
  EXPECT_EQ(StringList("abc"),
            tag.item("----:com.apple.iTunes:MusicBrainz Album Id").toStringList());
  // A name mapped to no value removes its item.
  EXPECT_FALSE(tag.contains(key("\251wrt")));

  // A name that the map leaves out goes too.
  PropertyMap less;
  less.insert("TITLE", StringList("New"));
  tag.setProperties(less);
  EXPECT_FALSE(tag.contains("disk"));
  EXPECT_TRUE(tag.contains(key("\251nam")));
}

TEST(MP4Tag, basicSettersStoreAndRemove)
{
  MP4::Tag tag;
  EXPECT_TRUE(tag.isEmpty());
  EXPECT_FALSE(tag.item("\251nam").isValid());
  EXPECT_TRUE(tag.isEmpty());
  tag.setTitle("T");
  // The year is kept as text under the day key, whereas the track number is a pair.
  tag.setYear(1984);
  tag.setTrack(9);
  EXPECT_EQ(StringList("1984"), tag.item(key("\251day")).toStringList());
  EXPECT_EQ(9u, tag.track());
  // An empty string or a zero removes the item instead of storing an empty one, so the tag ends up
  // empty again.
  tag.setTitle("");
  tag.setYear(0);
  tag.setTrack(0);
  EXPECT_TRUE(tag.isEmpty());
  // Without a file behind the tag there is nothing to write to, and both calls report failure.
  EXPECT_FALSE(tag.save());
  EXPECT_FALSE(tag.strip());
}

TEST(MP4Tag, itemsShareTheirValueAndCopyOnTypeChange)
{
  MP4::Item a(StringList("x"));
  MP4::Item b = a;
  // Both items share one value until this call; changing the type must give b its own copy and
  // leave a as it was.
  b.setAtomDataType(MP4::DataImplicit);
  EXPECT_EQ(MP4::DataUndefined, a.atomDataType());
  EXPECT_EQ(MP4::DataImplicit, b.atomDataType());
  EXPECT_EQ(StringList("x"), b.toStringList());
  EXPECT_FALSE(MP4::Item().isValid());
  // Zero is a value: only the default-constructed item is invalid.
  EXPECT_TRUE(MP4::Item(0).isValid());
  // Unsigned and signed reads share one store.
  EXPECT_EQ(7, MP4::Item(7u).toInt());
  EXPECT_TRUE(MP4::Item(static_cast<unsigned char>(1)).toBool());
  // A read as another kind is not converted to text; the list is just empty.
  EXPECT_TRUE(MP4::Item(1).toStringList().isEmpty());
}
