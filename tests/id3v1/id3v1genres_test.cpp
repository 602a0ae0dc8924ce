/*
 * Checks the genre table in both directions, number to name and name to number, and the older
 * spellings that the lookup accepts besides the table's own. A number without a name gives an
 * empty string and an unknown name gives 255.
 */
#include <gtest/gtest.h>

#include "orvalo/id3v1/id3v1genres.h"

using namespace Orvalo;

TEST(ID3v1Genres, tableHas192NamesInOrder)
{
  const StringList list = ID3v1::genreList();
  // Has to stop the test on failure, as the lines below index up to 191.
  ASSERT_EQ(192U, list.size());
  EXPECT_EQ(String("Blues"), list[0]);
  EXPECT_EQ(String("Other"), list[12]);
  EXPECT_EQ(String("Psychedelic Rock"), list[93]);
  EXPECT_EQ(String("Psybient"), list[191]);

  // Every name maps back to its own number, and the map holds no aliases.
  const ID3v1::GenreMap map = ID3v1::genreMap();
  EXPECT_EQ(192U, map.size());
  for(unsigned int i = 0; i < list.size(); ++i) {
    EXPECT_EQ(static_cast<int>(i), ID3v1::genreIndex(list[i]));
    EXPECT_EQ(static_cast<int>(i), map[list[i]]);
    EXPECT_EQ(list[i], ID3v1::genre(i));
  }
  // genreIndex() knows this spelling as 29, so aliases are kept apart from the map.
  EXPECT_FALSE(map.contains("Jazz+Funk"));
}

TEST(ID3v1Genres, outOfRangeNumbersHaveNoName)
{
  for(int n : { -1, 192, 255, 100000 })
    EXPECT_EQ(String(), ID3v1::genre(n)) << n;
}

TEST(ID3v1Genres, olderSpellingsMapToTheirNumbers)
{
  struct Alias
  {
    const char *name;
    int index;
  } const aliases[] = {
    { "Jazz+Funk", 29 },   { "Folk/Rock", 81 }, { "Bebob", 85 },    { "Avantgarde", 90 },
    { "Dance Hall", 125 }, { "Hardcore", 129 }, { "BritPop", 132 }, { "Negerpunk", 133 },
  };
  for(const Alias &alias : aliases)
    EXPECT_EQ(alias.index, ID3v1::genreIndex(alias.name)) << alias.name;
}

TEST(ID3v1Genres, unknownNamesGive255)
{
  // Matching is exact: a different case or a trailing space is enough to miss "Rock".
  for(const char *name : { "", "rock", "ROCK", "Rock ", "Not a genre" })
    EXPECT_EQ(255, ID3v1::genreIndex(name)) << name;
}
