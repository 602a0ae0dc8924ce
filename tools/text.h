#ifndef ORVALO_TOOLS_TEXT_H
#define ORVALO_TOOLS_TEXT_H

#include "orvalo/core/string.h"

#include <string>

namespace Tool {

// UTF-8 through the library's own encoder, so JSON and text output show a
// string exactly as the library decoded it.
std::string utf8(const Orvalo::String &s);

// A library string from UTF-8 given on the command line; empty when the
// bytes are not UTF-8.
Orvalo::String fromUtf8(const std::string &s);

// Text for a terminal: control characters (C0, DEL and C1) become escapes
// such as \n or \x1b, so tag text cannot drive the terminal.
std::string printable(const std::string &utf8Text);

// Milliseconds as m:ss.mmm (minutes are not capped at 59).
std::string formatLength(long long milliseconds);

} // namespace Tool

#endif
