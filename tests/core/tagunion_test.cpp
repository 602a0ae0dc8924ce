/*
 * Exercises a container with three slots that presents several tags as one. Reads take the first
 * slot that has a value, writes go to each tag present, and the property map comes whole from a
 * single tag. The tests keep raw pointers to the tags they hand over, so that they can change or
 * inspect one slot directly. The union owns those tags, so such a pointer is good only until its
 * slot is replaced or the union is destroyed.
 */
#include <gtest/gtest.h>

#include "orvalo/ape/apetag.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tagunion.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/id3v2/id3v2tag.h"

using namespace Orvalo;

namespace {

// An APE tag that counts its destructions.
class CountedTag : public APE::Tag
{
public:
  // The counter is borrowed and must outlive the tag, because the destructor writes through the
  // pointer.
  explicit CountedTag(int *deleted) : deleted(deleted) {}
  ~CountedTag() override { ++*deleted; }

private:
  int *deleted;
};

} // namespace

TEST(TagUnion, readsFromFirstTagWithValue)
{
  auto *id3v2 = new ID3v2::Tag;
  auto *ape = new APE::Tag;
  auto *id3v1 = new ID3v1::Tag;
  TagUnion tags(id3v2, ape, id3v1);

  // The values are spread so that each read settles differently. The title falls through to slot
  // 2, the artist is in slots 1 and 2 and slot 1 wins, and the track of 0 in slot 0 counts as
  // unset, so slot 1 supplies 4.
  id3v1->setTitle("A");
  ape->setArtist("ape artist");
  id3v1->setArtist("v1 artist");
  id3v1->setYear(1999);
  ape->setTrack(4);
  id3v2->setTrack(0);
  id3v2->setGenre("Jazz");

  EXPECT_EQ(String("A"), tags.title());
  EXPECT_EQ(String("ape artist"), tags.artist());
  EXPECT_TRUE(tags.album().isEmpty());
  EXPECT_TRUE(tags.comment().isEmpty());
  EXPECT_EQ(String("Jazz"), tags.genre());
  EXPECT_EQ(1999u, tags.year());
  EXPECT_EQ(4u, tags.track());
}

TEST(TagUnion, writesToEveryTagWithinItsLimits)
{
  auto *id3v2 = new ID3v2::Tag;
  auto *id3v1 = new ID3v1::Tag;
  TagUnion tags(id3v2, nullptr, id3v1);

  tags.setTrack(300);
  EXPECT_EQ(300u, id3v2->track());
  // ID3v1 has one byte for the track, so 300 does not fit. It must read back as 0, not as the
  // wrapped value 300 - 256 = 44.
  EXPECT_EQ(0u, id3v1->track());

  tags.setTitle("t");
  tags.setArtist("a");
  tags.setAlbum("b");
  tags.setComment("c");
  tags.setGenre("Rock");
  tags.setYear(2001);
  // The initializer list needs a single element type, hence the casts to the common base.
  for(Tag *t : { static_cast<Tag *>(id3v2), static_cast<Tag *>(id3v1) }) {
    EXPECT_EQ(String("t"), t->title());
    EXPECT_EQ(String("a"), t->artist());
    EXPECT_EQ(String("b"), t->album());
    EXPECT_EQ(String("c"), t->comment());
    EXPECT_EQ(String("Rock"), t->genre());
    EXPECT_EQ(2001u, t->year());
  }
}

TEST(TagUnion, emptinessIgnoresEmptySlots)
{
  TagUnion none;
  EXPECT_TRUE(none.isEmpty());
  EXPECT_TRUE(none.title().isEmpty());
  EXPECT_EQ(0u, none.year());
  EXPECT_TRUE(none.properties().isEmpty());
  // With no tag in any slot the value is dropped; the call just has to return.
  none.setTitle("nowhere to go");

  auto *ape = new APE::Tag;
  TagUnion tags(new ID3v2::Tag, ape, nullptr);
  EXPECT_TRUE(tags.isEmpty());
  ape->setTitle("x");
  EXPECT_FALSE(tags.isEmpty());
  // Replacing the slot deletes the APE tag and its title with it, so ape must not be used after
  // this. Only the empty ID3v2 tag remains.
  tags.set(1, nullptr);
  EXPECT_EQ(nullptr, tags[1]);
  EXPECT_TRUE(tags.isEmpty());
}

TEST(TagUnion, propertiesComeFromFirstNonEmptyTagOnly)
{
  auto *ape = new APE::Tag;
  ape->setTitle("ape title");
  ape->addValue("Custom", "c");
  ape->setData("Cover Art (Front)", "jpeg");
  auto *id3v1 = new ID3v1::Tag;
  id3v1->setTitle("v1 title");
  // No other tag here has a track, so a TRACKNUMBER in the union's map would reveal that maps had
  // been merged.
  id3v1->setTrack(2);
  auto *id3v2 = new ID3v2::Tag;
  TagUnion tags(id3v2, ape, id3v1);

  // The APE tag's own mapping, not the generic one and not merged.
  PropertyMap p = tags.properties();
  EXPECT_EQ(ape->properties(), p);
  EXPECT_EQ(StringList(String("c")), p["CUSTOM"]);
  EXPECT_EQ(StringList(String("COVER ART (FRONT)")), p.unsupportedData());
  EXPECT_FALSE(p.contains("TRACKNUMBER"));

  id3v2->setTitle("v2 title");
  EXPECT_EQ(id3v2->properties(), tags.properties());
  EXPECT_EQ(StringList(String("v2 title")), tags.properties()["TITLE"]);
  // An empty title makes slot 0 empty again, so once the APE tag is gone the map has to come from
  // slot 2.
  id3v2->setTitle("");

  tags.set(1, nullptr);
  p = tags.properties();
  PropertyMap generic;
  generic.insert("TITLE", StringList(String("v1 title")));
  generic.insert("TRACKNUMBER", StringList(String("2")));
  EXPECT_EQ(generic, p);
}

TEST(TagUnion, removeUnsupportedPropertiesReachesEveryTag)
{
  auto *id3v2 = new ID3v2::Tag;
  // Slot 0 is deliberately not empty: reading properties would stop there, but a removal has to go
  // on to the APE tag behind it.
  id3v2->setTitle("not empty");
  auto *ape = new APE::Tag;
  ape->setData("Cover Art (Front)", "jpeg");
  ape->setTitle("t");
  TagUnion tags(id3v2, ape, new ID3v1::Tag);

  tags.removeUnsupportedProperties(StringList(String("COVER ART (FRONT)")));
  EXPECT_FALSE(ape->itemListMap().contains("COVER ART (FRONT)"));
  EXPECT_EQ(String("t"), ape->title());
  EXPECT_EQ(String("not empty"), id3v2->title());
}

TEST(TagUnion, accessCreatesOnRequestOnly)
{
  TagUnion tags;
  EXPECT_EQ(nullptr, tags.access<ID3v1::Tag>(2, false));
  EXPECT_EQ(nullptr, tags.tag(2));

  ID3v1::Tag *created = tags.access<ID3v1::Tag>(2, true);
  ASSERT_NE(nullptr, created);
  // Once created, the tag is reused, whether or not creation is allowed.
  EXPECT_EQ(created, tags.access<ID3v1::Tag>(2, true));
  EXPECT_EQ(created, tags.access<ID3v1::Tag>(2, false));
  EXPECT_EQ(created, tags[2]);

  EXPECT_NE(nullptr, tags.access<ID3v2::Tag>(0, true));
  EXPECT_NE(nullptr, tags.access<APE::Tag>(1, true));
  // A slot holding another kind of tag gives null rather than a bad cast.
  EXPECT_EQ(nullptr, tags.access<APE::Tag>(2, true));
  EXPECT_EQ(created, tags.tag(2));
}

TEST(TagUnion, outOfRangeSlotsAreEmpty)
{
  TagUnion tags;
  for(int index : { -1, 3, 100 }) {
    EXPECT_EQ(nullptr, tags.tag(index));
    EXPECT_EQ(nullptr, tags[index]);
    EXPECT_EQ(nullptr, tags.access<APE::Tag>(index, true));
  }
  int deleted = 0;
  // Ownership passes even though index 3 has no slot, so the tag is deleted at once instead of
  // leaking.
  tags.set(3, new CountedTag(&deleted));
  EXPECT_EQ(1, deleted);
}

TEST(TagUnion, ownsItsTags)
{
  int deleted = 0;
  {
    TagUnion tags(new CountedTag(&deleted), nullptr, new CountedTag(&deleted));
    tags.set(0, new CountedTag(&deleted));
    EXPECT_EQ(1, deleted);
    // Setting the tag a slot already holds keeps it.
    tags.set(0, tags.tag(0));
    EXPECT_EQ(1, deleted);
    EXPECT_NE(nullptr, tags.access<APE::Tag>(0, false));
  }
  // One tag went when slot 0 was replaced, and the two still held in slots 0 and 2 went with the
  // union: 1 + 2 = 3.
  EXPECT_EQ(3, deleted);
}
