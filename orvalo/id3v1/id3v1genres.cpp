/*
 * Translates between ID3v1 genre numbers and names. A name's position in one table is its number,
 * and the list, the map and both lookups read that same table. A second, short table is consulted
 * only when turning a name into a number, so older spellings are understood on input while output
 * uses the main spelling. Neither table changes at run time, and each call to genreList() or
 * genreMap() builds a new container.
 */
#include "orvalo/id3v1/id3v1genres.h"

namespace Orvalo {
namespace ID3v1 {

namespace {

// The original list of 80 genres followed by the extensions that later
// players added, numbered in that order.
const char *const genres[] = {
  "Blues",
  "Classic Rock",
  "Country",
  "Dance",
  "Disco",
  "Funk",
  "Grunge",
  "Hip-Hop",
  "Jazz",
  "Metal",
  "New Age",
  "Oldies",
  "Other",
  "Pop",
  "R&B",
  "Rap",
  "Reggae",
  "Rock",
  "Techno",
  "Industrial",
  "Alternative",
  "Ska",
  "Death Metal",
  "Pranks",
  "Soundtrack",
  "Euro-Techno",
  "Ambient",
  "Trip-Hop",
  "Vocal",
  "Jazz-Funk",
  "Fusion",
  "Trance",
  "Classical",
  "Instrumental",
  "Acid",
  "House",
  "Game",
  "Sound Clip",
  "Gospel",
  "Noise",
  "Alternative Rock",
  "Bass",
  "Soul",
  "Punk",
  "Space",
  "Meditative",
  "Instrumental Pop",
  "Instrumental Rock",
  "Ethnic",
  "Gothic",
  "Darkwave",
  "Techno-Industrial",
  "Electronic",
  "Pop-Folk",
  "Eurodance",
  "Dream",
  "Southern Rock",
  "Comedy",
  "Cult",
  "Gangsta",
  "Top 40",
  "Christian Rap",
  "Pop/Funk",
  "Jungle",
  "Native American",
  "Cabaret",
  "New Wave",
  "Psychedelic",
  "Rave",
  "Showtunes",
  "Trailer",
  "Lo-Fi",
  "Tribal",
  "Acid Punk",
  "Acid Jazz",
  "Polka",
  "Retro",
  "Musical",
  "Rock & Roll",
  "Hard Rock",
  "Folk",
  "Folk Rock",
  "National Folk",
  "Swing",
  "Fast Fusion",
  "Bebop",
  "Latin",
  "Revival",
  "Celtic",
  "Bluegrass",
  "Avant-garde",
  "Gothic Rock",
  "Progressive Rock",
  "Psychedelic Rock",
  "Symphonic Rock",
  "Slow Rock",
  "Big Band",
  "Chorus",
  "Easy Listening",
  "Acoustic",
  "Humour",
  "Speech",
  "Chanson",
  "Opera",
  "Chamber Music",
  "Sonata",
  "Symphony",
  "Booty Bass",
  "Primus",
  "Porn Groove",
  "Satire",
  "Slow Jam",
  "Club",
  "Tango",
  "Samba",
  "Folklore",
  "Ballad",
  "Power Ballad",
  "Rhythmic Soul",
  "Freestyle",
  "Duet",
  "Punk Rock",
  "Drum Solo",
  "A Cappella",
  "Euro-House",
  "Dancehall",
  "Goa",
  "Drum & Bass",
  "Club-House",
  "Hardcore Techno",
  "Terror",
  "Indie",
  "Britpop",
  "Worldbeat",
  "Polsk Punk",
  "Beat",
  "Christian Gangsta Rap",
  "Heavy Metal",
  "Black Metal",
  "Crossover",
  "Contemporary Christian",
  "Christian Rock",
  "Merengue",
  "Salsa",
  "Thrash Metal",
  "Anime",
  "Jpop",
  "Synthpop",
  "Abstract",
  "Art Rock",
  "Baroque",
  "Bhangra",
  "Big Beat",
  "Breakbeat",
  "Chillout",
  "Downtempo",
  "Dub",
  "EBM",
  "Eclectic",
  "Electro",
  "Electroclash",
  "Emo",
  "Experimental",
  "Garage",
  "Global",
  "IDM",
  "Illbient",
  "Industro-Goth",
  "Jam Band",
  "Krautrock",
  "Leftfield",
  "Lounge",
  "Math Rock",
  "New Romantic",
  "Nu-Breakz",
  "Post-Punk",
  "Post-Rock",
  "Psytrance",
  "Shoegaze",
  "Space Rock",
  "Trop Rock",
  "World Music",
  "Neoclassical",
  "Audiobook",
  "Audio Theatre",
  "Neue Deutsche Welle",
  "Podcast",
  "Indie Rock",
  "G-Funk",
  "Dubstep",
  "Garage Rock",
  "Psybient",
};

// Counts the entries at compile time, so the loops and the range check below follow the table.
constexpr int genreCount = sizeof(genres) / sizeof(genres[0]);
// Catches a slip in the table, such as a lost comma, which would silently join two neighbouring
// strings and shift each later genre down by one. It checks only the count: swapping two entries
// compiles but changes what stored tags mean.
static_assert(genreCount == 192, "the genre table has 192 entries");

// Spellings found in older genre lists and the numbers they stand for.
// genreIndex() accepts them; genre() never produces them.
struct GenreAlias
{
  // Compared exactly, including case.
  const char *name;
  // A position in genres, so it has to be kept in step with that table.
  int index;
};

// "BritPop" needs an entry although the table has "Britpop", because the comparison is
// case-sensitive; both give 132.
const GenreAlias aliases[] = {
  { "Jazz+Funk", 29 },
  { "Folk/Rock", 81 },
  { "Bebob", 85 },
  { "Avantgarde", 90 },
  { "Dance Hall", 125 },
  { "Hardcore", 129 },
  { "BritPop", 132 },
  // An obsolete, offensive name that early lists gave to number 133; kept
  // only so that old tags still map to a number.
  { "Negerpunk", 133 },
};

// Lies outside the table, so passing it to genre() gives an empty string.
constexpr int noGenre = 255;

} // namespace

StringList genreList()
{
  // Appending in table order makes each list position equal the genre number.
  StringList list;
  for(const char *name : genres)
    list.append(String(name, String::Latin1));
  return list;
}

GenreMap genreMap()
{
  GenreMap map;
  // Counts by index rather than by element because the position is the value stored: "Blues" maps
  // to 0 and "Classic Rock" to 1.
  for(int i = 0; i < genreCount; ++i)
    map.insert(String(genres[i], String::Latin1), i);
  return map;
}

String genre(int index)
{
  // The unsigned casts let one comparison reject both ends: -1 becomes a very large number and
  // fails just as 192 does.
  if(static_cast<unsigned int>(index) >= static_cast<unsigned int>(genreCount))
    return String();
  return String(genres[index], String::Latin1);
}

int genreIndex(const String &name)
{
  // A linear search, with the main names tried before the aliases. "Folk Rock" is found here at
  // 81, while "Folk/Rock" passes through this loop and gets 81 from the next one.
  for(int i = 0; i < genreCount; ++i) {
    if(name == genres[i])
      return i;
  }
  for(const GenreAlias &alias : aliases) {
    if(name == alias.name)
      return alias.index;
  }
  // An empty or unlisted name ends here. The caller gets a number that still fits the tag's single
  // genre byte.
  return noGenre;
}

} // namespace ID3v1
} // namespace Orvalo
