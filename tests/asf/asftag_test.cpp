/*
 * Checks how ASF tags are read, changed through fields, attributes or a property map, and rendered
 * to bytes. Reading runs against a fixture holding attributes of every tested type, while most
 * changes are made on a tag in memory. The property tests depend on the rule that a map replaces
 * the text properties as a whole: absent keys are removed, and unchanged values keep their stored
 * type. The attribute and picture tests check sizes and offsets in the rendered bytes, including
 * the limits set by 16-bit length fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "orvalo/asf/asffile.h"
#include "orvalo/core/propertymap.h"
#include "support/testutil.h"
#include "tests/asf/asftestutil.h"

using namespace Orvalo;
using namespace AsfTest;

namespace {

// A valid picture with fixed type, MIME type and description, so that tests can compare against
// known values.
ASF::Picture cover(const char *data)
{
  ASF::Picture p;
  p.setType(ASF::Picture::FrontCover);
  p.setMimeType("image/png");
  p.setDescription("Front");
  p.setPicture(ByteVector(data));
  return p;
}

} // namespace

TEST(ASFTag, readsEveryTypeStreamAndLanguageThatMutagenWrote)
{
  ASF::File f(TestUtil::dataPath("asf/wmav2-mono-mutagen.wma").c_str());
  ASSERT_TRUE(f.isValid());
  const ASF::Tag *tag = f.tag();
  EXPECT_EQ(String("Mutagen Title"), tag->title());
  EXPECT_EQ(String("Mutagen Artist"), tag->artist());
  EXPECT_EQ(String("(c) Mutagen"), tag->copyright());
  EXPECT_EQ(String("Mutagen comment"), tag->comment());
  EXPECT_EQ(String("5 stars"), tag->rating());
  EXPECT_EQ(String("Mutagen Album"), tag->album());
  EXPECT_EQ(String("Rock"), tag->genre());
  EXPECT_EQ(1999u, tag->year());
  EXPECT_EQ(7u, tag->track());

  // Returns a copy of the first value, since the list it comes from may be a temporary. The name
  // has to exist, as front() needs a non-empty list.
  const auto first = [&](const char *name) { return tag->attribute(name).front(); };
  EXPECT_EQ(ASF::Attribute::QWordType, first("Custom/QWord").type());
  // The number needs more than 32 bits, so a reader that cut it to a DWORD would fail here.
  EXPECT_EQ(1234567890123ULL, first("Custom/QWord").toULongLong());
  EXPECT_EQ(ASF::Attribute::WordType, first("Custom/Word").type());
  // 513 is 0x0201; with its bytes swapped it would read as 258.
  EXPECT_EQ(513, first("Custom/Word").toUShort());
  EXPECT_EQ(ASF::Attribute::BoolType, first("Custom/Bool").type());
  EXPECT_TRUE(first("Custom/Bool").toBool());
  EXPECT_EQ(ASF::Attribute::BytesType, first("Custom/Bytes").type());
  // The length is passed because the data begins with a zero byte, which would end a C string at
  // once.
  EXPECT_EQ(ByteVector("\x00\x01\x02\x03", 4), first("Custom/Bytes").toByteVector());
  EXPECT_EQ(ASF::Attribute::GuidType, first("Custom/GUID").type());
  EXPECT_EQ(16u, first("Custom/GUID").toByteVector().size());
  EXPECT_EQ(ASF::Attribute::DWordType, first("WM/BeatsPerMinute").type());
  EXPECT_EQ(120u, first("WM/BeatsPerMinute").toUInt());
  EXPECT_EQ(1, first("Custom/Stream").stream());
  EXPECT_EQ(String("on stream 1"), first("Custom/Stream").toString());
  EXPECT_EQ(1, first("Custom/Language").language());
  EXPECT_EQ(2u, tag->attribute("WM/AlbumArtist").size());

  const ASF::Picture picture = first("WM/Picture").toPicture();
  ASSERT_TRUE(picture.isValid());
  EXPECT_EQ(ASF::Picture::FrontCover, picture.type());
  EXPECT_EQ(String("image/jpeg"), picture.mimeType());
  EXPECT_EQ(String("Front"), picture.description());
  // FF D8 is the start marker of a JPEG, so the image data begins right after the description.
  EXPECT_TRUE(picture.picture().startsWith(ByteVector("\xFF\xD8", 2)));
}

TEST(ASFTag, propertiesGiveNumbersAsTextAndListOtherNamesAsUnsupported)
{
  ASF::File f(TestUtil::dataPath("asf/wmav2-mono-mutagen.wma").c_str());
  const PropertyMap map = f.properties();
  // A numeric BPM reads as its number.
  EXPECT_EQ(StringList("120"), map["BPM"]);
  EXPECT_EQ(StringList("7"), map["TRACKNUMBER"]);
  EXPECT_EQ(StringList("1/2"), map["DISCNUMBER"]);
  EXPECT_EQ(StringList("Mutagen Title"), map["TITLE"]);
  EXPECT_EQ(StringList("(c) Mutagen"), map["COPYRIGHT"]);
  EXPECT_FALSE(map.contains("RATING"));
  // Names that have no text property are reported by name, so a caller can tell that the map does
  // not hold everything.
  for(const char *name : { "Custom/GUID", "Custom/QWord", "WM/Picture" })
    EXPECT_TRUE(map.unsupportedData().contains(name)) << name;
}

TEST(ASFTag, setPropertiesStoresTextAttributesAndReturnsTheRest)
{
  ASF::Tag tag;
  tag.setRating("kept");
  tag.setAttribute("WM/Mood", ASF::Attribute(String("old")));
  PropertyMap map;
  map.insert("DISCNUMBER", StringList("1/2"));
  // Two values for a field that holds a single string are joined with a space, whereas the two
  // ARTISTS values below become two attributes.
  map.insert("TITLE", StringList({ "Two", "Parts" }));
  map.insert("RATING", StringList("5"));
  map.insert("ARTISTS", StringList({ "A", "B" }));
  // Only RATING comes back, as no attribute is written for it. "WM/Mood" was set beforehand to
  // show that a key absent from the map is dropped.
  const PropertyMap rest = tag.setProperties(map);
  EXPECT_EQ(1u, rest.size());
  EXPECT_TRUE(rest.contains("RATING"));
  EXPECT_EQ(String("Two Parts"), tag.title());
  ASSERT_EQ(1u, tag.attribute("WM/PartOfSet").size());
  EXPECT_EQ(ASF::Attribute::UnicodeType, tag.attribute("WM/PartOfSet").front().type());
  EXPECT_EQ(String("1/2"), tag.attribute("WM/PartOfSet").front().toString());
  EXPECT_EQ(2u, tag.attribute("WM/ARTISTS").size());
  // A key the new map lacks is removed; the rating is no property.
  EXPECT_FALSE(tag.contains("WM/Mood"));
  EXPECT_EQ(String("kept"), tag.rating());

  // An empty list works like an absent key and removes the attribute.
  map.replace("DISCNUMBER", StringList());
  tag.setProperties(map);
  EXPECT_FALSE(tag.contains("WM/PartOfSet"));
}

TEST(ASFTag, valuesGivenBackUnchangedKeepTheirAttributes)
{
  ASF::File f(TestUtil::dataPath("asf/wmav2-mono-mutagen.wma").c_str());
  PropertyMap map = f.properties();
  map.replace("TITLE", StringList("Changed"));
  // "120" equals the text of the stored DWORD, so the attribute stays as it is. "121" further down
  // differs and replaces it with a Unicode string.
  map.replace("BPM", StringList("120"));
  EXPECT_TRUE(f.setProperties(map).isEmpty());
  EXPECT_EQ(ASF::Attribute::DWordType, f.tag()->attribute("WM/BeatsPerMinute").front().type());
  EXPECT_EQ(ASF::Attribute::DWordType, f.tag()->attribute("WM/TrackNumber").front().type());
  EXPECT_EQ(2u, f.tag()->attribute("WM/AlbumArtist").size());
  map.replace("BPM", StringList("121"));
  f.setProperties(map);
  EXPECT_EQ(ASF::Attribute::UnicodeType, f.tag()->attribute("WM/BeatsPerMinute").front().type());
  EXPECT_EQ(String("121"), f.tag()->attribute("WM/BeatsPerMinute").front().toString());
}

TEST(ASFTag, trackYearAlbumAndGenre)
{
  ASF::Tag tag;
  // The number before the slash counts, so "7/12" gives 7; text without a number gives 0.
  const std::pair<ASF::Attribute, unsigned int> tracks[] = {
    { ASF::Attribute(String("7/12")), 7 },
    { ASF::Attribute(7u), 7 },
    { ASF::Attribute(String("x")), 0 },
  };
  for(const auto &t : tracks) {
    tag.setAttribute("WM/TrackNumber", t.first);
    EXPECT_EQ(t.second, tag.track());
  }
  // With "WM/TrackNumber" gone, the track is read from "WM/Track".
  tag.removeItem("WM/TrackNumber");
  tag.setAttribute("WM/Track", ASF::Attribute(6u));
  EXPECT_EQ(6u, tag.track());

  tag.setYear(2004);
  // The setters for year and track store text, not a DWORD.
  EXPECT_EQ(String("2004"), tag.attribute("WM/Year").front().toString());
  EXPECT_EQ(2004u, tag.year());
  // 0 removes, as for every tag.
  tag.setYear(0);
  EXPECT_FALSE(tag.contains("WM/Year"));
  tag.setTrack(3);
  EXPECT_EQ(String("3"), tag.attribute("WM/TrackNumber").front().toString());

  tag.setAlbum("Album");
  tag.setGenre("Genre");
  EXPECT_EQ(String("Album"), tag.album());
  EXPECT_EQ(String("Genre"), tag.genre());
  // An empty string removes the attribute, just as 0 does for the year.
  tag.setAlbum(String());
  EXPECT_FALSE(tag.contains("WM/AlbumTitle"));
}

TEST(ASFTag, copiesOfAnAttributeDoNotChangeTheTag)
{
  ASF::Tag tag;
  tag.setAttribute("Name", ASF::Attribute(String("v")));
  // If the copy shared its state with the tag, the two setters below would change the stored
  // attribute too. The change reaches the tag only through setAttribute().
  ASF::Attribute copy = tag.attribute("Name").front();
  copy.setStream(3);
  copy.setLanguage(2);
  EXPECT_EQ(0, tag.attribute("Name").front().stream());
  EXPECT_EQ(0, tag.attribute("Name").front().language());
  tag.setAttribute("Name", copy);
  EXPECT_EQ(3, tag.attribute("Name").front().stream());

  ASF::Picture picture = cover("png");
  const ASF::Picture kept = picture;
  picture.setDescription("changed");
  EXPECT_EQ(String("Front"), kept.description());
}

TEST(ASFAttribute, rendersEachLayout)
{
  // A value with its rendered size in a content descriptor and in the two record kinds. Only the
  // bool differs: 4 bytes in a descriptor, 2 in a record. The string "ab" takes 6 because a
  // two-byte terminator is included.
  struct Case
  {
    ASF::Attribute attribute;
    unsigned int valueSize;
    unsigned int valueSizeInRecords;
  };
  const Case cases[] = {
    { ASF::Attribute(true), 4, 2 },
    { ASF::Attribute(5u), 4, 4 },
    { ASF::Attribute(5ULL), 8, 8 },
    { ASF::Attribute(static_cast<unsigned short>(5)), 2, 2 },
    { ASF::Attribute(String("ab")), 6, 6 },
    { ASF::Attribute(ByteVector("xyz")), 3, 3 },
  };
  // Names are written with their terminator, so "N" takes 4 bytes.
  const std::string name = utf16("N") + std::string(2, 0);
  for(const Case &c : cases) {
    SCOPED_TRACE(c.attribute.type());
    const std::string descriptor = str(c.attribute.render("N", ASF::Attribute::ContentDescriptor));
    // Around the name and value lie three 16-bit fields: name size, type and value size. For the
    // bool that makes 2 + 4 + 4 + 4 = 14 bytes.
    ASSERT_EQ(2 + name.size() + 4 + c.valueSize, descriptor.size());
    EXPECT_EQ(name.size(), le(descriptor, 0, 2));
    EXPECT_EQ(c.attribute.type(), static_cast<int>(le(descriptor, 2 + name.size(), 2)));
    EXPECT_EQ(c.valueSize, le(descriptor, 4 + name.size(), 2));

    ASF::Attribute a = c.attribute;
    a.setStream(2);
    a.setLanguage(1);
    for(int kind : { ASF::Attribute::MetadataRecord, ASF::Attribute::MetadataLibraryRecord }) {
      const std::string record = str(a.render("N", kind));
      // A record has 12 fixed bytes, since its value size takes 32 bits and language and stream
      // come first. The bool gives 12 + 4 + 2 = 18.
      ASSERT_EQ(12 + name.size() + c.valueSizeInRecords, record.size());
      // Only library records carry the language; a metadata record has 0 there even though the
      // attribute's language is 1.
      EXPECT_EQ(kind == ASF::Attribute::MetadataLibraryRecord ? 1u : 0u, le(record, 0, 2));
      EXPECT_EQ(2u, le(record, 2, 2));
      EXPECT_EQ(c.valueSizeInRecords, le(record, 8, 4));
    }
  }
}

TEST(ASFAttribute, namesAndDescriptorValuesTooLongForTheirFieldsRenderNothing)
{
  // With its terminator this name takes 32768 * 2 = 65536 bytes, one more than a 16-bit size can
  // hold. One character less gives 65534 and still fits.
  const String longName(std::string(32767, 'n'));
  EXPECT_TRUE(ASF::Attribute(String("v")).render(longName).isEmpty());
  EXPECT_TRUE(ASF::Attribute(String("v"))
                  .render(longName, ASF::Attribute::MetadataLibraryRecord)
                  .isEmpty());
  EXPECT_FALSE(ASF::Attribute(String("v")).render(String(std::string(32766, 'n'))).isEmpty());
  const ASF::Attribute big(ByteVector(70000, 'b'));
  EXPECT_TRUE(big.render("Big", ASF::Attribute::ContentDescriptor).isEmpty());
  // The 32-bit value size of a record has room for 70000 bytes; 12 is the fixed part and 8 the
  // name "Big" with its terminator.
  EXPECT_EQ(70000u + 12 + 8, big.render("Big", ASF::Attribute::MetadataLibraryRecord).size());
}

TEST(ASFPicture, parseAndRenderRoundTripAndAWrongLengthIsInvalid)
{
  const ASF::Picture picture = cover("image bytes");
  EXPECT_EQ(picture.dataSize(), picture.render().size());
  ASF::Picture parsed;
  parsed.parse(picture.render());
  ASSERT_TRUE(parsed.isValid());
  EXPECT_EQ(String("image/png"), parsed.mimeType());
  EXPECT_EQ(String("Front"), parsed.description());
  EXPECT_EQ(ByteVector("image bytes"), parsed.picture());
  EXPECT_EQ(picture.render(), parsed.render());

  ByteVector wrong = picture.render();
  // Byte 0 is the type and byte 1 the lowest byte of the image length, so the picture now claims
  // 12 bytes where 11 follow.
  wrong[1] = static_cast<char>(wrong[1] + 1);
  // The object held a valid picture before, so this also checks that a failed parse does not leave
  // the old one in place.
  parsed.parse(wrong);
  EXPECT_FALSE(parsed.isValid());
  EXPECT_TRUE(parsed.render().isEmpty());
  // The length field ends at byte 5 and the MIME type, 20 bytes with its terminator, at byte 25,
  // so the cuts at 8, 12 and 20 all fall inside that text.
  for(unsigned int cut : { 0u, 8u, 12u, 20u }) {
    parsed.parse(picture.render().mid(0, cut));
    EXPECT_FALSE(parsed.isValid()) << cut;
  }
  EXPECT_FALSE(ASF::Picture::fromInvalid().isValid());

  // A type byte beyond the named types is kept.
  ByteVector other = picture.render();
  other[0] = static_cast<char>(200);
  parsed.parse(other);
  ASSERT_TRUE(parsed.isValid());
  EXPECT_EQ(200, static_cast<int>(parsed.type()));
  EXPECT_EQ(other, parsed.render());
}
