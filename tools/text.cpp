/*
 * Converts between the library's strings and UTF-8, and makes text and lengths fit for display.
 */
#include "tools/text.h"

#include <cstdio>

namespace Tool {

std::string utf8(const Orvalo::String &s) { return s.to8Bit(true); }

Orvalo::String fromUtf8(const std::string &s) { return Orvalo::String(s, Orvalo::String::UTF8); }

namespace {

void appendHex(std::string &out, unsigned int byte)
{
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02x", byte & 0xff);
  out += buf;
}

} // namespace

// Escapes control characters so that text from a tag or an argument cannot steer the terminal;
// other bytes, backslashes included, pass unchanged.
std::string printable(const std::string &text)
{
  std::string out;
  out.reserve(text.size());
  for(std::string::size_type i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if(c == '\n')
      out += "\\n";
    else if(c == '\r')
      out += "\\r";
    else if(c == '\t')
      out += "\\t";
    else if(c < 0x20 || c == 0x7f)
      appendHex(out, c);
    // C1 controls are U+0080..U+009F, encoded C2 80..C2 9F.
    else if(c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
      out += buf;
      ++i;
    }
    else
      out += static_cast<char>(c);
  }
  return out;
}

std::string formatLength(long long milliseconds)
{
  if(milliseconds < 0)
    milliseconds = 0;
  char buf[48];
  // Minutes are not split into hours: 3725042 gives 62:05.042, and a negative length gives
  // 0:00.000.
  std::snprintf(buf, sizeof buf, "%lld:%02lld.%03lld", milliseconds / 60000,
                milliseconds / 1000 % 60, milliseconds % 1000);
  return buf;
}

} // namespace Tool
