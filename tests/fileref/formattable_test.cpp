// The format table is the one list of formats: its rows must not contradict
// each other, and the extensions it lists keep their published order.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "orvalo/core/string.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/fileref/formattable_p.h"

using namespace Orvalo;

TEST(FormatTable, listsTheKnownExtensionsInTheirOrder)
{
  const char *const expected[] = {
    "ogg", "flac", "oga", "opus",   "mp3", "mpc", "wv",  "spx", "tta",  "m4a", "m4r",
    "m4b", "m4p",  "3g2", "mp4",    "m4v", "wma", "asf", "aif", "aiff", "afc", "aifc",
    "wav", "ape",  "mod", "module", "nst", "wow", "s3m", "it",  "xm",   "mp2", "mp1",
  };
  // List equality depends on order, so an extension that is missing, extra or moved makes the
  // comparison fail.
  StringList list;
  for(const char *e : expected)
    list.append(String(e));
  EXPECT_EQ(list, FileRef::defaultFileExtensions());
}

TEST(FormatTable, rowsNameEachExtensionPlaceAndCTypeOnce)
{
  std::set<std::string> names, extensions;
  // Rows and their extensions draw their places from one numbering, so both go into the same set:
  // an extension may not claim the place of a row either.
  std::set<int> places, cTypes;
  for(const Formats::Format &format : Formats::rows()) {
    EXPECT_TRUE(names.insert(format.name).second) << format.name;
    EXPECT_TRUE(places.insert(format.listOrder).second) << format.name;
    if(format.cType != Formats::noCType) {
      EXPECT_TRUE(cTypes.insert(format.cType).second) << format.name;
    }
    // Both ways of building, or neither.
    EXPECT_EQ(format.open.path == nullptr, format.open.stream == nullptr) << format.name;
    EXPECT_TRUE(format.extensions[0].name) << format.name;
    for(const Formats::Extension &e : format.extensions) {
      // An entry without a name ends the used part of the array. The check above makes sure that
      // at least one name comes before it.
      if(!e.name)
        break;
      EXPECT_TRUE(extensions.insert(e.name).second) << e.name;
      // A negative place stands for no place at all, so several extensions may share it.
      if(e.listOrder >= 0) {
        EXPECT_TRUE(places.insert(e.listOrder).second) << e.name;
      }
      EXPECT_EQ(std::string(e.name).find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos)
          << e.name;
    }
  }
  // Orvalo_File_Type runs from 0 to 9.
  EXPECT_EQ((std::set<int>{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }), cTypes);
}

TEST(FormatTable, extensionLookupIgnoresCaseAndCreateOnlyEntries)
{
  // upper() turns "Mp2" into "MP2" while the table holds lower case names, so a match needs case
  // folding.
  for(const char *mpeg : { "MP3", "mp3", "Mp2", "MP1" })
    EXPECT_STREQ("MPEG", Formats::byExtension(String(mpeg).upper(), false)->name) << mpeg;
  // The whole extension has to match: "MP" is too short and "MP3X" too long for the entry "mp3".
  EXPECT_EQ(nullptr, Formats::byExtension(String("MP"), false));
  EXPECT_EQ(nullptr, Formats::byExtension(String("MP3X"), false));
  EXPECT_EQ(nullptr, Formats::byExtension(String(), true));
  EXPECT_STREQ("MPEG", Formats::byCType(0)->name);
  // 10 is one past the last type. Rows without a type carry noCType, yet asking for it must not
  // find them.
  EXPECT_EQ(nullptr, Formats::byCType(10));
  EXPECT_EQ(nullptr, Formats::byCType(Formats::noCType));
}
