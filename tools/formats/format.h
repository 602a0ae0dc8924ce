#ifndef ORVALO_TOOLS_FORMATS_FORMAT_H
#define ORVALO_TOOLS_FORMATS_FORMAT_H

#include "tools/formats.h"

#include <string>
#include <typeinfo>

namespace Orvalo {
class File;
class PropertyMap;
namespace ID3v2 {
class Tag;
}
} // namespace Orvalo

namespace Tool {

// What the program knows of one file class beyond FileRef's generic view.
// Each format has one file under tools/formats/ that defines its entry and
// registers it (a static FormatRegistration); shared code finds the entry by
// the file's class and knows no format.  The functions are given files of
// exactly that class.
struct FormatEntry
{
  const std::type_info &fileClass;
  // As `show` names the format.
  const char *name;
  // Fills in the tags present and the details of the audio properties;
  // info.name is already set.
  void (*describe)(Orvalo::File *file, FormatInfo &info);
  // Stores a property map in the file, where the format needs more than
  // File::setProperties(); null: File::setProperties().
  Orvalo::PropertyMap (*storeProperties)(Orvalo::File *file,
                                         const Orvalo::PropertyMap &properties) = nullptr;
};

struct FormatRegistration
{
  explicit FormatRegistration(const FormatEntry &entry);
};

// The entry of the file's class, or null.
const FormatEntry *formatOf(const Orvalo::File *file);

// "ID3v2.3", "ID3v2.4" ...: the name `show` gives an ID3v2 tag.
std::string id3v2Name(const Orvalo::ID3v2::Tag *tag);

} // namespace Tool

#endif
