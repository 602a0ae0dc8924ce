/*
 * Derives everything from the seven basic accessors: PlainTag supplies storage alone, so the
 * emptiness, property map and copying behaviour seen here comes from the base class. The tests set
 * fields, call an inherited method and read the fields or the returned map back. A key or value
 * that could not be stored comes back from setProperties, and several tests check that remainder.
 * A second, smaller pair of classes checks which lengths the audio properties base reports when a
 * subclass does not override them.
 */
#include "orvalo/core/audioproperties.h"
#include "orvalo/core/tag.h"

#include <gtest/gtest.h>

#include <memory>

using Orvalo::AudioProperties;
using Orvalo::PropertyMap;
using Orvalo::String;
using Orvalo::StringList;
using Orvalo::Tag;

namespace {

// A tag that stores the seven basic fields and nothing else.
class PlainTag : public Tag
{
public:
  String title() const override { return m_title; }
  String artist() const override { return m_artist; }
  String album() const override { return m_album; }
  String comment() const override { return m_comment; }
  String genre() const override { return m_genre; }
  unsigned int year() const override { return m_year; }
  unsigned int track() const override { return m_track; }

  void setTitle(const String &s) override { m_title = s; }
  void setArtist(const String &s) override { m_artist = s; }
  void setAlbum(const String &s) override { m_album = s; }
  void setComment(const String &s) override { m_comment = s; }
  void setGenre(const String &s) override { m_genre = s; }
  void setYear(unsigned int i) override { m_year = i; }
  void setTrack(unsigned int i) override { m_track = i; }

  // Gives each field a non-empty or non-zero value, so a test can tell a field that was cleared
  // from one that was left alone.
  void fill()
  {
    m_title = "T";
    m_artist = "Ar";
    m_album = "Al";
    m_comment = "C";
    m_genre = "G";
    m_year = 1999;
    m_track = 7;
  }

private:
  String m_title, m_artist, m_album, m_comment, m_genre;
  // Zero stands for an unset number; the tests for emptiness depend on a new tag starting this
  // way.
  unsigned int m_year = 0;
  unsigned int m_track = 0;
};

} // namespace

TEST(Tag, isEmptyUntilAnyFieldIsSet)
{
  PlainTag tag;
  EXPECT_TRUE(tag.isEmpty());
  tag.setTrack(1);
  EXPECT_FALSE(tag.isEmpty());
  // The track goes back to zero first, so the comment alone has to make the tag non-empty.
  tag.setTrack(0);
  tag.setComment("c");
  EXPECT_FALSE(tag.isEmpty());
}

TEST(Tag, propertiesListTheFieldsThatAreSet)
{
  PlainTag tag;
  EXPECT_TRUE(tag.properties().isEmpty());

  tag.fill();
  // Emptying one field after fill() shows that an unset field leaves its key out altogether: the
  // expected map has no ALBUM entry, not even an empty one.
  tag.setAlbum(String());
  PropertyMap expected;
  expected.insert("TITLE", StringList({ "T" }));
  expected.insert("ARTIST", StringList({ "Ar" }));
  expected.insert("COMMENT", StringList({ "C" }));
  expected.insert("GENRE", StringList({ "G" }));
  expected.insert("DATE", StringList({ "1999" }));
  expected.insert("TRACKNUMBER", StringList({ "7" }));
  EXPECT_EQ(tag.properties(), expected) << tag.properties().toString();
}

TEST(Tag, setPropertiesReturnsWhatWasNotStored)
{
  PlainTag tag;
  tag.fill();
  PropertyMap map;
  // TITLE stores its first value and hands back "b". DATE is not a number, so the year becomes 0
  // and the value is handed back. FOO has no field to go to, and EMPTY carries no values, so
  // nothing of it is returned.
  map.insert("TITLE", StringList({ "a", "b" }));
  map.insert("DATE", StringList({ "abc" }));
  map.insert("FOO", StringList({ "x" }));
  map.insert("EMPTY", StringList());

  const PropertyMap left = tag.setProperties(map);
  EXPECT_EQ(tag.title(), "a");
  EXPECT_EQ(tag.year(), 0u);
  // Artist and track had values but no key in the map. They must be cleared, because the map
  // replaces the basic fields instead of being merged into them.
  EXPECT_TRUE(tag.artist().isEmpty());
  EXPECT_EQ(tag.track(), 0u);

  PropertyMap expected;
  expected.insert("TITLE", StringList({ "b" }));
  expected.insert("DATE", StringList({ "abc" }));
  expected.insert("FOO", StringList({ "x" }));
  EXPECT_EQ(left, expected) << left.toString();
}

TEST(Tag, setPropertiesOfEmptyMapClearsEveryField)
{
  PlainTag tag;
  tag.fill();
  EXPECT_TRUE(tag.setProperties(PropertyMap()).isEmpty());
  EXPECT_TRUE(tag.isEmpty());
}

TEST(Tag, setPropertiesStoresNumbersOnlyWhenTheyAreWhole)
{
  // A stored 0 has two meanings here. "0" is a valid number, so nothing is returned, while "3/12"
  // is refused as a whole: the old track 7 becomes 0 and the text comes back.
  const struct
  {
    const char *value;
    unsigned int stored;
    bool returned;
  } cases[] = {
    { "2004", 2004, false }, { "0", 0, false }, { "2004-05-01", 0, true },
    { "3/12", 0, true },     { "-5", 0, true }, { "", 0, true },
  };
  for(const auto &c : cases) {
    PlainTag tag;
    tag.fill();
    PropertyMap map;
    // The keys go in as lower case and are looked up below as upper case, so this also depends on
    // keys matching regardless of case.
    map.insert("date", StringList({ c.value }));
    map.insert("tracknumber", StringList({ c.value }));
    const PropertyMap left = tag.setProperties(map);
    EXPECT_EQ(tag.year(), c.stored) << c.value;
    EXPECT_EQ(tag.track(), c.stored) << c.value;
    EXPECT_EQ(left.contains("DATE"), c.returned) << c.value;
    EXPECT_EQ(left.contains("TRACKNUMBER"), c.returned) << c.value;
  }
}

TEST(Tag, propertiesRoundTripThroughAnotherTag)
{
  PlainTag source;
  source.fill();
  PlainTag target;
  EXPECT_TRUE(target.setProperties(source.properties()).isEmpty());
  EXPECT_EQ(target.properties(), source.properties());

  // The base tag has no items it cannot express, so this changes nothing.
  target.removeUnsupportedProperties(StringList({ "TITLE", "X" }));
  EXPECT_EQ(target.properties(), source.properties());
}

TEST(Tag, duplicateWithAndWithoutOverwrite)
{
  PlainTag source;
  source.fill();

  PlainTag kept;
  kept.setTitle("mine");
  kept.setYear(2020);
  // Without overwriting, the title and year already set survive, and only unset fields are filled:
  // the artist becomes "Ar" and the track 7.
  Tag::duplicate(&source, &kept, false);
  EXPECT_EQ(kept.title(), "mine");
  EXPECT_EQ(kept.year(), 2020u);
  EXPECT_EQ(kept.artist(), "Ar");
  EXPECT_EQ(kept.track(), 7u);

  PlainTag overwritten;
  overwritten.setTitle("mine");
  overwritten.setYear(2020);
  Tag::duplicate(&source, &overwritten, true);
  EXPECT_EQ(overwritten.properties(), source.properties());

  // Overwriting from an empty tag clears the target.
  PlainTag empty;
  Tag::duplicate(&empty, &overwritten, true);
  EXPECT_TRUE(overwritten.isEmpty());
}

namespace {

class NoLength : public AudioProperties
{
public:
  // length() answers 5 while the two finer accessors are left to the base, so a result of 0 shows
  // that they do not fall back on length().
  NoLength() : AudioProperties(Average) {}
  int length() const override { return 5; }
  int bitrate() const override { return 128; }
  int sampleRate() const override { return 44100; }
  int channels() const override { return 2; }
};

class WithLength : public NoLength
{
public:
  int lengthInSeconds() const override { return 3; }
  // 3500 is not 3 times 1000, so a value calculated from the seconds would be noticed.
  int lengthInMilliseconds() const override { return 3500; }
};

} // namespace

TEST(AudioProperties, lengthIsZeroUnlessTheFormatProvidesIt)
{
  const std::unique_ptr<AudioProperties> none(new NoLength);
  EXPECT_EQ(none->lengthInSeconds(), 0);
  EXPECT_EQ(none->lengthInMilliseconds(), 0);

  const std::unique_ptr<AudioProperties> known(new WithLength);
  EXPECT_EQ(known->lengthInSeconds(), 3);
  EXPECT_EQ(known->lengthInMilliseconds(), 3500);
}
