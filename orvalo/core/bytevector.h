#ifndef ORVALO_BYTEVECTOR_H
#define ORVALO_BYTEVECTOR_H

#include <cstddef>
#include <iosfwd>
#include <vector>

#include "orvalo/core/export.h"

namespace Orvalo {

//! The byte array of the library.  Copies and slices (mid()) share storage and
//! copy no bytes; the first change through a shared vector copies its own
//! window first (copy-on-write).  Sizes and indexes are 32-bit unsigned;
//! searches return -1 when nothing is found.  No operation throws on bad
//! input: out-of-range requests give neutral results (0, -1, empty, false).
class ORVALO_EXPORT ByteVector
{
public:
  typedef std::vector<char>::iterator Iterator;
  typedef std::vector<char>::const_iterator ConstIterator;
  typedef std::vector<char>::reverse_iterator ReverseIterator;
  typedef std::vector<char>::const_reverse_iterator ConstReverseIterator;

  ByteVector();
  explicit ByteVector(unsigned int size, char value = 0);
  ByteVector(const ByteVector &v);
  //! Shares v's storage as the window [offset, offset + length) of v, clamped
  //! to v like mid().
  ByteVector(const ByteVector &v, unsigned int offset, unsigned int length);
  ByteVector(char c);
  ByteVector(const char *data, unsigned int length);
  //! The bytes up to, not including, the first zero byte.
  ByteVector(const char *data);
  virtual ~ByteVector();

  //! length 0xFFFFFFFF: up to the first zero byte.
  static ByteVector fromCString(const char *s, unsigned int length = 0xffffffff);

  ByteVector &setData(const char *data, unsigned int length);
  ByteVector &setData(const char *data);

  ByteVector &operator=(const ByteVector &v);
  ByteVector &operator=(char c);
  ByteVector &operator=(const char *data);
  void swap(ByteVector &v);
  ByteVector &clear();

  unsigned int size() const;
  bool isEmpty() const;
  //! True only for ByteVector::null itself, not for copies or other empty vectors.
  bool isNull() const;

  //! A null pointer when the vector is empty.
  char *data();
  const char *data() const;

  //! The index is not checked; it must be below size().
  char &operator[](int index);
  const char &operator[](int index) const;
  //! 0 when index is out of range.
  char at(unsigned int index) const;

  Iterator begin();
  ConstIterator begin() const;
  ConstIterator cbegin() const;
  Iterator end();
  ConstIterator end() const;
  ConstIterator cend() const;
  ReverseIterator rbegin();
  ConstReverseIterator rbegin() const;
  ReverseIterator rend();
  ConstReverseIterator rend() const;

  //! A slice sharing this vector's storage, clamped to the vector.
  ByteVector mid(unsigned int index, unsigned int length = 0xffffffff) const;

  //! Candidates are offset, offset + byteAlign, ...: the alignment counts from
  //! offset.  byteAlign 0 (or negative) finds nothing.
  int find(const ByteVector &pattern, unsigned int offset = 0, int byteAlign = 1) const;
  int find(char c, unsigned int offset = 0, int byteAlign = 1) const;
  //! Searches backwards from offset (the last possible position when offset is
  //! 0 or too large), stepping by byteAlign.
  int rfind(const ByteVector &pattern, unsigned int offset = 0, int byteAlign = 1) const;
  //! Whether pattern[patternOffset, patternLength) lies at offset.
  bool containsAt(const ByteVector &pattern, unsigned int offset, unsigned int patternOffset = 0,
                  unsigned int patternLength = 0xffffffff) const;
  bool startsWith(const ByteVector &pattern) const;
  bool endsWith(const ByteVector &pattern) const;
  //! The position at which the vector ends with a proper prefix of pattern
  //! (longest first), or -1.  Finds patterns that straddle two read buffers.
  int endsWithPartialMatch(const ByteVector &pattern) const;

  ByteVector &replace(char oldByte, char newByte);
  ByteVector &replace(const ByteVector &pattern, const ByteVector &with);
  ByteVector &append(const ByteVector &v);
  ByteVector &append(char c);
  ByteVector &resize(unsigned int size, char fill = 0);

  //! Fixed-width readers: a short tail gives the value of the bytes that are
  //! there (0 when offset is past the end).
  unsigned int toUInt(bool msbFirst = true) const;
  unsigned int toUInt(unsigned int offset, bool msbFirst) const;
  //! 1 to 4 bytes; longer lengths read the first 4.
  unsigned int toUInt(unsigned int offset, unsigned int length, bool msbFirst) const;
  short toShort(bool msbFirst = true) const;
  short toShort(unsigned int offset, bool msbFirst) const;
  unsigned short toUShort(bool msbFirst = true) const;
  unsigned short toUShort(unsigned int offset, bool msbFirst) const;
  long long toLongLong(bool msbFirst = true) const;
  long long toLongLong(unsigned int offset, bool msbFirst) const;

  //! A lone integer argument would silently be taken as msbFirst; spell the
  //! byte order: toUInt(offset, true).
  unsigned int toUInt(int) const = delete;
  unsigned int toUInt(unsigned int) const = delete;
  short toShort(int) const = delete;
  short toShort(unsigned int) const = delete;
  unsigned short toUShort(int) const = delete;
  unsigned short toUShort(unsigned int) const = delete;
  long long toLongLong(int) const = delete;
  long long toLongLong(unsigned int) const = delete;

  //! IEEE 754 values; 0 when the bytes are not all there.
  float toFloat32LE(size_t offset) const;
  float toFloat32BE(size_t offset) const;
  double toFloat64LE(size_t offset) const;
  double toFloat64BE(size_t offset) const;
  //! 80-bit extended precision (AIFF sample rates); infinities and NaNs read as 0.
  long double toFloat80LE(size_t offset) const;
  long double toFloat80BE(size_t offset) const;

  static ByteVector fromUInt(unsigned int value, bool msbFirst = true);
  static ByteVector fromShort(short value, bool msbFirst = true);
  static ByteVector fromLongLong(long long value, bool msbFirst = true);
  static ByteVector fromFloat32LE(float value);
  static ByteVector fromFloat32BE(float value);
  static ByteVector fromFloat64LE(double value);
  static ByteVector fromFloat64BE(double value);

  //! CRC-32, polynomial 0x04C11DB7, not reflected, initial value 0, no final
  //! XOR: the checksum of Ogg pages.
  unsigned int checksum() const;

  //! Lower-case, high nibble first.
  ByteVector toHex() const;
  //! Standard alphabet with padding, no line breaks.
  ByteVector toBase64() const;
  //! Empty on any malformed input (bad character, length not a multiple of 4,
  //! padding before the last quartet).
  static ByteVector fromBase64(const ByteVector &input);

  bool operator==(const ByteVector &v) const;
  bool operator!=(const ByteVector &v) const;
  bool operator==(const char *s) const;
  bool operator!=(const char *s) const;
  //! Unsigned bytes compared over the shorter length; then the shorter is less.
  bool operator<(const ByteVector &v) const;
  bool operator>(const ByteVector &v) const;
  ByteVector operator+(const ByteVector &v) const;

  static ByteVector null;

private:
  void detach();
  //! Drops the share of the storage; the vector is empty afterwards.
  void release();
  //! Takes the bytes as the vector's own storage.
  void adopt(std::vector<char> &&bytes);
  //! The window's first byte; null when the vector is empty.
  const char *bytes() const;

  //! The bytes and the count of their sharers.  Each vector holds its window
  //! in place, so copies and slices allocate nothing, and an empty vector
  //! holds no storage at all (d is null).
  class ByteVectorPrivate;
  ByteVectorPrivate *d;
  unsigned int windowStart;
  unsigned int windowSize;
};

//! Writes the bytes unchanged.
ORVALO_EXPORT std::ostream &operator<<(std::ostream &s, const ByteVector &v);

} // namespace Orvalo

#endif
