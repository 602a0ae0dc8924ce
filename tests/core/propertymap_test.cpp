/*
 * Checks PropertyMap as a map from upper-case keys to lists of values, where a key may be given in
 * any case. Inserting appends to the values already there, while replacing discards them. Beside
 * its entries the map carries a list of unsupported data, which takes part in printing, merging,
 * cleaning up and comparison.
 */
#include "orvalo/core/propertymap.h"

#include <gtest/gtest.h>

using Orvalo::PropertyMap;
using Orvalo::SimplePropertyMap;
using Orvalo::String;
using Orvalo::StringList;

TEST(PropertyMap, insertUnderAnyCaseAppendsToOneUpperCaseKey)
{
  PropertyMap map;
  EXPECT_TRUE(map.insert("Title", StringList({ "a", "b" })));
  EXPECT_TRUE(map.insert("TITLE", StringList({ "c" })));
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.begin()->first, "TITLE");
  EXPECT_EQ(map["title"], StringList({ "a", "b", "c" }));

  EXPECT_TRUE(map.replace("tItLe", StringList({ "d" })));
  EXPECT_EQ(map["TITLE"], StringList({ "d" }));
}

TEST(PropertyMap, valuesTakenFromTheMapItselfSurviveInsertAndReplace)
{
  PropertyMap map;
  map.insert("ARTIST", StringList({ "a" }));
  // The argument may refer to the very list being changed. Appending must add the one old value
  // once, giving two, and the replace below must not clear the list before it has read it.
  map.insert("ARTIST", map["ARTIST"]);
  EXPECT_EQ(map["ARTIST"], StringList({ "a", "a" }));
  map.replace("ARTIST", map["ARTIST"]);
  EXPECT_EQ(map["ARTIST"], StringList({ "a", "a" }));

  // A value list shared with the caller stays the caller's.
  StringList mine({ "x" });
  map.insert("GENRE", mine);
  map.insert("GENRE", StringList({ "y" }));
  EXPECT_EQ(mine, StringList({ "x" }));
  EXPECT_EQ(map["GENRE"], StringList({ "x", "y" }));
}

TEST(PropertyMap, everyKeyedOperationIgnoresCase)
{
  PropertyMap map;
  map.insert("ARTIST", StringList({ "x" }));
  const PropertyMap &constMap = map;

  EXPECT_TRUE(map.contains("artist"));
  EXPECT_NE(constMap.find("Artist"), constMap.end());
  EXPECT_EQ(constMap["aRtist"], StringList({ "x" }));
  EXPECT_EQ(constMap.value("artist", StringList({ "none" })), StringList({ "x" }));
  EXPECT_EQ(constMap.value("album", StringList({ "none" })), StringList({ "none" }));
  // Looking up an absent key through the const map gives an empty list and adds nothing, which the
  // next check confirms. The non-const operator below does create the key, so its result can be
  // appended to.
  EXPECT_TRUE(constMap["album"].isEmpty());
  EXPECT_FALSE(map.contains("album"));

  map["album"].append("y");
  EXPECT_TRUE(map.contains("ALBUM"));
  map.erase("Artist");
  EXPECT_FALSE(map.contains("ARTIST"));
  EXPECT_EQ(map.size(), 1u);
}

TEST(PropertyMap, plainMapWithEmptyKeyGoesToUnsupportedData)
{
  SimplePropertyMap plain;
  plain.insert("", StringList({ "lost" }));
  plain.insert("genre", StringList({ "Jazz" }));
  plain.insert("GENRE", StringList({ "Soul" }));

  const PropertyMap map(plain);
  // The two spellings of genre fold into one key and the remaining entry leaves no key at all, so
  // three plain entries give a size of 1.
  EXPECT_EQ(map.size(), 1u);
  EXPECT_FALSE(map.contains(""));
  EXPECT_EQ(map.unsupportedData(), StringList({ "" }));
  // Iteration is in key order, so "GENRE" comes before "genre".
  EXPECT_EQ(map["GENRE"], StringList({ "Soul", "Jazz" }));
}

TEST(PropertyMap, toStringListsEntriesThenUnsupportedData)
{
  PropertyMap map;
  map.insert("TITLE", StringList({ "a", "b" }));
  map.unsupportedData().append("X");
  EXPECT_EQ(map.toString(), "TITLE=a, b\nUnsupported Data: X\n");

  PropertyMap two;
  // Inserted in reverse order to show that the output follows key order, not insertion order.
  two.insert("b", StringList({ "2" }));
  two.insert("a", StringList({ "1" }));
  EXPECT_EQ(two.toString(), "A=1\nB=2\n");
  EXPECT_EQ(PropertyMap().toString(), "");
}

TEST(PropertyMap, mergeAppendsValuesAndUnsupportedData)
{
  PropertyMap map;
  map.insert("ARTIST", StringList({ "a" }));
  map.unsupportedData().append("U1");
  PropertyMap other;
  other.insert("artist", StringList({ "b" }));
  other.insert("DATE", StringList({ "2001" }));
  other.unsupportedData().append("U2");

  map.merge(other);
  EXPECT_EQ(map["ARTIST"], StringList({ "a", "b" }));
  EXPECT_EQ(map["DATE"], StringList({ "2001" }));
  EXPECT_EQ(map.unsupportedData(), StringList({ "U1", "U2" }));
  // Merging reads from the other map and must leave its lists alone, even where both maps hold the
  // key.
  EXPECT_EQ(other["ARTIST"], StringList({ "b" }));
}

TEST(PropertyMap, removeEmptyDropsEmptyListsAndUnsupportedData)
{
  PropertyMap map;
  map.insert("EMPTY", StringList());
  map.insert("FULL", StringList({ "v" }));
  map.unsupportedData().append("X");
  // A copy made beforehand shows that the cleanup does not reach data shared between copies.
  const PropertyMap before(map);

  map.removeEmpty();
  EXPECT_FALSE(map.contains("EMPTY"));
  EXPECT_EQ(map["FULL"], StringList({ "v" }));
  EXPECT_TRUE(map.unsupportedData().isEmpty());
  EXPECT_TRUE(before.contains("EMPTY"));
  EXPECT_EQ(before.unsupportedData(), StringList({ "X" }));
}

TEST(PropertyMap, equalityAndContainment)
{
  PropertyMap a;
  a.insert("K", StringList({ "1", "2" }));
  a.insert("L", StringList({ "3" }));
  PropertyMap b(a);
  EXPECT_TRUE(a == b);

  PropertyMap subset;
  subset.insert("k", StringList({ "1", "2" }));
  EXPECT_TRUE(a.contains(subset));
  EXPECT_FALSE(subset.contains(a));
  EXPECT_TRUE(a != subset);

  // Containment compares whole value lists in order, so the same two values swapped do not count
  // as contained.
  PropertyMap reordered;
  reordered.insert("K", StringList({ "2", "1" }));
  EXPECT_FALSE(a.contains(reordered));

  b.unsupportedData().append("X");
  EXPECT_TRUE(a != b);

  // Erasing by map removes the keys that the other map holds: K goes and L stays.
  a.erase(subset);
  EXPECT_FALSE(a.contains("K"));
  EXPECT_TRUE(a.contains("L"));
}
