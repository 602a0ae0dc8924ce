/*
 * Translates between picture type codes and their command-line names. One table serves all three
 * functions, and a name's index in it is its code, so parsing and printing agree only while the
 * order stays as it is.
 */
#include "tools/pictures.h"

#include <cctype>
#include <cstdlib>

namespace Tool {

namespace {

// Append only: a name inserted in the middle would shift the code of every later one.
const char *const typeNames[] = { "other",
                                  "file-icon",
                                  "other-file-icon",
                                  "front",
                                  "back",
                                  "leaflet",
                                  "media",
                                  "lead-artist",
                                  "artist",
                                  "conductor",
                                  "band",
                                  "composer",
                                  "lyricist",
                                  "recording-location",
                                  "during-recording",
                                  "during-performance",
                                  "screen-capture",
                                  "coloured-fish",
                                  "illustration",
                                  "band-logo",
                                  "publisher-logo" };
const int typeCount = sizeof typeNames / sizeof typeNames[0];

} // namespace

std::string pictureTypeName(int type)
{
  // The 21 names cover 0 to 20; code 21 comes back as "21", which parsePictureType accepts again.
  if(type >= 0 && type < typeCount)
    return typeNames[type];
  return std::to_string(type);
}

int parsePictureType(const std::string &text)
{
  std::string lower;
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for(char c : text)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for(int i = 0; i < typeCount; ++i) {
    if(lower == typeNames[i])
      return i;
  }
  // Three digits at most keep atoi from overflowing: "1000" stops here, "256" fails the last test,
  // and "007" gives 7.
  if(lower.empty() || lower.size() > 3)
    return -1;
  for(char c : lower) {
    if(!std::isdigit(static_cast<unsigned char>(c)))
      return -1;
  }
  const int n = std::atoi(lower.c_str());
  return n <= 255 ? n : -1;
}

std::string pictureTypeNames()
{
  std::string s;
  for(int i = 0; i < typeCount; ++i) {
    if(i)
      s += ", ";
    s += typeNames[i];
  }
  return s;
}

} // namespace Tool
