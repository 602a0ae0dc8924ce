/*
 * Checks how an INFO list is parsed, edited and rendered, mostly on byte strings built with
 * field(). Parsing tests feed whole lists to the tag's constructor; rendering tests compare
 * render() byte for byte. The text conversion goes through a handler shared by all tags, so the
 * tests that install their own must put the built-in one back before they end.
 */
#include "orvalo/core/propertymap.h"
#include "orvalo/riff/info/infotag.h"

#include "rifftestutil.h"

#include <gtest/gtest.h>

using namespace Orvalo;
using namespace RiffTest;

namespace {

std::string field(const std::string &id, const std::string &text)
{
  // The little-endian size counts the text as given, with its terminator if it has one. No pad
  // byte is added, so callers put one behind an odd text themselves.
  return id + u32(static_cast<unsigned int>(text.size()), false) + text;
}

TEST(InfoTag, parsesSubChunksWithAndWithoutPadBytes)
{
  // Each list starts with "INFO", and the sizes decide where the next field is sought. In the
  // second case "Odd!" and its terminator make 5 bytes, so "IART" starts one byte later, behind
  // the pad. In the third the size says 100 where 4 bytes remain: that field is dropped but the
  // title before it stays. Only a bad identifier lets parsing go on, since its size still leads to
  // the next field.
  const struct
  {
    const char *what;
    std::string data;
    const char *title;
    const char *artist;
  } cases[] = {
    { "even size", "INFO" + field("INAM", std::string("Hello\0", 6)) + field("IART", "Me\0!"),
      "Hello", "Me" },
    { "odd size, then a pad byte",
      "INFO" + field("INAM", std::string("Odd!\0", 5)) + std::string(1, '\0') +
          field("IART", std::string("Next\0\0", 6)),
      "Odd!", "Next" },
    { "a size past the end keeps the fields before",
      "INFO" + field("INAM", std::string("Kept\0\0", 6)) + "IART" + u32(100, false) + "Lost",
      "Kept", "" },
    { "an invalid identifier is skipped",
      "INFO" + field(std::string("IA\x01T", 4), std::string("Bad\0", 4)) +
          field("INAM", std::string("Good\0\0", 6)),
      "Good", "" },
    { "a later field replaces an earlier one",
      "INFO" + field("INAM", std::string("One\0", 4)) + field("INAM", std::string("Two\0", 4)),
      "Two", "" },
    { "no terminator behind the last text", "INFO" + field("INAM", "Bare"), "Bare", "" },
    { "not an INFO list", "adtl" + field("INAM", std::string("Mark\0\0", 6)), "", "" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const RIFF::Info::Tag tag(bytes(c.data));
    EXPECT_EQ(String(c.title), tag.title());
    EXPECT_EQ(String(c.artist), tag.artist());
  }
}

TEST(InfoTag, mapsTheBasicFieldsOntoTheirIdentifiers)
{
  RIFF::Info::Tag tag;
  tag.setTitle("T");
  tag.setArtist("A");
  tag.setAlbum("L");
  tag.setComment("C");
  tag.setGenre("G");
  tag.setYear(2003);
  tag.setTrack(12);
  const struct
  {
    const char *id;
    const char *text;
  } expected[] = { { "INAM", "T" }, { "IART", "A" },    { "IPRD", "L" }, { "ICMT", "C" },
                   { "IGNR", "G" }, { "ICRD", "2003" }, { "IPRT", "12" } };
  for(const auto &e : expected)
    EXPECT_EQ(String(e.text), tag.fieldText(e.id)) << e.id;
  // Seven setters, seven fields: none of them writes a second identifier on the side.
  EXPECT_EQ(7u, tag.fieldListMap().size());

  // The year comes from the digits the text starts with, so a full date gives 2003 while "May
  // 2003" gives 0.
  tag.setFieldText("ICRD", "2003-05-01");
  EXPECT_EQ(2003u, tag.year());
  tag.setFieldText("ICRD", "May 2003");
  EXPECT_EQ(0u, tag.year());
  // Zero and the empty text mean "not set": the fields must leave the map, not stay in it as "0"
  // or "".
  tag.setYear(0);
  tag.setTrack(0);
  tag.setTitle("");
  EXPECT_FALSE(tag.fieldListMap().contains("ICRD"));
  EXPECT_FALSE(tag.fieldListMap().contains("IPRT"));
  EXPECT_FALSE(tag.fieldListMap().contains("INAM"));
}

TEST(InfoTag, setFieldTextIgnoresInvalidIdentifiers)
{
  RIFF::Info::Tag tag;
  // One identifier too short, one too long, then three of the right length with a byte outside
  // printable ASCII. 0x1f and 0x7f lie directly beside the range 0x20 to 0x7e, so they catch a
  // limit that is off by one.
  for(const std::string &id : { std::string("INA"), std::string("INAMX"),
                                std::string("IN\x1f"
                                            "M"),
                                std::string("IN\x80M"), std::string("IN\x7fM") })
    tag.setFieldText(bytes(id), "x");
  EXPECT_TRUE(tag.isEmpty());
  tag.setFieldText("ISFT", "x");
  EXPECT_FALSE(tag.isEmpty());
}

TEST(InfoTag, rendersTerminatedTextsPaddedToEvenSizes)
{
  RIFF::Info::Tag tag;
  tag.setTitle("abc");
  // Three letters and the terminator make 4 bytes, already even, so no pad byte follows.
  EXPECT_EQ("INFO" + field("INAM", std::string("abc\0", 4)), str(tag.render()));
  tag.setArtist("ab");
  // Map order: IART before INAM; "ab" + terminator is odd, so a pad byte follows.
  EXPECT_EQ("INFO" + field("IART", std::string("ab\0", 3)) + std::string(1, '\0') +
                field("INAM", std::string("abc\0", 4)),
            str(tag.render()));
  // And reads back.
  const RIFF::Info::Tag again(tag.render());
  EXPECT_EQ(String("abc"), again.title());
  EXPECT_EQ(String("ab"), again.artist());
}

TEST(InfoTag, rendersNothingWhenNoFieldHasBytes)
{
  // Without fields not even the "INFO" identifier is written, so a caller can tell from the empty
  // result that no list is needed.
  EXPECT_TRUE(RIFF::Info::Tag().render().isEmpty());

  // A handler that cannot encode anything leaves every field out.
  struct Mute : RIFF::Info::StringHandler
  {
    ByteVector render(const String &) const override { return ByteVector(); }
  } mute;
  RIFF::Info::Tag tag;
  tag.setTitle("x");
  // The handler is static state used by every tag, and it is passed as a pointer to a local
  // object. It has to be removed before that object goes out of scope, or later tests would call
  // into a dead one.
  RIFF::Info::Tag::setStringHandler(&mute);
  const ByteVector rendered = tag.render();
  // A null pointer brings the built-in handler back.
  RIFF::Info::Tag::setStringHandler(nullptr);
  EXPECT_TRUE(rendered.isEmpty());
  // The tag itself still holds the title: the handler only acted on the rendering.
  EXPECT_FALSE(tag.render().isEmpty());
}

TEST(InfoTag, textsGoThroughTheInstalledHandler)
{
  const String accented("caf\u00e9", String::UTF8);
  RIFF::Info::Tag tag;
  tag.setTitle(accented);
  // The built-in handler writes UTF-8: five bytes and the terminator.
  EXPECT_EQ("INFO" + field("INAM", std::string("caf\xc3\xa9\0", 6)), str(tag.render()));

  struct Latin1 : RIFF::Info::StringHandler
  {
    String parse(const ByteVector &data) const override
    {
      // Cuts at the first zero byte, or takes all the data when find() returns a negative value
      // for none. The two zero bytes behind the name in the list below therefore stay out of the
      // title.
      return String(data.mid(0, data.find('\0') < 0 ? data.size() : data.find('\0')),
                    String::Latin1);
    }
    ByteVector render(const String &s) const override { return s.data(String::Latin1); }
  } latin1;
  RIFF::Info::Tag::setStringHandler(&latin1);
  // Must be built while the handler is installed, since the bytes are decoded then; title() still
  // gives the right text after the handler has been reset.
  const RIFF::Info::Tag legacy(bytes("INFO" + field("INAM", std::string("caf\xe9\0\0", 6))));
  const ByteVector rendered = tag.render();
  RIFF::Info::Tag::setStringHandler(nullptr);
  EXPECT_EQ(accented, legacy.title());
  // Four bytes and the terminator, then a pad byte.
  EXPECT_EQ("INFO" + field("INAM", std::string("caf\xe9\0", 5)) + std::string(1, '\0'),
            str(rendered));
}

TEST(InfoTag, propertiesAreTheBasicFields)
{
  RIFF::Info::Tag tag;
  tag.setFieldText("ISFT", "Lavf");
  tag.setTitle("T");
  PropertyMap map = tag.properties();
  EXPECT_EQ(StringList("T"), map["TITLE"]);
  // "ISFT" is in the tag but not among the properties, so it does not appear under another key.
  EXPECT_FALSE(map.contains("ENCODEDBY"));
  PropertyMap in;
  in.insert("ARTIST", StringList("A"));
  // The map replaces the basic fields as a whole: the title is missing from it and is cleared.
  // "ISFT", which the properties cannot show, must survive.
  tag.setProperties(in);
  EXPECT_EQ(String("A"), tag.artist());
  EXPECT_EQ(String(), tag.title());
  EXPECT_EQ(String("Lavf"), tag.fieldText("ISFT"));
}

} // namespace
