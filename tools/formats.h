#ifndef ORVALO_TOOLS_FORMATS_H
#define ORVALO_TOOLS_FORMATS_H

#include "tools/json.h"

#include <string>
#include <vector>

#include "orvalo/core/propertymap.h"
#include "orvalo/fileref/fileref.h"

namespace Orvalo {
class File;
}

namespace Tool {

// What the program knows of a file class beyond the generic view of FileRef:
// its name, the details of its audio properties and which tags the file
// holds.  Formats without an entry still work through
// the generic view; their name is taken from the class.
struct FormatInfo
{
  std::string name;
  // Key under "audio" for the details (e.g. "mpeg"), and the details as
  // JSON, written by detailsWriter() (empty: null).
  std::string detailsKey;
  std::string details;
  // The indentation of the JSON the details go into (-1: one line).
  int jsonIndent = -1;
  // A one-line summary of the details for text output, made only when
  // wanted: JSON output has no use for it.
  bool wantsLine = true;
  std::string detailsLine;
  // Tag kinds present in the file, e.g. "ID3v2.4", "ID3v1".
  std::vector<std::string> tags;
};

FormatInfo describeFormat(Orvalo::File *file, int jsonIndent = -1, bool wantsLine = true);

// A writer of info.details, at the depth the details have in a record.
JsonWriter detailsWriter(FormatInfo &info);

// Stores \a properties in the file and returns what it did not store.  An
// MPEG file's own operation leaves its APE tag alone, whose old values would
// then show through once the ID3v2 tag is empty; here every tag the file
// holds gets the map.
Orvalo::PropertyMap storeProperties(Orvalo::FileRef &ref, const Orvalo::PropertyMap &properties);

} // namespace Tool

#endif
