#ifndef ORVALO_TOOLS_CONSOLE_H
#define ORVALO_TOOLS_CONSOLE_H

#include <string>

namespace Tool {

// Standard output and error, safe to use from several threads.  While a
// progress line is shown on a terminal, other messages clear it first.
namespace Console {

// A line on standard output (the newline is added).
void out(const std::string &line);
// "orvalo: NAME: reason" on standard error.
void error(const std::string &name, const std::string &reason);
// "orvalo: message" on standard error.
void error(const std::string &message);
// Appends the line error(name, reason) prints to \a lines.
void appendError(std::string &lines, const std::string &name, const std::string &reason);
// Bytes for standard output, then whole lines for standard error, as one
// piece: for records printed together.
void write(const char *out, size_t outSize, const char *err, size_t errSize);

// Whether standard error is a terminal, so progress may be shown.
bool progressWanted();
// Replaces the progress line; finishProgress() ends it with a newline.
void progress(const std::string &text);
void finishProgress();

} // namespace Console

// Exit statuses: 1 when some file failed, 2 for bad usage.
enum Status {
  Success = 0,
  FileFailed = 1,
  BadUsage = 2
};

} // namespace Tool

#endif
