#include "tools/formats.h"

#include "tools/formats/format.h"

#include "orvalo/core/file.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2tag.h"

#include <typeinfo>
#include <vector>

namespace Tool {

namespace {

// Filled by the static registrations of tools/formats/, before main().
std::vector<FormatEntry> &registry()
{
  static std::vector<FormatEntry> entries;
  return entries;
}

} // namespace

FormatRegistration::FormatRegistration(const FormatEntry &entry) { registry().push_back(entry); }

const FormatEntry *formatOf(const Orvalo::File *file)
{
  if(!file)
    return nullptr;
  const std::type_info &fileClass = typeid(*file);
  for(const FormatEntry &entry : registry()) {
    if(entry.fileClass == fileClass)
      return &entry;
  }
  return nullptr;
}

std::string id3v2Name(const Orvalo::ID3v2::Tag *tag)
{
  const unsigned int version = tag->header() ? tag->header()->majorVersion() : 0;
  return version ? "ID3v2." + std::to_string(version) : "ID3v2";
}

FormatInfo describeFormat(Orvalo::File *file, int jsonIndent, bool wantsLine)
{
  FormatInfo info;
  info.jsonIndent = jsonIndent;
  info.wantsLine = wantsLine;
  if(!file)
    return info;
  const FormatEntry *format = formatOf(file);
  if(!format) {
    info.name = "unknown";
    return info;
  }
  info.name = format->name;
  // Files carry up to three kinds of tag: one allocation for them all.
  info.tags.reserve(3);
  format->describe(file, info);
  return info;
}

// The record is an object, "audio" one of its members and the details one
// of that.
JsonWriter detailsWriter(FormatInfo &info)
{
  // Room for any format's details at once, instead of growing by halves.
  info.details.reserve(256);
  return JsonWriter(info.details, info.jsonIndent, 2);
}

Orvalo::PropertyMap storeProperties(Orvalo::FileRef &ref, const Orvalo::PropertyMap &properties)
{
  const FormatEntry *format = formatOf(ref.file());
  if(format && format->storeProperties && !ref.isNull())
    return format->storeProperties(ref.file(), properties);
  return ref.setProperties(properties);
}

} // namespace Tool
