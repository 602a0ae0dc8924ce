#ifndef ORVALO_DEBUG_P_H
#define ORVALO_DEBUG_P_H

// Messages at the places where a parser or a save gives up, sent to the
// installed DebugListener, so that a fuzz finding or a user's file can be
// explained from what the library saw.  They are compiled in only when the
// build sets ORVALO_DEBUG_MESSAGES (the CMake option of that name); otherwise
// ORVALO_DEBUG expands to nothing and its arguments are never evaluated.
//
//   ORVALO_DEBUG("ID3v2::Tag: frame ", Debug::id(id), " at ", offset, " runs past the tag");

#ifdef ORVALO_DEBUG_MESSAGES

#include <sstream>
#include <string>

#include "orvalo/core/bytevector.h"

namespace Orvalo {
namespace Debug {

// Sends \a text, one line, to the installed listener.
void emit(const std::string &text);

template <typename... Parts>
void message(const Parts &...parts)
{
  std::ostringstream s;
  (s << ... << parts);
  s << '\n';
  emit(s.str());
}

// An identifier or a magic read from a file, printable whatever its bytes.
inline std::string id(const ByteVector &v)
{
  std::string s;
  for(char c : v)
    s += (c >= 0x20 && c < 0x7f) ? c : '?';
  return s;
}

} // namespace Debug
} // namespace Orvalo

#define ORVALO_DEBUG(...) ::Orvalo::Debug::message("Orvalo: ", __VA_ARGS__)

#else

#define ORVALO_DEBUG(...)                                                                          \
  do {                                                                                             \
  } while(false)

#endif

#endif
