/*
 * Runs tags written by other tools through reading, rendering, property mapping and removal, and
 * compares the results with the stored bytes or with a second read. A FixtureTag loads a file and
 * parses the tag at its start; rawFrames() cuts the same bytes into frames without the frame
 * classes, which gives an independent reference. Saves are simulated by rendering into a
 * MemoryFile and parsing that again. Tests build their own fixture for each case, so edits to a
 * tag do not leak into the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "orvalo/id3v2/frames/chapterframe.h"
#include "orvalo/id3v2/frames/tableofcontentsframe.h"
#include "orvalo/id3v2/frames/uniquefileidentifierframe.h"
#include "orvalo/id3v2/frames/unsynchronizedlyricsframe.h"

#include "id3v2/frames/fixtureframes.h"
#include "id3v2/frametestutil.h"

using namespace Orvalo;
using namespace Orvalo::ID3v2;
using FixtureFrames::FixtureTag;
using FrameTestUtil::hex;

namespace {

const char *const allFixtures[] = {
  "pictures-v24.mp3", "pictures-v23.mp3",    "pic-v22.mp3",    "lyrics-v24.mp3",
  "lyrics-v23.mp3",   "others-v24.mp3",      "others-v23.mp3", "chapters-v24.mp3",
  "chapters-v23.mp3", "chapters-ffmpeg.mp3", "eyed3-v24.mp3",  "eyed3-v23.mp3",
};

bool contains(const StringList &list, const char *s) { return list.contains(String(s)); }

// A multiset keeps repeated identifiers, so losing one of several APIC frames shows up, while a
// mere change of frame order does not.
std::multiset<std::string> ids(const ID3v2::Tag &tag)
{
  std::multiset<std::string> result;
  for(const Frame *f : tag.frameList())
    result.insert(std::string(f->frameID().data(), f->frameID().size()));
  return result;
}

// The bytes of a chapter or table before its embedded frames.
unsigned int ownFieldsSize(const Frame *f)
{
  // The element ID and its terminator are followed by four 32-bit fields, 16 bytes in all. For
  // "ch1" this gives 3 + 1 + 16 = 20.
  if(auto *chapter = dynamic_cast<const ChapterFrame *>(f))
    return chapter->elementID().size() + 1 + 16;
  // There is no null check: the frame must be a chapter or a table of contents. The caller ensures
  // this by asking hasEmbeddedFrames() first.
  auto *toc = dynamic_cast<const TableOfContentsFrame *>(f);
  // The 2 covers the flags byte and the entry count byte; the child IDs follow, each with its own
  // terminator.
  unsigned int size = toc->elementID().size() + 1 + 2;
  for(const ByteVector &child : toc->childElements())
    size += child.size() + 1;
  return size;
}

bool hasEmbeddedFrames(const Frame *f)
{
  if(auto *chapter = dynamic_cast<const ChapterFrame *>(f))
    return !chapter->embeddedFrameList().isEmpty();
  if(auto *toc = dynamic_cast<const TableOfContentsFrame *>(f))
    return !toc->embeddedFrameList().isEmpty();
  return false;
}

} // namespace

// Each frame of these classes renders exactly the bytes the tool wrote,
// except where the tool wrote what the rendering rules do not produce.
TEST(FixtureTags, framesRenderTheBytesTheToolWrote)
{
  const std::set<std::string> ours = { "APIC", "USLT", "SYLT", "GEOB", "ETCO", "OWNE", "POPM",
                                       "PRIV", "RVA2", "UFID", "PCST", "CHAP", "CTOC" };
  for(const char *name : allFixtures) {
    // rawFrames() steps by 10-byte frame headers, but ID3v2.2 frames have 6-byte ones, so this
    // fixture cannot be split that way.
    if(std::string(name) == "pic-v22.mp3")
      continue;
    SCOPED_TRACE(name);
    FixtureTag fixture(name);
    const std::vector<ByteVector> raw = FixtureFrames::rawFrames(fixture.bytes);
    const FrameList &frames = fixture.tag.frameList();
    // Stored and parsed frames are paired by position below, so differing counts would compare
    // unrelated frames or index past the end of raw.
    ASSERT_EQ(raw.size(), frames.size());
    unsigned int compared = 0;
    unsigned int i = 0;
    for(const Frame *f : frames) {
      const std::string id(f->frameID().data(), f->frameID().size());
      // The index has to advance before the identifier filter; otherwise a skipped text frame
      // would shift the pairing for the frames after it.
      const ByteVector stored = raw[i++];
      if(!ours.count(id))
        continue;
      const ByteVector rendered = f->render();
      ++compared;
      const char encoding = stored.at(10);
      // Encodings 0 and 3 end a string with one zero byte, the UTF-16 ones with two. For frames
      // whose body does not start with an encoding the value means nothing, and only the OWNE and
      // USLT branch uses it.
      const unsigned int terminator = (encoding == 0 || encoding == 3) ? 1 : 2;
      // The size difference selects the exception, so a frame stored without the extra terminator
      // still falls through to the full comparison. Only bodies are compared here, because the
      // size field in the header differs too.
      if((id == "OWNE" || id == "USLT") && stored.size() == rendered.size() + terminator) {
        // mutagen ends the seller and the lyrics with a terminator.
        EXPECT_EQ(hex(stored.mid(10, stored.size() - 10 - terminator)), hex(rendered.mid(10)))
            << id;
      }
      else if(id == "POPM" && stored.size() == rendered.size() - 4) {
        // mutagen leaves out a play counter of 0; it is always written.
        EXPECT_EQ(hex(stored.mid(10) + ByteVector(4, '\0')), hex(rendered.mid(10)));
      }
      else if(hasEmbeddedFrames(f)) {
        // mutagen and ffmpeg end the texts they embed with a zero byte; the
        // chapter's own fields are as written.
        EXPECT_EQ(hex(stored.mid(10, ownFieldsSize(f))), hex(rendered.mid(10, ownFieldsSize(f))))
            << id;
      }
      else {
        // The index was already advanced, so the number in the message counts frames from 1.
        EXPECT_EQ(hex(stored), hex(rendered)) << id << " #" << i;
      }
    }
    // Without this, a fixture whose frames were all filtered out would pass without comparing
    // anything.
    EXPECT_GT(compared, 0u);
  }
}

TEST(FixtureTags, renderedTagsReadBackTheSame)
{
  for(const char *name : allFixtures) {
    // Both target versions are tried for each fixture, so a tag is also converted to a version
    // other than the one it was read from.
    for(int version : { 4, 3 }) {
      SCOPED_TRACE(std::string(name) + " as 2." + std::to_string(version));
      FixtureTag fixture(name);
      const ByteVector first = fixture.tag.render(version);
      ID3v2TagTest::MemoryFile file(first);
      ID3v2::Tag reread(&file, 0, FrameFactory::instance());
      EXPECT_EQ(version, static_cast<int>(reread.header()->majorVersion()));

      // Erasing by value drops all RVA2 entries from the multiset at once, in step with
      // propertiesWritten(), which loops until none is left.
      std::multiset<std::string> expected = ids(fixture.tag);
      // RVA2 has no 2.3 form.
      if(version == 3)
        expected.erase("RVA2");
      EXPECT_EQ(expected, ids(reread));
      EXPECT_EQ(
          FixtureFrames::propertiesWritten(fixture.tag.properties(), static_cast<Version>(version)),
          reread.properties());
      // Rendering the reread tag must give identical bytes, so a second save changes nothing,
      // including details the identifiers and properties do not show.
      EXPECT_EQ(hex(first), hex(reread.render(version)));
    }
  }
}

TEST(FixtureTags, chaptersKeepTheirEmbeddedFramesThroughSaves)
{
  for(int version : { 4, 3 }) {
    SCOPED_TRACE(version);
    FixtureTag fixture("chapters-v24.mp3");
    ID3v2TagTest::MemoryFile file(fixture.tag.render(version));
    ID3v2::Tag reread(&file, 0, FrameFactory::instance());
    ChapterFrame *ch1 = ChapterFrame::findByElementID(&reread, "ch1");
    ASSERT_NE(nullptr, ch1);
    // The count is asserted first because front() is called on this list below.
    ASSERT_EQ(4u, ch1->embeddedFrameList().size());
    EXPECT_EQ(String("Middle"), ch1->embeddedFrameList("TIT2").front()->toString());
    // The source is a 2.4 tag, so in the second round this shows that embedded frames take on the
    // version of the tag they were saved in.
    EXPECT_EQ(static_cast<unsigned int>(version),
              ch1->embeddedFrameList().front()->header()->version());
    TableOfContentsFrame *toc = TableOfContentsFrame::findTopLevel(&reread);
    ASSERT_NE(nullptr, toc);
    EXPECT_EQ(3u, toc->entryCount());
  }
}

TEST(FixtureTags, propertiesOfBinaryAndMappedFrames)
{
  FixtureTag others("others-v24.mp3");
  const PropertyMap map = others.tag.properties();
  // The owner decides how a UFID frame maps: the MusicBrainz one becomes a key with its identifier
  // as value, while another owner is listed as unsupported under "UFID/" and its name.
  EXPECT_EQ(StringList("5d5c1bd0-9ad5-4a42-bc8e-25c8b5e9a5b7"),
            map.value("MUSICBRAINZ_TRACKID", StringList()));
  EXPECT_TRUE(map.contains("PODCAST"));
  // The fallback "x" tells a key with an empty list from a missing key, which would return the
  // fallback and fail.
  EXPECT_TRUE(map.value("PODCAST", StringList("x")).isEmpty());
  const StringList &unsupported = map.unsupportedData();
  for(const char *entry : { "POPM", "PRIV", "GEOB", "RVA2", "ETCO", "OWNE", "UFID/urn:example" })
    EXPECT_TRUE(contains(unsupported, entry)) << entry;
  EXPECT_FALSE(contains(unsupported, "UFID/http://musicbrainz.org"));

  FixtureTag chapters("chapters-v24.mp3");
  // The list is copied because the property map it comes from is a temporary that is gone after
  // this statement.
  const StringList chapterEntries = chapters.tag.properties().unsupportedData();
  for(const char *entry : { "CHAP/ch0", "CHAP/ch1", "CHAP/ch2", "CTOC/toc", "CTOC/sub" })
    EXPECT_TRUE(contains(chapterEntries, entry)) << entry;

  FixtureTag pictures("pictures-v24.mp3");
  const StringList pictureEntries = pictures.tag.properties().unsupportedData();
  // Unsupported entries are not merged: four pictures give four equal "APIC" entries.
  EXPECT_EQ(4, static_cast<int>(
                   std::count(pictureEntries.begin(), pictureEntries.end(), String("APIC"))));
}

TEST(FixtureTags, setPropertiesKeepsBinaryFrames)
{
  for(const char *name : allFixtures) {
    SCOPED_TRACE(name);
    FixtureTag fixture(name);
    // Identifiers and bytes are taken before the first setProperties() call, as the reference for
    // both steps below.
    const std::multiset<std::string> before = ids(fixture.tag);
    const ByteVector rendered = fixture.tag.render();

    // The map as read changes nothing.
    EXPECT_TRUE(fixture.tag.setProperties(fixture.tag.properties()).isEmpty());
    EXPECT_EQ(before, ids(fixture.tag));
    EXPECT_EQ(hex(rendered), hex(fixture.tag.render()));

    // An empty map removes what maps to keys, and nothing else.
    fixture.tag.setProperties(PropertyMap());
    for(const Frame *f : fixture.tag.frameList()) {
      EXPECT_TRUE(f->asProperties().isEmpty()) << std::string(f->frameID().data(), 4);
      EXPECT_FALSE(f->asProperties().unsupportedData().isEmpty());
    }
    // USLT, UFID and PCST are missing from this list because they can map to keys, and an empty
    // map then removes them.
    for(const char *id :
        { "APIC", "SYLT", "GEOB", "POPM", "PRIV", "RVA2", "ETCO", "OWNE", "CHAP", "CTOC" })
      EXPECT_EQ(before.count(id), ids(fixture.tag).count(id)) << id;
  }
}

TEST(FixtureTags, setPropertiesWritesLyricsAndTrackIdentifier)
{
  ID3v2::Tag tag;
  PropertyMap map;
  map.insert("LYRICS", StringList("Plain words"));
  map.insert("LYRICS:Intro", StringList("Opening words"));
  map.insert("MUSICBRAINZ_TRACKID", StringList("0a1b2c3d-aaaa-bbbb-cccc-0123456789ab"));
  // PODCAST carries no value; the presence of the key is enough to create a PCST frame.
  map.insert("PODCAST", StringList());
  EXPECT_TRUE(tag.setProperties(map).isEmpty());

  ASSERT_EQ(2u, tag.frameList("USLT").size());
  // The map upper-cases its keys, so the description made from "LYRICS:Intro" is "INTRO", and the
  // search is case-sensitive.
  UnsynchronizedLyricsFrame *intro = UnsynchronizedLyricsFrame::findByDescription(&tag, "INTRO");
  ASSERT_NE(nullptr, intro);
  EXPECT_EQ(String("Opening words"), intro->text());
  UniqueFileIdentifierFrame *ufid =
      UniqueFileIdentifierFrame::findByOwner(&tag, UniqueFileIdentifierFrame::musicBrainzOwner);
  ASSERT_NE(nullptr, ufid);
  EXPECT_EQ(ByteVector("0a1b2c3d-aaaa-bbbb-cccc-0123456789ab"), ufid->identifier());
  EXPECT_EQ(1u, tag.frameList("PCST").size());

  // The keys read back as they were given, through a saved tag too.
  ID3v2TagTest::MemoryFile file(tag.render());
  ID3v2::Tag reread(&file, 0, FrameFactory::instance());
  const PropertyMap back = reread.properties();
  EXPECT_EQ(StringList("Plain words"), back.value("LYRICS", StringList()));
  EXPECT_EQ(StringList("Opening words"), back.value("LYRICS:INTRO", StringList()));
  EXPECT_EQ(map.value("MUSICBRAINZ_TRACKID", StringList()),
            back.value("MUSICBRAINZ_TRACKID", StringList()));
  EXPECT_TRUE(back.contains("PODCAST"));

  // Dropping a key drops its frame only.
  PropertyMap less = back;
  less.erase("LYRICS:INTRO");
  reread.setProperties(less);
  EXPECT_EQ(1u, reread.frameList("USLT").size());
  EXPECT_EQ(nullptr, UnsynchronizedLyricsFrame::findByDescription(&reread, "INTRO"));
  EXPECT_EQ(1u, reread.frameList("UFID").size());
}

TEST(FixtureTags, removeUnsupportedPropertiesByEntry)
{
  FixtureTag others("others-v24.mp3");
  // An entry with a suffix removes only the matching frame, whereas a bare identifier such as
  // "POPM" below removes all frames of that kind.
  others.tag.removeUnsupportedProperties(StringList("UFID/urn:example"));
  ASSERT_EQ(1u, others.tag.frameList("UFID").size());
  EXPECT_NE(nullptr, UniqueFileIdentifierFrame::findByOwner(
                         &others.tag, UniqueFileIdentifierFrame::musicBrainzOwner));
  StringList all;
  all.append("POPM");
  all.append("PRIV");
  others.tag.removeUnsupportedProperties(all);
  EXPECT_TRUE(others.tag.frameList("POPM").isEmpty());
  EXPECT_TRUE(others.tag.frameList("PRIV").isEmpty());
  EXPECT_EQ(2u, others.tag.frameList("GEOB").size());

  FixtureTag lyrics("lyrics-v24.mp3");
  lyrics.tag.removeUnsupportedProperties(StringList("USLT/Intro"));
  EXPECT_EQ(nullptr, UnsynchronizedLyricsFrame::findByDescription(&lyrics.tag, "Intro"));
  // Three lyrics frames were read, so two must remain after the one described as "Intro" is gone.
  EXPECT_EQ(2u, lyrics.tag.frameList("USLT").size());

  // The chapter entries the property map lists remove just that element.
  FixtureTag chapters("chapters-v24.mp3");
  StringList entries;
  entries.append("CHAP/ch1");
  entries.append("CTOC/sub");
  chapters.tag.removeUnsupportedProperties(entries);
  EXPECT_EQ(nullptr, ChapterFrame::findByElementID(&chapters.tag, "ch1"));
  EXPECT_NE(nullptr, ChapterFrame::findByElementID(&chapters.tag, "ch0"));
  EXPECT_EQ(nullptr, TableOfContentsFrame::findByElementID(&chapters.tag, "sub"));
  EXPECT_NE(nullptr, TableOfContentsFrame::findTopLevel(&chapters.tag));
  chapters.tag.removeUnsupportedProperties(StringList("CHAP"));
  EXPECT_TRUE(chapters.tag.frameList("CHAP").isEmpty());
}
