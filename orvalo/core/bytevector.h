#ifndef ORVALO_BYTEVECTOR_H
#define ORVALO_BYTEVECTOR_H

#include <cstddef>
#include <iosfwd>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "orvalo/core/export.h"
#include "orvalo/core/poolallocator.h"

namespace Orvalo {

//! The byte array of the library.  Copies and slices (mid()) share storage and
//! copy no bytes; the first change through a shared vector copies its own
//! window first (copy-on-write).  Sizes and indexes are 32-bit unsigned;
//! searches return -1 when nothing is found.  No operation throws on bad
//! input: out-of-range requests give neutral results (0, -1, empty, false).
class ORVALO_EXPORT ByteVector
{
  // The bytes come from the record pool, and a byte made without a value is
  // left as it is: a buffer that a read fills next is not zeroed first.
  template <class T>
  class ByteAllocator : public PoolAllocator<T>
  {
  public:
    template <class U>
    struct rebind
    {
      typedef ByteAllocator<U> other;
    };

    ByteAllocator() noexcept = default;
    template <class U>
    ByteAllocator(const ByteAllocator<U> &) noexcept
    {}

    template <class U>
    void construct(U *p) noexcept(std::is_nothrow_default_constructible<U>::value)
    {
      ::new(static_cast<void *>(p)) U;
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
      ::new(static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
  };
  typedef std::vector<char, ByteAllocator<char>> Bytes;

public:
  //! Iterators over the bytes of the window.
  typedef Bytes::iterator Iterator;
  //! Iterators over the bytes of the window, read only.
  typedef Bytes::const_iterator ConstIterator;
  //! Reverse iterators over the bytes of the window.
  typedef Bytes::reverse_iterator ReverseIterator;
  //! Reverse iterators over the bytes of the window, read only.
  typedef Bytes::const_reverse_iterator ConstReverseIterator;

  //! An empty vector; it holds no storage.
  ByteVector();
  //! \a size bytes of \a value.
  explicit ByteVector(unsigned int size, char value = 0);
  //! A copy sharing the storage of \a v; no bytes are copied.
  ByteVector(const ByteVector &v);
  //! Shares v's storage as the window [offset, offset + length) of v, clamped
  //! to v like mid().
  ByteVector(const ByteVector &v, unsigned int offset, unsigned int length);
  //! The one byte \a c.
  ByteVector(char c);
  //! A copy of the \a length bytes at \a data; a null \a data gives an empty vector.
  ByteVector(const char *data, unsigned int length);
  //! The bytes up to, not including, the first zero byte.
  ByteVector(const char *data);
  virtual ~ByteVector();

  //! length 0xFFFFFFFF: up to the first zero byte.
  static ByteVector fromCString(const char *s, unsigned int length = 0xffffffff);

  //! Replaces the contents with a copy of the \a length bytes at \a data.
  ByteVector &setData(const char *data, unsigned int length);
  //! Replaces the contents with the bytes at \a data up to the first zero byte.
  ByteVector &setData(const char *data);

  //! Shares the storage of \a v.
  ByteVector &operator=(const ByteVector &v);
  //! Makes the vector the one byte \a c.
  ByteVector &operator=(char c);
  //! Makes the vector the bytes at \a data up to the first zero byte.
  ByteVector &operator=(const char *data);
  //! Exchanges the contents of the two vectors; no bytes are copied.
  void swap(ByteVector &v);
  //! Makes the vector empty and returns it.
  ByteVector &clear();

  //! The number of bytes.
  unsigned int size() const { return windowSize; }
  //! True when there are no bytes.
  bool isEmpty() const { return windowSize == 0; }
  //! True only for ByteVector::null itself, not for copies or other empty vectors.
  bool isNull() const;

  //! A null pointer when the vector is empty.
  char *data();
  //! The bytes, read only; a null pointer when the vector is empty.
  const char *data() const { return windowSize > 0 ? window : nullptr; }

  //! The index is not checked; it must be below size().
  char &operator[](int index);
  //! The byte at \a index, read only; the index is not checked.
  const char &operator[](int index) const { return window[index]; }
  //! 0 when index is out of range.
  char at(unsigned int index) const { return index < windowSize ? window[index] : 0; }

  //! The first byte; a write through it detaches the vector first.
  Iterator begin();
  //! The first byte, read only.
  ConstIterator begin() const;
  //! The first byte, read only.
  ConstIterator cbegin() const;
  //! Behind the last byte.
  Iterator end();
  //! Behind the last byte, read only.
  ConstIterator end() const;
  //! Behind the last byte, read only.
  ConstIterator cend() const;
  //! The last byte, for walking backwards.
  ReverseIterator rbegin();
  //! The last byte, for walking backwards, read only.
  ConstReverseIterator rbegin() const;
  //! Before the first byte, for walking backwards.
  ReverseIterator rend();
  //! Before the first byte, for walking backwards, read only.
  ConstReverseIterator rend() const;

  //! A slice sharing this vector's storage, clamped to the vector.
  ByteVector mid(unsigned int index, unsigned int length = 0xffffffff) const
  {
    return ByteVector(*this, index, length);
  }

  //! Candidates are offset, offset + byteAlign, ...: the alignment counts from
  //! offset.  byteAlign 0 (or negative) finds nothing.
  int find(const ByteVector &pattern, unsigned int offset = 0, int byteAlign = 1) const;
  //! The first position of \a c at or after \a offset, stepping by \a byteAlign; -1 when absent.
  int find(char c, unsigned int offset = 0, int byteAlign = 1) const;
  //! Searches backwards from offset (the last possible position when offset is
  //! 0 or too large), stepping by byteAlign.
  int rfind(const ByteVector &pattern, unsigned int offset = 0, int byteAlign = 1) const;
  //! Whether pattern[patternOffset, patternLength) lies at offset.
  bool containsAt(const ByteVector &pattern, unsigned int offset, unsigned int patternOffset = 0,
                  unsigned int patternLength = 0xffffffff) const;
  //! True when the vector begins with \a pattern.
  bool startsWith(const ByteVector &pattern) const;
  //! True when the vector ends with \a pattern.
  bool endsWith(const ByteVector &pattern) const;
  //! The position at which the vector ends with a proper prefix of pattern
  //! (longest first), or -1.  Finds patterns that straddle two read buffers.
  int endsWithPartialMatch(const ByteVector &pattern) const;

  //! Replaces every \a oldByte by \a newByte; returns the vector.
  ByteVector &replace(char oldByte, char newByte);
  //! Replaces every occurrence of \a pattern (not overlapping, left to right) by \a with; an empty
  //! pattern changes nothing.
  ByteVector &replace(const ByteVector &pattern, const ByteVector &with);
  //! Appends the bytes of \a v; returns the vector.
  ByteVector &append(const ByteVector &v);
  //! Appends the byte \a c; returns the vector.
  ByteVector &append(char c);
  //! Makes the vector \a size bytes long, filling new bytes with \a fill; returns the vector.
  ByteVector &resize(unsigned int size, char fill = 0);

  //! Fixed-width readers: a short tail gives the value of the bytes that are
  //! there (0 when offset is past the end).
  unsigned int toUInt(bool msbFirst = true) const;
  //! The 4 bytes at \a offset as an unsigned number.
  unsigned int toUInt(unsigned int offset, bool msbFirst) const;
  //! 1 to 4 bytes; longer lengths read the first 4.
  unsigned int toUInt(unsigned int offset, unsigned int length, bool msbFirst) const;
  //! The first 2 bytes as a signed number.
  short toShort(bool msbFirst = true) const;
  //! The 2 bytes at \a offset as a signed number.
  short toShort(unsigned int offset, bool msbFirst) const;
  //! The first 2 bytes as an unsigned number.
  unsigned short toUShort(bool msbFirst = true) const;
  //! The 2 bytes at \a offset as an unsigned number.
  unsigned short toUShort(unsigned int offset, bool msbFirst) const;
  //! The first 8 bytes as a signed number.
  long long toLongLong(bool msbFirst = true) const;
  //! The 8 bytes at \a offset as a signed number.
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
  //! A big-endian IEEE 754 single at \a offset; 0 when the bytes are not all there.
  float toFloat32BE(size_t offset) const;
  //! A little-endian IEEE 754 double at \a offset; 0 when the bytes are not all there.
  double toFloat64LE(size_t offset) const;
  //! A big-endian IEEE 754 double at \a offset; 0 when the bytes are not all there.
  double toFloat64BE(size_t offset) const;
  //! 80-bit extended precision (AIFF sample rates); infinities and NaNs read as 0.
  long double toFloat80LE(size_t offset) const;
  //! A big-endian 80-bit extended value at \a offset; 0 when the bytes are not all there.
  long double toFloat80BE(size_t offset) const;

  //! \a value as 4 bytes in the given byte order.
  static ByteVector fromUInt(unsigned int value, bool msbFirst = true);
  //! \a value as 2 bytes in the given byte order.
  static ByteVector fromShort(short value, bool msbFirst = true);
  //! \a value as 8 bytes in the given byte order.
  static ByteVector fromLongLong(long long value, bool msbFirst = true);
  //! \a value as a little-endian IEEE 754 single.
  static ByteVector fromFloat32LE(float value);
  //! \a value as a big-endian IEEE 754 single.
  static ByteVector fromFloat32BE(float value);
  //! \a value as a little-endian IEEE 754 double.
  static ByteVector fromFloat64LE(double value);
  //! \a value as a big-endian IEEE 754 double.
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

  //! True when both hold the same bytes.
  bool operator==(const ByteVector &v) const;
  //! True when the bytes differ.
  bool operator!=(const ByteVector &v) const;
  //! True when the bytes are those of \a s up to its terminator.
  bool operator==(const char *s) const;
  //! True when the bytes are not those of \a s.
  bool operator!=(const char *s) const;
  //! Unsigned bytes compared over the shorter length; then the shorter is less.
  bool operator<(const ByteVector &v) const;
  //! The reverse of operator<.
  bool operator>(const ByteVector &v) const;
  //! The bytes of this vector followed by those of \a v.
  ByteVector operator+(const ByteVector &v) const;

  //! The shared empty vector; isNull() is true only for it.
  static ByteVector null;

private:
  friend ByteVector unfilledByteVector(unsigned int size);

  void detach();
  //! Drops the share of the storage; the vector is empty afterwards.
  void release();
  //! Takes the bytes as the vector's own storage.
  void adopt(Bytes &&bytes);
  //! Makes the vector size bytes long; the bytes it gains are not set.
  void setSize(unsigned int size);
  //! The window's first byte; null when the vector is empty.
  const char *bytes() const { return window; }

  //! The bytes and the count of their sharers.  Each vector holds its window
  //! in place, so copies and slices allocate nothing, and an empty vector
  //! holds no storage at all (d is null).
  class ByteVectorPrivate;
  ByteVectorPrivate *d;
  //! The window's first byte in d's storage, null without storage: kept
  //! here so that the readers above need not go through d.
  char *window;
  unsigned int windowStart;
  unsigned int windowSize;
};

//! Writes the bytes unchanged.
ORVALO_EXPORT std::ostream &operator<<(std::ostream &s, const ByteVector &v);

} // namespace Orvalo

#endif
