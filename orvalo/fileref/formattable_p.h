#ifndef ORVALO_FORMATTABLE_P_H
#define ORVALO_FORMATTABLE_P_H

#include "orvalo/core/audioproperties.h"

namespace Orvalo {

class File;
class IOStream;
class String;
class StringList;

// The format table: one row per format, read by every door that chooses or
// names a format (FileRef's extension and content stages and create(),
// defaultFileExtensions(), the C binding's orvalo_file_new_type).  A new
// format fills in its row in formattable.cpp and touches nothing else here.
//
// The table is compiled into both libraries (the C binding has its own copy),
// so a row may name only public, exported functions of the format's classes.
namespace Formats {

typedef AudioProperties::ReadStyle ReadStyle;

// How a format's class is built: on a path (the class opens its own stream)
// or on a borrowed stream.  Null members: the class is not built yet.
struct Opener
{
  File *(*path)(const char *fileName, bool readProperties, ReadStyle style) = nullptr;
  File *(*stream)(IOStream *stream, bool readProperties, ReadStyle style) = nullptr;

  bool isSet() const { return path && stream; }
};

enum Use {
  Everywhere,
  // An extension shared by two formats: create() tries both (the extension's
  // own opener), the FileRef constructors leave the file to the probes.
  CreateOnly
};

struct Extension
{
  // Lower case; a null name ends the row's list.
  const char *name = nullptr;
  Use use = Everywhere;
  // What create() builds for this extension; unset: the format's own class.
  Opener open = {};
  // Its own place in defaultFileExtensions(), for an extension added behind
  // the list as first published; -1: with the format's other extensions.
  int listOrder = -1;
};

const int maxExtensions = 8;
// The format has no value in the C binding's Orvalo_File_Type.
const int noCType = -1;

struct Format
{
  // Also what the program and debug messages call it.
  const char *name;
  // In the order defaultFileExtensions() gives them.
  Extension extensions[maxExtensions];
  // The place of this format's extensions in defaultFileExtensions().
  int listOrder;
  // Its Orvalo_File_Type value, or noCType.
  int cType;
  // Its content probe; null: never chosen by content.
  bool (*isSupported)(IOStream *stream);
  Opener open;
};

// The rows in the order of the content probes.
struct Rows
{
  const Format *first;
  const Format *last;
  const Format *begin() const { return first; }
  const Format *end() const { return last; }
};
Rows rows();

// The built format and extension entry that an upper-case \a extension
// selects; with \a forCreate the create()-only entries count too.  Null
// when none does.
const Format *byExtension(const String &extension, bool forCreate,
                          const Extension **entry = nullptr);

// The built format with Orvalo_File_Type value \a cType, or null.
const Format *byCType(int cType);

// Every row's extensions, ordered by listOrder.
StringList listedExtensions();

} // namespace Formats
} // namespace Orvalo

#endif
