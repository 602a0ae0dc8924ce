#ifndef ORVALO_TOOLS_FILEINFO_H
#define ORVALO_TOOLS_FILEINFO_H

#include "orvalo/core/filestream.h"
#include "orvalo/fileref/fileref.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace Tool {

using Json = nlohmann::ordered_json;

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

// Everything `show` prints about one file: the JSON object, and the one
// line of format details for the text form.
struct Report
{
  Json json;
  std::string detailsLine;
  // Set when the file opened but holds no audio the format could find: it
  // is shown, and reported as corrupt.
  std::string problem;
};

Report describe(const std::string &path, OpenedFile &file);

// The text form of a report: a header line with the path, then indented
// "name: value" lines.
std::string renderText(const Report &report);

// JSON as UTF-8 on one line (indent < 0) or indented.  Invalid UTF-8 (a
// path from the file system) becomes U+FFFD instead of an exception.
std::string dumpJson(const Json &json, int indent = -1);

// The reason a path cannot be opened, from the file system: missing,
// a directory, unreadable.  Empty when nothing is wrong at that level.
std::string fileSystemError(const std::string &path);

// Saves the way the commands save: safely unless inPlace (see the README).
// On failure, the message to print: why the save was refused or failed.
bool saveFile(OpenedFile &file, bool inPlace, std::string &message);

} // namespace Tool

#endif
