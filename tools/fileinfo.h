#ifndef ORVALO_TOOLS_FILEINFO_H
#define ORVALO_TOOLS_FILEINFO_H

#include "tools/formats.h"

#include "orvalo/core/filestream.h"
#include "orvalo/core/picture.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/fileref/fileref.h"

#include <memory>
#include <string>

namespace Tool {

// A file opened through FileRef, or the reason why it could not be.  For
// reading, the stream is opened read-only so that inspecting never needs
// write access.  Only regular files are opened: a FIFO or a device could
// block or never end.  \a knownRegular skips that check for paths a
// directory walk has already looked at.
class OpenedFile
{
public:
  OpenedFile(const std::string &path, bool forWriting, bool knownRegular = false);
  ~OpenedFile();
  OpenedFile(const OpenedFile &) = delete;
  OpenedFile &operator=(const OpenedFile &) = delete;

  bool isOpen() const { return m_error.empty(); }
  const std::string &error() const { return m_error; }
  // Whether the failure is that the file is of no supported format (as
  // opposed to missing, unreadable or corrupt).
  bool isUnsupported() const { return m_unsupported; }
  Orvalo::FileRef &ref() { return m_ref; }
  Orvalo::File *file() const { return m_ref.file(); }

private:
  // Declared before the reference, so the file goes before its stream.
  std::unique_ptr<Orvalo::FileStream> m_stream;
  Orvalo::FileRef m_ref;
  std::string m_error;
  bool m_unsupported = false;
};

// Everything `show` prints about one file, as the library gave it.
struct Report
{
  std::string path;
  FormatInfo format;
  bool valid = false;
  // Whether there are audio properties, and those the program shows.
  bool hasAudio = false;
  int lengthMs = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  Orvalo::PropertyMap properties;
  Orvalo::PictureList pictures;
  // Set when the file opened but holds no audio the format could find: it
  // is shown, and reported as corrupt.
  std::string problem;
};

// The report of an opened file.  jsonIndent: the indentation of the JSON it
// will be written as (see writeJson()); forText: whether it will be shown as
// text too (renderText()), which needs the details' summary line.
Report describe(const std::string &path, OpenedFile &file, int jsonIndent = -1,
                bool forText = true);
// The same from the property map and pictures already taken from the file.
Report describe(const std::string &path, OpenedFile &file, Orvalo::PropertyMap properties,
                Orvalo::PictureList pictures, int jsonIndent = -1, bool forText = true);

// Appends the JSON object of a report, on one line (indent < 0) or indented
// as describe() was told; no newline.  Text that is not UTF-8 (a path from
// the file system) shows as U+FFFD.
void writeJson(const Report &report, std::string &out, int indent = -1);

// Appends {"path": ..., "error": ...}, the record of a file that did not open.
void writeErrorJson(const std::string &path, const std::string &error, std::string &out);

// The text form of a report: a header line with the path, then indented
// "name: value" lines.
std::string renderText(const Report &report);

// The reason a path cannot be opened, from the file system: missing,
// a directory, unreadable.  Empty when nothing is wrong at that level.
std::string fileSystemError(const std::string &path);

// Saves the way the commands save: safely unless inPlace (see the README).
// On failure, the message to print: why the save was refused or failed.
bool saveFile(OpenedFile &file, bool inPlace, std::string &message);

} // namespace Tool

#endif
