#ifndef ORVALO_TESTS_ID3V2_FRAMETESTUTIL_H
#define ORVALO_TESTS_ID3V2_FRAMETESTUTIL_H

#include <initializer_list>
#include <string>

#include "orvalo/core/bytevector.h"
#include "orvalo/id3v2/id3v2synchdata.h"
#include "support/bytes.h"

namespace FrameTestUtil {

using TestUtil::bytes;

inline Orvalo::ByteVector text(const std::string &s) { return bytes(s); }

// Bytes that may hold zeros: text("a\0b", 3).
inline Orvalo::ByteVector text(const char *s, unsigned int length)
{
  return Orvalo::ByteVector(s, length);
}

// A whole frame: identifier, size in the layout of the version (3 bytes for
// 2.2, plain for 2.3, synch-safe for 2.4), the two flag bytes, the body.
inline Orvalo::ByteVector frame(const char *id, const Orvalo::ByteVector &body,
                                unsigned int version = 4, unsigned char status = 0,
                                unsigned char format = 0)
{
  Orvalo::ByteVector v(id);
  if(version < 3) {
    v.append(bytes(TestUtil::be24(body.size())));
    return v + body;
  }
  v.append(bytes(version == 3 ? TestUtil::be32(body.size()) : TestUtil::synchSafe(body.size())));
  v.append(static_cast<char>(status));
  v.append(static_cast<char>(format));
  return v + body;
}

inline std::string hex(const Orvalo::ByteVector &v)
{
  const Orvalo::ByteVector h = v.toHex();
  return std::string(h.data() ? h.data() : "", h.size());
}

} // namespace FrameTestUtil

#endif
