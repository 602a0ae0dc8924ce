/*
 * Drives ID3v1::Tag through parsing, setters and rendering with fixture files, hand-built blocks
 * and a scratch copy of an MP3. In the 128-byte block, title, artist and album take 30 bytes each
 * from offsets 3, 33 and 63, the year four from 93, the comment up to 30 from 97, and the genre
 * the last byte. The tag holds text set by a caller at full length, and render() cuts it to these
 * widths. The string handler applies to all tags, so a test that installs one must put the default
 * back.
 */
#include <gtest/gtest.h>

#include <string>

#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/file.h"
#include "orvalo/core/filestream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tagutils_p.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "support/barefile.h"
#include "support/testutil.h"

using namespace Orvalo;

namespace {

using TestUtil::BareFile;

// Passes n as the length, since tags contain zero bytes that would end a C string. The contents
// must have at least n bytes.
ByteVector lastBytes(const std::string &contents, unsigned int n)
{
  return ByteVector(contents.data() + contents.size() - n, n);
}

String latin1(const char *s) { return String(s, String::Latin1); }

// A 128-byte block: "TAG", then \a fields laid over zero bytes at their offsets.
ByteVector block(std::initializer_list<std::pair<unsigned int, std::string>> fields)
{
  ByteVector data(128, 0);
  data[0] = 'T';
  data[1] = 'A';
  data[2] = 'G';
  for(const auto &field : fields) {
    // Nothing checks the bounds here, so offset plus length must stay within 128. Where fields
    // overlap the later one wins. A zero byte cannot come from a string literal, which ends there;
    // the zero fill supplies those.
    for(unsigned int i = 0; i < field.second.size(); ++i)
      data[field.first + i] = field.second[i];
  }
  return data;
}

// Exposes the protected parser.
class ParsedTag : public ID3v1::Tag
{
public:
  explicit ParsedTag(const ByteVector &data) { parse(data); }
};

// Upper-cases on reading and writes text reversed, to show where the
// handler takes part.
class ReversingHandler : public ID3v1::StringHandler
{
public:
  String parse(const ByteVector &data) const override
  {
    return String(data, String::Latin1).upper();
  }
  ByteVector render(const String &s) const override
  {
    const std::string text = s.to8Bit();
    return ByteVector(std::string(text.rbegin(), text.rend()).c_str());
  }
};

} // namespace

TEST(ID3v1Tag, readsTagsWrittenByTaggers)
{
  struct Case
  {
    const char *fixture;
    String title, artist, album;
    unsigned int year;
    String comment;
    unsigned int track;
    unsigned int genreNumber;
    // The second row is the older form with a 30-byte comment, so its spaces are kept and it has
    // no track. The last row goes to the limits: track 255, genre 191, and title, artist and album
    // filling their 30 bytes.
    String genre;
  } const cases[] = {
    { "id3v2-v11.mp3", "Morning Tide", "The Harbour Lights", "Coastline", 1997, "recorded live", 7,
      17, "Rock" },
    { "id3v2-v10.mp3", "Spaced Title", "", "", 0, "  a comment thirty bytes long ", 0, 255, "" },
    { "eyed3-latin1.mp3", latin1("Caf\xe9 Noir"), latin1("Zo\xeb \xc5ngstr\xf6m"),
      latin1("\xc9t\xe9"), 2004, "1234567890123456789012345678", 1, 8, "Jazz" },
    { "eyed3-v11.mp3", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "Artist Name Filling Thirty Byt",
      "An Album Title Of Thirty Chars", 1985, "A comment of 28 bytes exact", 255, 191, "Psybient" },
  };

  for(const Case &c : cases) {
    SCOPED_TRACE(c.fixture);
    FileStream stream(TestUtil::dataPath(std::string("id3v1/") + c.fixture).c_str(), true);
    BareFile file(&stream);
    const long offset = Utils::findID3v1(&file);
    ASSERT_EQ(file.length() - 128, offset);

    ID3v1::Tag tag(&file, offset);
    EXPECT_EQ(c.title, tag.title());
    EXPECT_EQ(c.artist, tag.artist());
    EXPECT_EQ(c.album, tag.album());
    EXPECT_EQ(c.year, tag.year());
    EXPECT_EQ(c.comment, tag.comment());
    EXPECT_EQ(c.track, tag.track());
    EXPECT_EQ(c.genreNumber, tag.genreNumber());
    EXPECT_EQ(c.genre, tag.genre());
  }
}

TEST(ID3v1Tag, rendersTaggerOutputByteForByte)
{
  // The file id3v2-v10.mp3 is not in this list: render() writes comments in the 28-byte form, so
  // its 30-byte comment would not come back the same.
  for(const char *fixture : { "id3v2-v11.mp3", "eyed3-latin1.mp3", "eyed3-v11.mp3" }) {
    SCOPED_TRACE(fixture);
    const std::string path = TestUtil::dataPath(std::string("id3v1/") + fixture);
    FileStream stream(path.c_str(), true);
    BareFile file(&stream);
    ID3v1::Tag tag(&file, Utils::findID3v1(&file));
    EXPECT_EQ(lastBytes(TestUtil::readFile(path), 128), tag.render());
  }
}

TEST(ID3v1Tag, defaultTagRendersEmptyFieldsAndNoGenre)
{
  ID3v1::Tag tag;
  ByteVector expected("TAG");
  expected.append(ByteVector(124, 0));
  // Byte 127, the genre: 255 stands for none, while 0 would mean Blues.
  expected.append(char(255));
  EXPECT_EQ(expected, tag.render());
  EXPECT_TRUE(tag.isEmpty());
  EXPECT_EQ(String(), tag.genre());
  EXPECT_EQ(ByteVector("TAG"), ID3v1::Tag::fileIdentifier());
}

TEST(ID3v1Tag, tellsTheTwoCommentFormsApart)
{
  const std::string comment30 = "  thirty bytes of comment text";
  const std::string comment28 = " twenty-eight bytes comment ";
  struct Case
  {
    const char *name;
    ByteVector data;
    String comment;
    // Byte 125, the 29th of the comment, decides. If it is zero and byte 126 is not, byte 126 is
    // the track and the 28 bytes in front are trimmed; otherwise all 30 belong to the comment,
    // spaces included. With both zero, "  short  " therefore keeps its spaces.
    unsigned int track;
  } const cases[] = {
    { "bothZero", block({ { 97, "  short  " } }), "  short  ", 0 },
    { "trackSeven", block({ { 97, comment28 }, { 126, "\x07" } }), "twenty-eight bytes comment",
      7 },
    { "fullComment", block({ { 97, comment30 } }), comment30.c_str(), 0 },
    { "byte125Set", block({ { 97, comment28 + "x\x07" } }), (comment28 + "x\x07").c_str(), 0 },
  };

  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ParsedTag tag(c.data);
    EXPECT_EQ(c.comment, tag.comment());
    EXPECT_EQ(c.track, tag.track());
  }
}

TEST(ID3v1Tag, renderCutsAThirtyByteCommentToTwentyEight)
{
  // The last two digits land on bytes 125 and 126, so this parses as the old form with track 0;
  // render() then puts a zero and the track in their place.
  ParsedTag tag(block({ { 97, "123456789012345678901234567890" }, { 127, "\x11" } }));
  const ByteVector rendered = tag.render();
  EXPECT_EQ(ByteVector("1234567890123456789012345678"), rendered.mid(97, 28));
  EXPECT_EQ(0, rendered[125]);
  EXPECT_EQ(0, rendered[126]);
  EXPECT_EQ(0x11, rendered[127]);
}

TEST(ID3v1Tag, fieldsLoseSurroundingWhiteSpaceExceptTheOldComment)
{
  ParsedTag tag(block({ { 3, " \tTitle \r\n" },
                        { 33, "  Artist" },
                        { 63, "Album  " },
                        { 93, " 99 " },
                        { 97, "  kept  " } }));
  EXPECT_EQ(String("Title"), tag.title());
  EXPECT_EQ(String("Artist"), tag.artist());
  EXPECT_EQ(String("Album"), tag.album());
  EXPECT_EQ(99U, tag.year());
  EXPECT_EQ(String("  kept  "), tag.comment());
}

TEST(ID3v1Tag, keepsGenreNumbersOutsideTheTable)
{
  ParsedTag tag(block({ { 127, "\xc8" } }));
  EXPECT_EQ(200U, tag.genreNumber());
  EXPECT_EQ(String(), tag.genre());
  // The cast is needed because the elements are char, which may be signed: 0xc8 would then read as
  // -56, not 200.
  EXPECT_EQ(char(0xc8), tag.render()[127]);
}

TEST(ID3v1Tag, settersClampOutOfRangeValues)
{
  ID3v1::Tag tag;
  tag.setTrack(255);
  EXPECT_EQ(255U, tag.track());
  // One more than a byte can hold resets the track to 0, whereas too large a genre number becomes
  // 255.
  tag.setTrack(256);
  EXPECT_EQ(0U, tag.track());

  tag.setGenreNumber(191);
  EXPECT_EQ(String("Psybient"), tag.genre());
  for(unsigned int n : { 255U, 1000U }) {
    tag.setGenreNumber(n);
    EXPECT_EQ(255U, tag.genreNumber());
    EXPECT_EQ(String(), tag.genre());
  }

  // The name is kept as a number, so an old spelling reads back as the one in the table. An
  // unknown name, here one in the wrong case, replaces the genre with 255.
  tag.setGenre("Jazz+Funk");
  EXPECT_EQ(29U, tag.genreNumber());
  EXPECT_EQ(String("Jazz-Funk"), tag.genre());
  tag.setGenre("jazz");
  EXPECT_EQ(255U, tag.genreNumber());
}

TEST(ID3v1Tag, yearIsKeptAsText)
{
  ID3v1::Tag tag;
  tag.setYear(12345);
  EXPECT_EQ(12345U, tag.year());
  EXPECT_EQ(ByteVector("1234"), tag.render().mid(93, 4));
  // Year 0 is written as empty text, hence four zero bytes and not the digit "0".
  tag.setYear(0);
  EXPECT_EQ(0U, tag.year());
  EXPECT_EQ(ByteVector(4, 0), tag.render().mid(93, 4));
  tag.setYear(4000000000U);
  EXPECT_EQ(ByteVector("4000"), tag.render().mid(93, 4));

  // Reading stops at the first character that is not a digit: "19ab" gives 19, and a leading minus
  // gives 0.
  EXPECT_EQ(19U, ParsedTag(block({ { 93, "19ab" } })).year());
  EXPECT_EQ(0U, ParsedTag(block({ { 93, "-123" } })).year());
  EXPECT_EQ(0U, ParsedTag(block({ { 93, "abcd" } })).year());
}

TEST(ID3v1Tag, textIsCutOnlyWhenRendered)
{
  ID3v1::Tag tag;
  const String longTitle("A title that is much longer than thirty characters");
  tag.setTitle(longTitle);
  EXPECT_EQ(longTitle, tag.title());
  EXPECT_EQ(ByteVector("A title that is much longer th"), tag.render().mid(3, 30));

  tag.setArtist(String(L"Caf\u00e9", String::UTF16BE));
  EXPECT_EQ(ByteVector("Caf\xe9"), tag.render().mid(33, 4));
  // Outside Latin-1 the default handler writes an empty field.
  tag.setAlbum(String(L"\u0141\u00f3d\u017a", String::UTF16BE));
  EXPECT_EQ(ByteVector(30, 0), tag.render().mid(63, 30));
}

TEST(ID3v1Tag, customStringHandlerParsesAndRenders)
{
  ReversingHandler handler;
  ID3v1::Tag::setStringHandler(&handler);
  ParsedTag tag(block({ { 3, "title" }, { 97, "old comment" } }));
  const ByteVector rendered = tag.render();
  // Must happen before the local handler goes out of scope, or the pointer set for all tags would
  // outlive it and reach later tests. The render above ran with the handler in place; the one at
  // the end uses the default again.
  ID3v1::Tag::setStringHandler(nullptr);

  EXPECT_EQ(String("TITLE"), tag.title());
  // The ID3v1.0 comment bypasses the handler on reading.
  EXPECT_EQ(String("old comment"), tag.comment());
  EXPECT_EQ(ByteVector("ELTIT"), rendered.mid(3, 5));
  EXPECT_EQ(ByteVector("tnemmoc dlo"), rendered.mid(97, 11));
  EXPECT_EQ(ByteVector("TITLE"), tag.render().mid(3, 5));
}

TEST(ID3v1Tag, staysEmptyWithoutAReadableBlock)
{
  ByteVector data(300, 'x');
  ByteVectorStream stream(data);
  BareFile file(&stream);
  // 172 is 300 - 128, a full block but without "TAG"; 250 leaves 50 bytes, and the other two lie
  // outside the stream.
  for(long offset : { 172L, 250L, -5L, 1000L }) {
    SCOPED_TRACE(offset);
    ID3v1::Tag tag(&file, offset);
    EXPECT_TRUE(tag.isEmpty());
    EXPECT_EQ(255U, tag.genreNumber());
  }
  ID3v1::Tag noFile(nullptr, 0);
  EXPECT_TRUE(noFile.isEmpty());
  BareFile missing("no/such/file.mp3");
  ID3v1::Tag missingFile(&missing, 0);
  EXPECT_TRUE(missingFile.isEmpty());
}

TEST(ID3v1Tag, propertiesUseTheGenericKeys)
{
  ID3v1::Tag tag;
  tag.setTitle("Song");
  tag.setGenre("Rock");
  tag.setYear(2001);
  tag.setTrack(3);
  const PropertyMap map = tag.properties();
  EXPECT_EQ(StringList("Song"), map["TITLE"]);
  EXPECT_EQ(StringList("Rock"), map["GENRE"]);
  EXPECT_EQ(StringList("2001"), map["DATE"]);
  EXPECT_EQ(StringList("3"), map["TRACKNUMBER"]);
  EXPECT_EQ(4U, map.size());

  PropertyMap in;
  in.insert("ARTIST", StringList("Band"));
  in.insert("GENRE", StringList("Not a genre"));
  // Replaces the earlier values: the title, absent from the map, is cleared, and a genre name
  // outside the table gives 255.
  tag.setProperties(in);
  EXPECT_EQ(String("Band"), tag.artist());
  EXPECT_EQ(String(), tag.title());
  EXPECT_EQ(255U, tag.genreNumber());
}

TEST(ID3v1Tag, writtenTagReadsBackAndLeavesTheAudioAlone)
{
  TestUtil::ScopedCopy copy("id3v1/carrier.mp3");
  const std::string audio = copy.contents();
  {
    BareFile file(copy.c_str());
    ASSERT_EQ(-1, Utils::findID3v1(&file));
    ID3v1::Tag tag;
    tag.setTitle("Written");
    tag.setArtist(latin1("K\xfcnstler"));
    tag.setComment("by a test");
    tag.setYear(2026);
    tag.setTrack(12);
    tag.setGenre("Ambient");
    // The tag can be appended because the check above found none. The closing brace then ends the
    // life of file before the copy is read again.
    file.seek(0, File::End);
    ASSERT_TRUE(file.writeBlock(tag.render()));
  }

  const std::string written = copy.contents();
  ASSERT_EQ(audio.size() + 128, written.size());
  EXPECT_EQ(audio, written.substr(0, audio.size()));

  BareFile file(copy.c_str());
  ID3v1::Tag tag(&file, Utils::findID3v1(&file));
  EXPECT_EQ(String("Written"), tag.title());
  EXPECT_EQ(latin1("K\xfcnstler"), tag.artist());
  EXPECT_EQ(String("by a test"), tag.comment());
  EXPECT_EQ(2026U, tag.year());
  EXPECT_EQ(12U, tag.track());
  EXPECT_EQ(String("Ambient"), tag.genre());
}
