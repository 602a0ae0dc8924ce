/*
 * Helpers shared by the module format tests: they convert between strings and byte vectors, read
 * and patch little-endian numbers, and mask or extract text fields.
 */
#ifndef ORVALO_TESTS_MODTESTUTIL_H
#define ORVALO_TESTS_MODTESTUTIL_H

#include "orvalo/core/bytevector.h"

#include "support/testutil.h"

#include <string>
#include <utility>
#include <vector>

namespace ModTest {

inline Orvalo::ByteVector bytes(const std::string &s)
{
  return Orvalo::ByteVector(s.data(), static_cast<unsigned int>(s.size()));
}

inline std::string str(const Orvalo::ByteVector &v)
{
  // An empty vector may give a null pointer, which must not reach the std::string constructor.
  return std::string(v.data() ? v.data() : "", v.size());
}

inline std::string fixture(const std::string &name)
{
  return TestUtil::readFile(TestUtil::dataPath("mod/" + name));
}

// The bytes 20 13 give 0x1320. The cast to unsigned char stops bytes from 0x80 up from being
// sign-extended over the higher ones.
inline unsigned int le(const std::string &b, size_t at, int width)
{
  unsigned int v = 0;
  for(int i = 0; i < width; ++i)
    v |= static_cast<unsigned int>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

inline std::string putLE(std::string b, size_t at, unsigned int v, int width)
{
  for(int i = 0; i < width; ++i)
    b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  return b;
}

// Text fields as (offset, size).
using Fields = std::vector<std::pair<size_t, size_t>>;

// The bytes of \a b outside \a fields, which a save must not touch.
inline std::string outside(const std::string &b, const Fields &fields)
{
  // Masking keeps length and positions, so two results can be compared directly.
  std::string kept = b;
  for(const auto &f : fields) {
    for(size_t i = f.first; i < f.first + f.second && i < kept.size(); ++i)
      kept[i] = '\x01';
  }
  return kept;
}

// The text of a zero-padded field.
inline std::string field(const std::string &b, size_t at, size_t size)
{
  const std::string f = b.substr(at, size);
  // Without a zero, find() returns npos and the whole field is kept.
  return f.substr(0, f.find('\0'));
}

} // namespace ModTest

#endif
