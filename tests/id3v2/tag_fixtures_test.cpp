// Tags written by real taggers (see tests/data/id3v2/make_fixtures.sh): what
// they wrote is what the tag reads, renders and reads again.
#include "orvalo/core/filestream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/id3v2/id3v2extendedheader.h"
#include "orvalo/id3v2/id3v2frame.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2tag.h"

#include "id3v2/id3v2tagtestutil.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Orvalo;
using namespace Orvalo::ID3v2;
using namespace ID3v2TagTest;

namespace {

const char *const unicodeTitle = "Ünïcødé ☃";

// One file under tests/data/id3v2 and what reading it must give. Text fields are UTF-8 literals,
// an empty one means the tag has no such field, and 0 means no year or no track.
struct Fixture
{
  const char *file;
  // Major version in the file's tag header. It says nothing about later renders, which give 2.4
  // unless the caller asks for 2.3.
  unsigned int version;
  const char *title;
  // The single string artist() returns, with several values joined by a space: "Ärtist" and
  // "Second" are "Ärtist Second" here, while properties lists them apart.
  const char *artist;
  const char *album;
  const char *comment;
  const char *genre;
  unsigned int year;
  unsigned int track;
  // Every property beyond the generic fields.
  std::vector<std::pair<const char *, StringList>> properties;
  // Unsupported-data entries that must be listed, and how many there are.
  StringList unsupported;
  // Counts all unsupported entries, so it can be larger than the list above: raw_v22.mp3 names one
  // entry but expects 2.
  unsigned int unsupportedCount;
};

// Builds the table the parameterised tests run over. The lambdas cover files of one tagger that
// share most expectations, and the remaining rows are written out in full.
std::vector<Fixture> fixtures()
{
  // Static because a row keeps only the c_str() pointer, which is used long after this function
  // has returned.
  static const std::string longComment(295, 'x');
  // These files differ in version, text encoding and title only. In 2.3 the date is spread over
  // several frames: DATE still comes out whole, but TDAT and TIME are also listed as unsupported,
  // hence the two extra entries for version 3.
  const auto eyed3 = [](const char *file, unsigned int version, const char *title) {
    return Fixture{ file,
                    version,
                    title,
                    "Ärtist",
                    "Albüm",
                    "Çomment",
                    "Rock",
                    2004,
                    3,
                    { { "DATE", strings({ "2004-06-12 10:30" }) },
                      { "DISCNUMBER", strings({ "01/02" }) },
                      { "TRACKNUMBER", strings({ "03/12" }) },
                      { "MUSICBRAINZ_ALBUMID", strings({ "abc" }) },
                      { "ARTISTWEBPAGE", strings({ "http://example.com/a" }) } },
                    version == 3 ? strings({ "UNKNOWN/TDAT", "UNKNOWN/TIME" }) : StringList(),
                    version == 3 ? 2U : 0U };
  };
  // Both versions must give the same properties, with nothing unsupported. The empty comment makes
  // expectedProperties() leave COMMENT out.
  const auto ffmpeg = [](const char *file, unsigned int version) {
    return Fixture{ file,
                    version,
                    unicodeTitle,
                    "Plain Artist",
                    "Albüm",
                    "",
                    "Rock",
                    2004,
                    3,
                    { { "DATE", strings({ "2004" }) },
                      { "TRACKNUMBER", strings({ "3/12" }) },
                      { "DISCNUMBER", strings({ "1/2" }) },
                      { "ALBUMARTIST", strings({ "Various" }) },
                      { "COMPOSER", strings({ "Cömposer" }) },
                      { "CUSTOM KEY", strings({ "custom value" }) },
                      { "ENCODING", strings({ "Lavf59.27.100" }) } },
                    StringList(),
                    0 };
  };
  // Both files are version 2.3, so the version is fixed here and only the texts vary, once within
  // Latin-1 and once beyond it.
  const auto lame = [](const char *file, const char *title, const char *artist,
                       const char *comment) {
    return Fixture{ file,
                    3,
                    title,
                    artist,
                    "Album",
                    comment,
                    "Rock",
                    2004,
                    3,
                    { { "DATE", strings({ "2004" }) },
                      { "TRACKNUMBER", strings({ "3/12" }) },
                      { "LENGTH", strings({ "300" }) },
                      { "ENCODING",
                        strings({ "LAME 64bits version 3.100 (http://lame.sf.net)" }) } },
                    StringList(),
                    0 };
  };

  return {
    { "id3v2tool_v23.mp3",
      3,
      "Title",
      "Artist",
      "Album",
      "A comment",
      "Rock",
      2004,
      3,
      { { "DATE", strings({ "2004-06-12 10:30" }) },
        { "TRACKNUMBER", strings({ "3/12" }) },
        { "DISCNUMBER", strings({ "1/2" }) },
        { "MYDESC", strings({ "myval" }) },
        { "ARTISTWEBPAGE", strings({ "http://example.com/a" }) } },
      strings({ "UNKNOWN/TDAT", "UNKNOWN/TIME" }),
      2 },
    lame("lame_v23_latin1.mp3", "Café", "Artist", "Latin comment"),
    lame("lame_v23_utf16.mp3", "Grüße ☃", "Ärtist", "Çomment"),
    eyed3("eyed3_v24_utf8.mp3", 4, unicodeTitle),
    eyed3("eyed3_v24_utf16be.mp3", 4, unicodeTitle),
    eyed3("eyed3_v24_latin1.mp3", 4, "Tïtle"),
    eyed3("eyed3_v23_utf16.mp3", 3, unicodeTitle),
    ffmpeg("ffmpeg_v23.mp3", 3),
    ffmpeg("ffmpeg_v24.mp3", 4),
    { "mutagen_v24_people.mp3",
      4,
      "People",
      "Band",
      "",
      "",
      "",
      2004,
      0,
      { { "DATE", strings({ "2004-06-12" }) },
        { "PRODUCER", strings({ "P1" }) },
        { "ENGINEER", strings({ "E1" }) },
        { "PERFORMER:GUITAR", strings({ "G1" }) },
        { "PERFORMER:DRUMS", strings({ "D1" }) } },
      StringList(),
      0 },
    // IPLS mixes musicians with other roles, which the role table does not
    // know, so the frame stays unsupported.
    { "mutagen_v23_people.mp3",
      3,
      "People",
      "Band",
      "",
      "",
      "",
      2004,
      0,
      { { "DATE", strings({ "2004-06-12" }) } },
      strings({ "UNKNOWN/TDAT", "TIPL" }),
      2 },
    { "raw_v22.mp3",
      2,
      "Title 2.2",
      "Ärtist 2.2",
      "Album 2.2",
      "Comment 2.2",
      "Rock",
      2004,
      3,
      { { "DATE", strings({ "2004" }) },
        { "TRACKNUMBER", strings({ "3/12" }) },
        { "DESC", strings({ "value" }) },
        { "ARTISTWEBPAGE", strings({ "http://example.com/a" }) },
        { "ALBUMARTIST", strings({ "Bänd" }) } },
      strings({ "UNKNOWN/CRM" }),
      2 },
    { "raw_v23_unsync.mp3", 3, "ÿàÿ", "Ärtist", "Album", "", "", 0, 0, {}, StringList(), 1 },
    { "raw_v23_compressed.mp3",
      3,
      "Compressed title",
      "Artist",
      "",
      "Compressed comment Compressed comment Compressed comment Compressed comment Compressed "
      "comment "
      "Compressed comment Compressed comment Compressed comment Compressed comment Compressed "
      "comment ",
      "",
      0,
      0,
      {},
      StringList(),
      0 },
    { "raw_v24_frameflags.mp3",
      4,
      "ÿàÿ",
      "Compressed ärtist",
      "Albüm",
      "ÿ Compressed, unsynchronised",
      "",
      0,
      7,
      { { "TRACKNUMBER", strings({ "7" }) } },
      StringList(),
      0 },
    { "raw_v23_extheader.mp3", 3, "Extended", "Artist", "", "", "", 0, 0, {}, StringList(), 0 },
    { "raw_v24_plainsizes.mp3",
      4,
      "Plain sizes",
      "Artist",
      "",
      longComment.c_str(),
      "",
      0,
      0,
      {},
      StringList(),
      0 },
    { "raw_two_tags.mp3", 4, "First", "", "", "", "", 0, 0, {}, StringList(), 0 },
    // Frames of size 0 in front are stepped over, as other readers do.
    { "raw_v23_empty_frames.mp3",
      3,
      "Title after empty frames",
      "Artist",
      "Album",
      "",
      "",
      0,
      0,
      {},
      StringList(),
      0 },
    { "raw_v24_empty_mcdi.mp3",
      4,
      "Title after MCDI",
      "Artist",
      "",
      "",
      "",
      0,
      0,
      {},
      StringList(),
      0 },
    // UTF-16 without byte-order marks is little-endian (mutagen, eyeD3 agree).
    { "raw_v23_utf16_nobom.mp3",
      3,
      "Tïtle without mark",
      "Ärtist Second",
      "",
      "Cömment",
      "",
      0,
      0,
      { { "ARTIST", strings({ "Ärtist", "Second" }) },
        { "DESC", strings({ "välue" }) },
        { "URL:LINK", strings({ "http://example.com/" }) } },
      StringList(),
      0 },
  };
}

// Builds the map that properties() should give for a row: first the non-empty generic texts, then
// the listed properties on top. Year and track are not added from their number fields, since DATE
// and TRACKNUMBER keep the full text, such as "3/12", and are listed by the row itself.
PropertyMap expectedProperties(const Fixture &f)
{
  PropertyMap map;
  const std::pair<const char *, const char *> generic[] = { { "TITLE", f.title },
                                                            { "ARTIST", f.artist },
                                                            { "ALBUM", f.album },
                                                            { "COMMENT", f.comment },
                                                            { "GENRE", f.genre } };
  for(const auto &entry : generic) {
    // An empty field must give no key at all, because a key with an empty value would make the
    // comparison fail.
    if(*entry.second)
      map.insert(entry.first, StringList(utf8(entry.second)));
  }
  // Listed properties hold all values of their key, also of a generic one.
  for(const auto &entry : f.properties)
    map.replace(entry.first, entry.second);
  return map;
}

// The frames a render keeps, as rendered bytes.
std::vector<ByteVector> renderedFrames(const ID3v2::Tag &tag)
{
  std::vector<ByteVector> frames;
  for(Frame *frame : tag.frameList()) {
    // Frames still carrying a three-letter 2.2 identifier, and frames with tagAlterPreservation
    // set, are not expected in a render. Counting them would make the lists before and after a
    // render differ.
    if(frame->frameID().size() == 4 && !frame->header()->tagAlterPreservation())
      frames.push_back(frame->render());
  }
  return frames;
}

// Carries no state of its own. Each TEST_P below runs once per row of fixtures() and builds its
// own file and tag.
class TagFixture : public ::testing::TestWithParam<Fixture>
{};

} // namespace

TEST_P(TagFixture, readsWhatTheTaggerWrote)
{
  const Fixture &f = GetParam();
  FileStream stream(TestUtil::dataPath(std::string("id3v2/") + f.file).c_str(), true);
  // A fatal check, so that a missing data file stops here and is not reported as a series of wrong
  // fields.
  ASSERT_TRUE(stream.isOpen());
  // The whole file is copied into memory, so nothing the tag does can reach the fixture on disk.
  MemoryFile file(stream.readBlock(static_cast<unsigned long>(stream.length())));
  ID3v2::Tag tag(&file, 0, FrameFactory::instance());

  EXPECT_EQ(f.version, tag.header()->majorVersion());
  // The expected literals hold UTF-8 bytes, so they go through utf8() before they are compared
  // with decoded text.
  EXPECT_EQ(utf8(f.title), tag.title());
  EXPECT_EQ(utf8(f.artist), tag.artist());
  EXPECT_EQ(utf8(f.album), tag.album());
  EXPECT_EQ(utf8(f.comment), tag.comment());
  EXPECT_EQ(utf8(f.genre), tag.genre());
  EXPECT_EQ(f.year, tag.year());
  EXPECT_EQ(f.track, tag.track());

  PropertyMap properties = tag.properties();
  // The loop names an entry that is missing, and the count below it catches entries that should
  // not be there. Both are needed, as a row may list fewer entries than it counts.
  for(const String &entry : f.unsupported)
    EXPECT_TRUE(properties.unsupportedData().contains(entry)) << entry;
  EXPECT_EQ(f.unsupportedCount, properties.unsupportedData().size()) << properties.toString();
  // Already checked above, and expectedProperties() fills in no unsupported data, so it is cleared
  // before the maps are compared.
  properties.unsupportedData().clear();
  EXPECT_EQ(expectedProperties(f), properties) << properties.toString();
}

TEST_P(TagFixture, rendersTheSameFramesAgain)
{
  const Fixture &f = GetParam();
  MemoryFile file(fixture(f.file));
  ID3v2::Tag tag(&file, 0, FrameFactory::instance());
  // Without an argument render() writes version 2.4, also for a tag read as 2.2 or 2.3. That is
  // why the reread version below is 4 for each row.
  const ByteVector rendered = tag.render();

  MemoryFile again(rendered);
  ID3v2::Tag reread(&again, 0, FrameFactory::instance());
  EXPECT_EQ(4U, reread.header()->majorVersion());
  EXPECT_EQ(renderedFrames(tag), renderedFrames(reread));
  EXPECT_EQ(tag.properties().size(), reread.properties().size());
  PropertyMap expected = tag.properties();
  // Unsupported entries may differ after a render, for example when a 2.2 frame without a 2.4
  // counterpart is left out, so just the keys and values are compared.
  expected.unsupportedData().clear();
  PropertyMap actual = reread.properties();
  actual.unsupportedData().clear();
  EXPECT_EQ(expected, actual);
  // Rendering is stable from the first render on.
  EXPECT_EQ(rendered, reread.render());
}

TEST_P(TagFixture, keepsFieldsWhenWrittenAsVersion23)
{
  const Fixture &f = GetParam();
  MemoryFile file(fixture(f.file));
  ID3v2::Tag tag(&file, 0, FrameFactory::instance());
  MemoryFile again(tag.render(Version3));
  ID3v2::Tag reread(&again, 0, FrameFactory::instance());
  EXPECT_EQ(3U, reread.header()->majorVersion());
  EXPECT_EQ(tag.title(), reread.title());
  EXPECT_EQ(tag.artist(), reread.artist());
  EXPECT_EQ(tag.album(), reread.album());
  EXPECT_EQ(tag.comment(), reread.comment());
  EXPECT_EQ(tag.genre(), reread.genre());
  EXPECT_EQ(tag.year(), reread.year());
  EXPECT_EQ(tag.track(), reread.track());
  // A 2.3 tag has one people list, so TIPL and TMCL are written together and read back as one
  // TIPL. Their properties need not survive that, and the map is compared only for tags that have
  // neither frame.
  if(tag.frameList("TIPL").isEmpty() && tag.frameList("TMCL").isEmpty()) {
    PropertyMap expected = tag.properties();
    expected.unsupportedData().clear();
    PropertyMap actual = reread.properties();
    actual.unsupportedData().clear();
    EXPECT_EQ(expected, actual) << actual.toString();
  }
}

TEST_P(TagFixture, saveKeepsAudioBytes)
{
  const Fixture &f = GetParam();
  const ByteVector original = fixture(f.file);
  MemoryFile file(original);
  ID3v2::Tag tag(&file, 0, FrameFactory::instance());
  // Taken before render(), which stores the new size in this same header. Read afterwards, it
  // would be the size of the new tag and the insert below would replace the wrong number of bytes.
  const unsigned int oldSize = tag.header()->completeTagSize();
  tag.setTitle("Changed title");
  tag.setTrack(5);
  // Taken after the edits, so it holds the new title and track that the saved file must give back.
  const PropertyMap properties = tag.properties();

  const ByteVector rendered = tag.render();
  // Replaces the first oldSize bytes with the new tag, whatever the two sizes are. The bytes
  // behind them move if the sizes differ, but must not change.
  ASSERT_TRUE(file.insert(rendered, 0, oldSize));
  const ByteVector saved = file.bytes();
  // The audio starts at oldSize in the original and at rendered.size() in the saved bytes, so each
  // side is cut at its own offset.
  EXPECT_EQ(original.mid(oldSize), saved.mid(rendered.size()));

  MemoryFile again(saved);
  ID3v2::Tag reread(&again, 0, FrameFactory::instance());
  // The size in the header must cover exactly the bytes written, padding included. Otherwise the
  // next save would cut into the audio or leave old tag bytes behind.
  EXPECT_EQ(rendered.size(), reread.header()->completeTagSize());
  EXPECT_EQ(String("Changed title"), reread.title());
  EXPECT_EQ(5U, reread.track());
  PropertyMap expected = properties;
  expected.unsupportedData().clear();
  PropertyMap actual = reread.properties();
  actual.unsupportedData().clear();
  EXPECT_EQ(expected, actual);
}

// Names each run after its file so that a failure shows the fixture. The names have to be unique,
// so no file may be listed twice.
INSTANTIATE_TEST_SUITE_P(Taggers, TagFixture, ::testing::ValuesIn(fixtures()),
                         [](const ::testing::TestParamInfo<Fixture> &info) {
                           std::string name = info.param.file;
                           for(char &c : name) {
                             // GoogleTest accepts only letters, digits and underscores here:
                             // "ffmpeg_v23.mp3" becomes "ffmpeg_v23_mp3". The cast is needed
                             // because isalnum() is undefined for negative char values.
                             if(!isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           }
                           return name;
                         });

TEST(ID3v2TagFixtures, readsExtendedHeadersOfBothVersions)
{
  // One file per version, because 2.3 and 2.4 lay out the extended header differently. Frames must
  // still be found behind it.
  for(const char *name : { "raw_v23_extheader.mp3", "raw_v24_frameflags.mp3" }) {
    SCOPED_TRACE(name);
    MemoryFile file(fixture(name));
    ID3v2::Tag tag(&file, 0, FrameFactory::instance());
    ASSERT_NE(nullptr, tag.extendedHeader());
    EXPECT_FALSE(tag.frameList().isEmpty());
  }
}

TEST(ID3v2TagFixtures, readsUnsynchronisedBinaryFrames)
{
  // PRIV "owner" 00 FF E0 FF 00 FF was unsynchronised with the whole tag.
  MemoryFile file(fixture("raw_v23_unsync.mp3"));
  ID3v2::Tag tag(&file, 0, FrameFactory::instance());
  ASSERT_EQ(1U, tag.frameList("PRIV").size());
  const ByteVector rendered = tag.frameList("PRIV").front()->render();
  // mid(10) skips the frame header. The length 11 is six bytes for "owner" and its zero plus five
  // data bytes, and must be given because the literal contains zeros.
  EXPECT_EQ(ByteVector("owner\0\xff\xe0\xff\0\xff", 11), rendered.mid(10));
}

TEST(ID3v2TagFixtures, saveLeavesFramesOfSizeZeroOut)
{
  for(const char *name : { "raw_v23_empty_frames.mp3", "raw_v24_empty_mcdi.mp3" }) {
    SCOPED_TRACE(name);
    MemoryFile file(fixture(name));
    ID3v2::Tag tag(&file, 0, FrameFactory::instance());
    const ByteVector rendered = tag.render();
    // Each header: identifier, size 0, flags.
    for(const char *id : { "TENC", "WXXX", "TCOP", "MCDI" })
      EXPECT_EQ(-1, rendered.find(ByteVector(id) + ByteVector(4, '\0'))) << id;
    MemoryFile again(rendered);
    ID3v2::Tag reread(&again, 0, FrameFactory::instance());
    EXPECT_EQ(tag.title(), reread.title());
    // The rendered tag has no frames of size 0, so equal counts show that reading had not put them
    // in the list either.
    EXPECT_EQ(tag.frameList().size(), reread.frameList().size());
  }
}
