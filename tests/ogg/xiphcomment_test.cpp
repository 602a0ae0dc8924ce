/*
 * Feeds hand-built comment blocks to Ogg::XiphComment and checks what it parses, edits and
 * renders. The block helper writes the binary layout, including false field counts when asked, and
 * the picture helper makes covers to attach. The tests cover three views of the same data that
 * must stay consistent: the field map, the accessors such as title and year, and the PropertyMap.
 * Pictures are kept in a list apart from the text fields and come back as a field only on
 * rendering. Damaged input must lose no more than the fields it affects or, with an impossible
 * count, the field list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvalo/core/propertymap.h"
#include "orvalo/ogg/xiphcomment.h"

using namespace Orvalo;

namespace {

// A comment block from its vendor and raw field texts.
ByteVector block(const std::string &vendor, const std::vector<std::string> &fields,
                 unsigned int count = 0xFFFFFFFF)
{
  // Lengths and the field count are 32-bit values with the least significant byte first, as Vorbis
  // comments require; the false argument selects that order.
  ByteVector v = ByteVector::fromUInt(static_cast<unsigned int>(vendor.size()), false);
  v.append(ByteVector(vendor.data(), static_cast<unsigned int>(vendor.size())));
  // The default count 0xFFFFFFFF stands for the true number of fields, and another value is
  // written as given, so a test can announce more fields than follow.
  v.append(ByteVector::fromUInt(
      count == 0xFFFFFFFF ? static_cast<unsigned int>(fields.size()) : count, false));
  for(const std::string &f : fields) {
    v.append(ByteVector::fromUInt(static_cast<unsigned int>(f.size()), false));
    v.append(ByteVector(f.data(), static_cast<unsigned int>(f.size())));
  }
  // No framing byte is added at the end, so the result has the same form as render(false).
  return v;
}

// Returns a new object that the caller must delete or hand to a comment with addPicture.
FLAC::Picture *picture(const char *mime, const ByteVector &data)
{
  auto *p = new FLAC::Picture;
  p->setType(FLAC::Picture::FrontCover);
  p->setMimeType(mime);
  p->setDescription("cover");
  p->setData(data);
  return p;
}

} // namespace

TEST(XiphComment, namesAreUpperCasedAndBadFieldsSkipped)
{
  // Of the seven fields only Foo, Bar and the artist survive. An empty name, a missing equals
  // sign, an empty value and a tilde in the name each drop a field, which leaves three values
  // under two names.
  Ogg::XiphComment c(block("vendor x", { "title=Foo", "TITLE=Bar", "=nameless", "no separator",
                                         "TITLE=", "BAD~NAME=v", "ARTIST=A\xC3\xA9" }));
  EXPECT_EQ(c.vendorID(), "vendor x");
  EXPECT_EQ(c.fieldListMap()["TITLE"], (StringList{ "Foo", "Bar" }));
  EXPECT_EQ(c.title(), "Foo Bar");
  EXPECT_EQ(c.artist(), String("A\xC3\xA9", String::UTF8));
  EXPECT_EQ(c.fieldListMap().size(), 2u);
  EXPECT_EQ(c.fieldCount(), 3u);
}

TEST(XiphComment, namesOutsidePrintableAsciiTakeTheFullDecoding)
{
  // A zero byte ends the decoded name; a name that decodes to no valid key,
  // or a value that is not UTF-8, drops the field.
  Ogg::XiphComment c(
      block("", { std::string("Ti\0tle=zero", 11), "T\xC3\x8DTLE=accent", "BAD\xFF=byte",
                  "ALBUM=\xC3\x28", std::string("\0A=empty", 8), "Album=Fine" }));
  // The first field is cut to TI, while the name that starts with a zero byte becomes empty and is
  // dropped. In the first album value the lead byte C3 has no continuation byte after it, so only
  // Fine remains.
  EXPECT_EQ(c.fieldListMap().size(), 2u);
  EXPECT_EQ(c.fieldListMap()["TI"], StringList{ "zero" });
  EXPECT_EQ(c.fieldListMap()["ALBUM"], StringList{ "Fine" });
}

TEST(XiphComment, propertiesStayApartFromTheFields)
{
  // The map must be independent in both directions: editing it leaves the comment alone, and later
  // edits of the comment do not show in a map taken earlier.
  Ogg::XiphComment c(block("", { "TITLE=t", "ARTIST=a" }));
  PropertyMap props = c.properties();
  props["TITLE"] = StringList{ "changed" };
  props.erase("ARTIST");
  EXPECT_EQ(c.title(), "t");
  EXPECT_EQ(c.artist(), "a");

  const PropertyMap before = c.properties();
  // The false argument adds b beside a instead of replacing it, which is why both values have to
  // be removed one by one below.
  c.addField("ARTIST", "b", false);
  c.removeFields("TITLE");
  EXPECT_EQ(before["ARTIST"], StringList{ "a" });
  EXPECT_EQ(before["TITLE"], StringList{ "t" });

  // A name left without values is no key.
  c.removeFields("ARTIST", "a");
  c.removeFields("ARTIST", "b");
  EXPECT_TRUE(c.properties().isEmpty());
}

TEST(XiphComment, checkKeyAcceptsPrintableNamesWithoutEquals)
{
  // Space is the lowest character accepted here and the closing brace, just below the tilde, the
  // highest. An equals sign would end the name early when the field is parsed.
  EXPECT_TRUE(Ogg::XiphComment::checkKey("A NAME"));
  EXPECT_TRUE(Ogg::XiphComment::checkKey("}"));
  EXPECT_FALSE(Ogg::XiphComment::checkKey(""));
  EXPECT_FALSE(Ogg::XiphComment::checkKey("A~"));
  EXPECT_FALSE(Ogg::XiphComment::checkKey("A=B"));
  EXPECT_FALSE(Ogg::XiphComment::checkKey("A\tB"));
}

TEST(XiphComment, yearTrackAndCommentAccessors)
{
  // YEAR and TRACKNUM serve as fallbacks here, since neither DATE nor TRACKNUMBER is present.
  Ogg::XiphComment c(block("", { "YEAR=1999", "TRACKNUM=4" }));
  EXPECT_EQ(c.year(), 1999u);
  EXPECT_EQ(c.track(), 4u);
  c.addField("DATE", "2004-05-01");
  // DATE now takes precedence over YEAR, and only the leading number of 2004-05-01 counts.
  EXPECT_EQ(c.year(), 2004u);
  c.setYear(2010);
  EXPECT_EQ(c.fieldListMap()["DATE"], StringList{ "2010" });
  // setYear must drop the old YEAR as well, or two different years would be stored.
  EXPECT_FALSE(c.contains("YEAR"));
  c.setTrack(0);
  EXPECT_FALSE(c.contains("TRACKNUM"));
  EXPECT_FALSE(c.contains("TRACKNUMBER"));

  Ogg::XiphComment described(block("", { "DESCRIPTION=old" }));
  // The comment goes to DESCRIPTION if that field already exists and to COMMENT otherwise, so an
  // edit does not leave two competing texts.
  described.setComment("new");
  EXPECT_EQ(described.fieldListMap()["DESCRIPTION"], StringList{ "new" });
  EXPECT_FALSE(described.contains("COMMENT"));
  Ogg::XiphComment plain;
  plain.setComment("c");
  EXPECT_EQ(plain.fieldListMap()["COMMENT"], StringList{ "c" });
  EXPECT_EQ(plain.comment(), "c");
  plain.setTitle("t");
  // Setting an empty title removes the field rather than storing an empty value.
  plain.setTitle("");
  EXPECT_FALSE(plain.fieldListMap().contains("TITLE"));
}

TEST(XiphComment, removeFieldsByValueKeepsTheName)
{
  Ogg::XiphComment c(block("", { "ARTIST=a", "ARTIST=b", "ARTIST=a" }));
  // The name matches in any case, and both fields with the value a go in one call.
  c.removeFields("artist", "a");
  EXPECT_EQ(c.fieldListMap()["ARTIST"], StringList{ "b" });
  c.removeFields("ARTIST", "b");
  // The map still has the name with an empty list, while contains and isEmpty look for values and
  // treat it as absent. Code that walks fieldListMap must expect such empty lists.
  EXPECT_TRUE(c.fieldListMap().contains("ARTIST"));
  EXPECT_FALSE(c.contains("ARTIST"));
  EXPECT_TRUE(c.isEmpty());
  c.removeField("ARTIST");
  EXPECT_FALSE(c.fieldListMap().contains("ARTIST"));
}

TEST(XiphComment, renderParsesBackWithPicturesAndVendor)
{
  Ogg::XiphComment c(block("the vendor", { "b=2", "A=1", "b=3" }));
  c.addPicture(picture("image/png", ByteVector("png bytes")));
  EXPECT_FALSE(c.isEmpty());
  // Only the text fields go. The picture stays, so fieldCount is still 1 although isEmpty reports
  // true.
  c.removeAllFields();
  EXPECT_TRUE(c.isEmpty());
  EXPECT_EQ(c.fieldCount(), 1u);
  // The names are added out of order on purpose, so that the sorted output checked at the end must
  // come from render.
  c.addField("B", "2", false);
  c.addField("A", "1", false);
  c.addField("B", "3", false);

  const ByteVector framed = c.render();
  // By default render ends with a framing byte of 1, and render(false) gives the same bytes
  // without it.
  EXPECT_EQ(framed.at(framed.size() - 1), 1);
  const ByteVector bare = c.render(false);
  EXPECT_EQ(bare, framed.mid(0, framed.size() - 1));
  EXPECT_EQ(bare, c.render(false));

  Ogg::XiphComment back(bare);
  EXPECT_EQ(back.vendorID(), "the vendor");
  EXPECT_EQ(back.fieldListMap()["A"], StringList{ "1" });
  EXPECT_EQ(back.fieldListMap()["B"], (StringList{ "2", "3" }));
  ASSERT_EQ(back.pictureList().size(), 1u);
  EXPECT_EQ(back.pictureList().front()->data(), "png bytes");
  EXPECT_EQ(back.pictureList().front()->mimeType(), "image/png");
  // Parsing and rendering again must reproduce the block byte for byte, or repeated saves would
  // keep changing the file.
  EXPECT_EQ(back.render(false), bare);
  // Fields grouped by name, in name order, pictures last.
  const int a = bare.find("A=1");
  const int b2 = bare.find("B=2");
  const int b3 = bare.find("B=3");
  const int pic = bare.find("METADATA_BLOCK_PICTURE=");
  EXPECT_TRUE(a < b2 && b2 < b3 && b3 < pic) << a << " " << b2 << " " << b3 << " " << pic;
}

TEST(XiphComment, legacyCoverArtBecomesAPicture)
{
  const ByteVector image("jpeg bytes");
  Ogg::XiphComment c(
      block("", { "COVERART=" + std::string(image.toBase64().data(), image.toBase64().size()),
                  "COVERART=not base64!" }));
  // The second value has a space and an exclamation mark, which are outside the Base64 alphabet,
  // so it yields no picture.
  ASSERT_EQ(c.pictureList().size(), 1u);
  const FLAC::Picture *p = c.pictureList().front();
  EXPECT_EQ(p->data(), image);
  // The old field carries bare image data without a type or description, so the picture gets the
  // generic values image/ and Other.
  EXPECT_EQ(p->mimeType(), "image/");
  EXPECT_EQ(p->type(), FLAC::Picture::Other);
  EXPECT_FALSE(c.fieldListMap().contains("COVERART"));
  EXPECT_NE(c.render().find("METADATA_BLOCK_PICTURE="), -1);
  EXPECT_EQ(c.render().find("COVERART"), -1);
}

TEST(XiphComment, brokenPictureFieldIsDropped)
{
  // The picture is never handed to a comment, so the unique_ptr has to free it.
  std::unique_ptr<FLAC::Picture> p(picture("image/png", ByteVector(100, 'x')));
  ByteVector bad = p->render();
  bad.resize(bad.size() - 1); // the data length now runs past the block
  const ByteVector b64 = bad.toBase64();
  Ogg::XiphComment c(
      block("", { "METADATA_BLOCK_PICTURE=" + std::string(b64.data(), b64.size()), "TITLE=kept" }));
  // The block announces 100 data bytes but holds 99. Only the picture is lost, and the title after
  // it is still read.
  EXPECT_TRUE(c.pictureList().isEmpty());
  EXPECT_EQ(c.title(), "kept");
}

TEST(XiphComment, hostileCountsAndLengthsGiveBoundedResults)
{
  // A count far beyond what the block can hold: no fields at all.
  EXPECT_EQ(Ogg::XiphComment(block("v", { "A=1" }, 0xFFFFFFF0)).fieldCount(), 0u);
  // Even a count of 2 is too large here: two fields need 8 bytes for their lengths alone, and only
  // 7 follow the count.
  EXPECT_EQ(Ogg::XiphComment(block("v", { "A=1" }, 2)).fieldCount(), 0u);
  // A field length past the end drops that field and ends the list.
  ByteVector truncated = block("v", { "A=1", "B=2" });
  // The second field still announces 3 bytes but only 2 are left, so A=1 is the one field that
  // survives.
  truncated.resize(truncated.size() - 1);
  Ogg::XiphComment c(truncated);
  EXPECT_EQ(c.fieldCount(), 1u);
  // A vendor length past the end keeps what is there.
  ByteVector vendorOnly = ByteVector::fromUInt(0xFFFFFFFF, false);
  vendorOnly.append("abc");
  EXPECT_EQ(Ogg::XiphComment(vendorOnly).vendorID(), "abc");
  // Two bytes are too short even for the vendor length.
  EXPECT_EQ(Ogg::XiphComment(ByteVector("\x01\x00", 2)).fieldCount(), 0u);
}

TEST(XiphComment, propertyMapRoundTrip)
{
  Ogg::XiphComment c(block("", { "TITLE=t", "ARTIST=a", "ARTIST=b", "GONE=x" }));
  c.addPicture(picture("image/png", ByteVector("p")));
  PropertyMap props = c.properties();
  EXPECT_EQ(props["ARTIST"], (StringList{ "a", "b" }));
  // Pictures are left out of the property map, so their absence from the map passed to
  // setProperties must not delete them; the last check confirms this.
  EXPECT_FALSE(props.contains("METADATA_BLOCK_PICTURE"));

  // An erased name and a name with an empty list both remove the field from the comment.
  props.erase("GONE");
  props["ARTIST"] = StringList{ "c" };
  props["TITLE"] = StringList();
  props["NEW"] = StringList{ "1", "2" };
  props["BAD~KEY"] = StringList{ "v" };
  // The returned map holds what could not be stored, here the name with a tilde, while the valid
  // entries are applied all the same.
  const PropertyMap rejected = c.setProperties(props);
  EXPECT_EQ(rejected.size(), 1u);
  EXPECT_TRUE(rejected.contains("BAD~KEY"));
  EXPECT_FALSE(c.contains("GONE"));
  EXPECT_FALSE(c.contains("TITLE"));
  EXPECT_EQ(c.fieldListMap()["ARTIST"], StringList{ "c" });
  EXPECT_EQ(c.fieldListMap()["NEW"], (StringList{ "1", "2" }));
  EXPECT_EQ(c.pictureList().size(), 1u);
}

TEST(XiphComment, removePictureGivesOwnershipBackUnlessDeleted)
{
  Ogg::XiphComment c;
  FLAC::Picture *kept = picture("image/png", ByteVector("1"));
  c.addPicture(kept);
  c.addPicture(picture("image/png", ByteVector("2")));
  // The copy is a list of its own with the same pointers, so its size stays 2 after the removal.
  // The pointers must not be followed once the pictures are deleted.
  FLAC::PictureList copy = c.pictureList();
  c.removePicture(kept, false);
  EXPECT_EQ(c.pictureList().size(), 1u);
  EXPECT_EQ(copy.size(), 2u);
  // Passing false to removePicture handed the picture back, so the test must delete it; the one
  // still in the comment is left to removeAllPictures.
  delete kept;
  c.removeAllPictures();
  EXPECT_TRUE(c.pictureList().isEmpty());
}
