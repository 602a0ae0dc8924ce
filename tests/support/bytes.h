#ifndef ORVALO_TESTS_BYTES_H
#define ORVALO_TESTS_BYTES_H

#include <cstddef>
#include <initializer_list>
#include <string>

#include "orvalo/core/bytevector.h"

// Byte builders for tests: numbers as the formats store them, written and
// read without the library, so that a test does not check the library
// against itself.
namespace TestUtil {

// Bytes given by their values, for binary fields.
inline Orvalo::ByteVector bytes(std::initializer_list<unsigned char> values)
{
  Orvalo::ByteVector v;
  for(unsigned char c : values)
    v.append(static_cast<char>(c));
  return v;
}

// The bytes of a string, for files assembled as strings.
inline Orvalo::ByteVector bytes(const std::string &s)
{
  return Orvalo::ByteVector(s.data(), static_cast<unsigned int>(s.size()));
}

inline std::string str(const Orvalo::ByteVector &v)
{
  return std::string(v.data() ? v.data() : "", v.size());
}

// The low \a width bytes of \a v, most significant first.
inline std::string be(unsigned long long v, int width)
{
  std::string s(static_cast<size_t>(width), '\0');
  for(int i = 0; i < width; ++i)
    s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * (width - 1 - i)));
  return s;
}

// The low \a width bytes of \a v, least significant first.
inline std::string le(unsigned long long v, int width)
{
  std::string s(static_cast<size_t>(width), '\0');
  for(int i = 0; i < width; ++i)
    s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  return s;
}

inline std::string be16(unsigned int v) { return be(v, 2); }
inline std::string be24(unsigned int v) { return be(v, 3); }
inline std::string be32(unsigned int v) { return be(v, 4); }
inline std::string le16(unsigned int v) { return le(v, 2); }
inline std::string le32(unsigned int v) { return le(v, 4); }

// An ID3v2 synch-safe integer: the low 28 bits of \a v, seven to a byte.
inline std::string synchSafe(unsigned long long v)
{
  std::string s(4, '\0');
  for(int i = 0; i < 4; ++i)
    s[static_cast<size_t>(i)] = static_cast<char>((v >> (21 - 7 * i)) & 0x7f);
  return s;
}

// The \a width bytes at \a at of \a s, most significant first.
inline unsigned int readBE(const std::string &s, size_t at, int width)
{
  unsigned int v = 0;
  for(int i = 0; i < width; ++i)
    v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
  return v;
}

inline unsigned int readLE32(const std::string &s, size_t at)
{
  unsigned int v = 0;
  for(int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
  return v;
}

inline unsigned int readSynchSafe(const std::string &s, size_t at)
{
  unsigned int v = 0;
  for(size_t i = 0; i < 4; ++i)
    v = (v << 7) | (static_cast<unsigned char>(s[at + i]) & 0x7f);
  return v;
}

} // namespace TestUtil

#endif
