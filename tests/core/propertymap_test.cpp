#include "orvalo/core/propertymap.h"

#include <gtest/gtest.h>

using Orvalo::PropertyMap;
using Orvalo::SimplePropertyMap;
using Orvalo::String;
using Orvalo::StringList;

namespace {

StringList list(std::initializer_list<const char *> values)
{
  StringList l;
  for(const char *v : values)
    l.append(v);
  return l;
}

} // namespace

TEST(PropertyMap, insertUnderAnyCaseAppendsToOneUpperCaseKey)
{
  PropertyMap map;
  EXPECT_TRUE(map.insert("Title", list({ "a", "b" })));
  EXPECT_TRUE(map.insert("TITLE", list({ "c" })));
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.begin()->first, "TITLE");
  EXPECT_EQ(map["title"], list({ "a", "b", "c" }));

  EXPECT_TRUE(map.replace("tItLe", list({ "d" })));
  EXPECT_EQ(map["TITLE"], list({ "d" }));
}

TEST(PropertyMap, everyKeyedOperationIgnoresCase)
{
  PropertyMap map;
  map.insert("ARTIST", list({ "x" }));
  const PropertyMap &constMap = map;

  EXPECT_TRUE(map.contains("artist"));
  EXPECT_NE(constMap.find("Artist"), constMap.end());
  EXPECT_EQ(constMap["aRtist"], list({ "x" }));
  EXPECT_EQ(constMap.value("artist", list({ "none" })), list({ "x" }));
  EXPECT_EQ(constMap.value("album", list({ "none" })), list({ "none" }));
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
  plain.insert("", list({ "lost" }));
  plain.insert("genre", list({ "Jazz" }));
  plain.insert("GENRE", list({ "Soul" }));

  const PropertyMap map(plain);
  EXPECT_EQ(map.size(), 1u);
  EXPECT_FALSE(map.contains(""));
  EXPECT_EQ(map.unsupportedData(), list({ "" }));
  // Iteration is in key order, so "GENRE" comes before "genre".
  EXPECT_EQ(map["GENRE"], list({ "Soul", "Jazz" }));
}

TEST(PropertyMap, toStringListsEntriesThenUnsupportedData)
{
  PropertyMap map;
  map.insert("TITLE", list({ "a", "b" }));
  map.unsupportedData().append("X");
  EXPECT_EQ(map.toString(), "TITLE=a, b\nUnsupported Data: X\n");

  PropertyMap two;
  two.insert("b", list({ "2" }));
  two.insert("a", list({ "1" }));
  EXPECT_EQ(two.toString(), "A=1\nB=2\n");
  EXPECT_EQ(PropertyMap().toString(), "");
}

TEST(PropertyMap, mergeAppendsValuesAndUnsupportedData)
{
  PropertyMap map;
  map.insert("ARTIST", list({ "a" }));
  map.unsupportedData().append("U1");
  PropertyMap other;
  other.insert("artist", list({ "b" }));
  other.insert("DATE", list({ "2001" }));
  other.unsupportedData().append("U2");

  map.merge(other);
  EXPECT_EQ(map["ARTIST"], list({ "a", "b" }));
  EXPECT_EQ(map["DATE"], list({ "2001" }));
  EXPECT_EQ(map.unsupportedData(), list({ "U1", "U2" }));
  EXPECT_EQ(other["ARTIST"], list({ "b" }));
}

TEST(PropertyMap, removeEmptyDropsEmptyListsAndUnsupportedData)
{
  PropertyMap map;
  map.insert("EMPTY", StringList());
  map.insert("FULL", list({ "v" }));
  map.unsupportedData().append("X");
  const PropertyMap before(map);

  map.removeEmpty();
  EXPECT_FALSE(map.contains("EMPTY"));
  EXPECT_EQ(map["FULL"], list({ "v" }));
  EXPECT_TRUE(map.unsupportedData().isEmpty());
  EXPECT_TRUE(before.contains("EMPTY"));
  EXPECT_EQ(before.unsupportedData(), list({ "X" }));
}

TEST(PropertyMap, equalityAndContainment)
{
  PropertyMap a;
  a.insert("K", list({ "1", "2" }));
  a.insert("L", list({ "3" }));
  PropertyMap b(a);
  EXPECT_TRUE(a == b);

  PropertyMap subset;
  subset.insert("k", list({ "1", "2" }));
  EXPECT_TRUE(a.contains(subset));
  EXPECT_FALSE(subset.contains(a));
  EXPECT_TRUE(a != subset);

  PropertyMap reordered;
  reordered.insert("K", list({ "2", "1" }));
  EXPECT_FALSE(a.contains(reordered));

  b.unsupportedData().append("X");
  EXPECT_TRUE(a != b);

  a.erase(subset);
  EXPECT_FALSE(a.contains("K"));
  EXPECT_TRUE(a.contains("L"));
}
