/*
 * Implements a byte array whose copies share one reference-counted record, each copy seeing it
 * through its own window of start and size. Copies and sub-ranges only take a share; the mutating
 * methods first call detach(), which gives the vector private storage when others hold the record.
 * New contents enter through adopt() and leave through release(), and an empty vector holds no
 * record at all. On top of this sit searching, replacing, integer and floating-point conversion in
 * either byte order, a CRC, hex and Base64, and comparison. Conversions of fields that run past
 * the end yield 0 or a value built from the bytes present, not an error.
 */
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevector_p.h"
#include "orvalo/core/recordpool_p.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>

namespace Orvalo {

namespace {

// A compiler that does not define the byte-order macros is taken to be little-endian.
constexpr bool hostIsBigEndian()
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return true;
#else
  return false;
#endif
}

// The three overloads let the templates below pick the right width from the type of their value
// alone.
inline uint16_t byteSwap(uint16_t x) { return __builtin_bswap16(x); }
inline uint32_t byteSwap(uint32_t x) { return __builtin_bswap32(x); }
inline uint64_t byteSwap(uint64_t x) { return __builtin_bswap64(x); }

// One load of sizeof(T) bytes, swapped when the order differs from the host's.
template <class T>
inline T loadInteger(const char *p, bool msbFirst)
{
  T value;
  // memcpy, because p may point at any offset in a file's bytes and a direct load through a cast
  // pointer would need alignment.
  std::memcpy(&value, p, sizeof(T));
  // On a little-endian host the bytes 00 00 01 00 load as 0x00010000; with msbFirst the swap gives
  // 0x00000100, which is 256.
  if(msbFirst != hostIsBigEndian())
    value = byteSwap(value);
  return value;
}

// The inverse of loadInteger(). T alone decides how many bytes come out, so callers name it
// explicitly.
template <class T>
inline ByteVector storeInteger(T value, bool msbFirst)
{
  if(msbFirst != hostIsBigEndian())
    value = byteSwap(value);
  return ByteVector(reinterpret_cast<const char *>(&value), sizeof(T));
}

// entries[k][i]: the CRC of byte i followed by k zero bytes, so that four
// bytes go through the register with four look-ups (Ogg pages are read and
// renumbered by the megabyte).
struct CrcTable
{
  uint32_t entries[4][256];
  constexpr CrcTable() : entries()
  {
    for(uint32_t i = 0; i < 256; ++i) {
      // The CRC takes the most significant bit first, so the byte enters at the top of the
      // register and the eight steps shift it out to the left.
      uint32_t crc = i << 24;
      for(int bit = 0; bit < 8; ++bit)
        crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
      entries[0][i] = crc;
    }
    // Each further table pushes one more zero byte through the register: the top byte shifts out
    // and its entry from table 0 is folded back in. Table k therefore needs table k - 1 finished.
    for(int k = 1; k < 4; ++k) {
      for(uint32_t i = 0; i < 256; ++i)
        entries[k][i] = (entries[k - 1][i] << 8) ^ entries[0][entries[k - 1][i] >> 24];
    }
  }
};

// Built at compile time, so checksums work even during the initialisation of other static objects.
constexpr CrcTable crcTable;

const char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 6-bit value of a Base64 character, or -1.
inline int base64Value(unsigned char c)
{
  if(c >= 'A' && c <= 'Z')
    return c - 'A';
  if(c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if(c >= '0' && c <= '9')
    return c - '0' + 52;
  if(c == '+')
    return 62;
  if(c == '/')
    return 63;
  return -1;
}

} // namespace

// The shared record. It starts with a count of 1 for the vector that creates it; every vector
// pointing here owns one share, and the one whose unshare() returns true must delete it.
class ByteVector::ByteVectorPrivate : public PooledRecord
{
public:
  explicit ByteVectorPrivate(Bytes &&bytes) : data(std::move(bytes)) {}
  std::atomic<int> count{ 1 };
  Bytes data;

  // Drops one share; true when it was the last.  A sole sharer skips the
  // atomic decrement: no one can take a share of a record that only it holds.
  bool unshare()
  {
    // The acquire load makes the writes of sharers that have already let go visible before the
    // last one deletes the storage.
    return count.load(std::memory_order_acquire) == 1 ||
           count.fetch_sub(1, std::memory_order_acq_rel) == 1;
  }

  // The bytes are made unset (the allocator leaves them so) and then filled
  // in one call, not byte by byte through the allocator.
  static Bytes filled(size_t size, char value)
  {
    Bytes bytes(size);
    std::memset(bytes.data(), value, size);
    return bytes;
  }
  static Bytes copied(const char *data, size_t size)
  {
    Bytes bytes(size);
    std::memcpy(bytes.data(), data, size);
    return bytes;
  }
};

// isNull() compares addresses with this object, so a copy of it is empty but not null.
ByteVector ByteVector::null;

////////////////////////////////////////////////////////////////////////////////
// Construction
////////////////////////////////////////////////////////////////////////////////

ByteVector::ByteVector() : d(nullptr), window(nullptr), windowStart(0), windowSize(0) {}

// Size 0 creates no record. The rest of the class relies on d being null exactly when the window
// is empty.
ByteVector::ByteVector(unsigned int size, char value) : ByteVector()
{
  if(size > 0)
    adopt(ByteVectorPrivate::filled(size, value));
}

// Costs one counter increment whatever the size; the bytes are copied only when one of the sharers
// is about to change them.
ByteVector::ByteVector(const ByteVector &v) :
  d(v.d), window(v.window), windowStart(v.windowStart), windowSize(v.windowSize)
{
  if(d)
    d->count.fetch_add(1, std::memory_order_acq_rel);
}

// Clamped like mid(): a window outside v would let every reader run off the
// storage.
ByteVector::ByteVector(const ByteVector &v, unsigned int from, unsigned int count) : ByteVector()
{
  // With v of 10 bytes, from 8 and count 5 give start 8 and size 2; from 12 gives start 10 and
  // size 0, and the result then takes no share. Clamping start first keeps the subtraction below
  // from wrapping.
  const unsigned int start = std::min(from, v.windowSize);
  const unsigned int size = std::min(count, v.windowSize - start);
  if(size > 0) {
    d = v.d;
    d->count.fetch_add(1, std::memory_order_acq_rel);
    window = v.window + start;
    // Offsets add up, so a range of a range still refers straight to the one record and no chain
    // of vectors builds up.
    windowStart = v.windowStart + start;
    windowSize = size;
  }
}

ByteVector::ByteVector(char c) : ByteVector(1, c) {}

ByteVector::ByteVector(const char *data, unsigned int size) : ByteVector()
{
  // A null pointer gives an empty vector whatever size says.
  if(data && size > 0)
    adopt(ByteVectorPrivate::copied(data, size));
}

// The length ends at the first zero byte; data that may contain zeros needs the constructor with a
// size.
ByteVector::ByteVector(const char *data) :
  ByteVector(data, data ? static_cast<unsigned int>(std::strlen(data)) : 0)
{}

ByteVector::~ByteVector()
{
  if(d && d->unshare())
    delete d;
}

// Gives up the share and returns to the empty state. All four fields are reset together, since the
// access methods trust them to agree.
void ByteVector::release()
{
  if(d && d->unshare())
    delete d;
  d = nullptr;
  window = nullptr;
  windowStart = 0;
  windowSize = 0;
}

// Makes bytes the whole content, with the window covering all of it. The old share goes first, so
// anything still needed from it must have been copied by the caller.
void ByteVector::adopt(Bytes &&bytes)
{
  release();
  if(bytes.empty())
    return;
  windowSize = static_cast<unsigned int>(bytes.size());
  d = new ByteVectorPrivate(std::move(bytes));
  window = d->data.data();
}

// The bytes of the result are indeterminate: the caller has to write each one before it is read.
ByteVector unfilledByteVector(unsigned int size)
{
  ByteVector v;
  if(size > 0)
    v.adopt(ByteVector::Bytes(size));
  return v;
}

ByteVector ByteVector::fromCString(const char *s, unsigned int length)
{
  // The largest unsigned value stands for "up to the terminator"; any other length is taken as
  // given, zeros included.
  if(length == 0xffffffff)
    return ByteVector(s);
  return ByteVector(s, length);
}

ByteVector &ByteVector::setData(const char *data, unsigned int length)
{
  // The new vector is complete before the old content goes, so data may point into this vector's
  // own storage. The old share is dropped with the temporary.
  ByteVector(data, length).swap(*this);
  return *this;
}

ByteVector &ByteVector::setData(const char *data)
{
  ByteVector(data).swap(*this);
  return *this;
}

ByteVector &ByteVector::operator=(const ByteVector &v)
{
  // Copy, then swap: the assignment also holds when v shares this vector's record. The test only
  // spares self-assignment the work.
  if(this != &v)
    ByteVector(v).swap(*this);
  return *this;
}

ByteVector &ByteVector::operator=(char c)
{
  ByteVector(c).swap(*this);
  return *this;
}

ByteVector &ByteVector::operator=(const char *data)
{
  ByteVector(data).swap(*this);
  return *this;
}

// Exchanges the shares along with the windows, so no count changes and pointers into either record
// stay valid.
void ByteVector::swap(ByteVector &v)
{
  std::swap(d, v.d);
  std::swap(window, v.window);
  std::swap(windowStart, v.windowStart);
  std::swap(windowSize, v.windowSize);
}

ByteVector &ByteVector::clear()
{
  release();
  return *this;
}

////////////////////////////////////////////////////////////////////////////////
// Access
////////////////////////////////////////////////////////////////////////////////

bool ByteVector::isNull() const { return this == &null; }

char *ByteVector::data()
{
  // Even a caller that only reads pays for a private copy here if the storage is shared. A pointer
  // kept from this call must not be written through after the vector is copied, as the copy would
  // see the change.
  detach();
  return windowSize > 0 ? window : nullptr;
}

// The index has to lie inside the window. As with data(), detaching comes first because the
// reference allows writing.
char &ByteVector::operator[](int index)
{
  detach();
  return window[index];
}

// An empty vector's iterators are null, like those of an empty std::vector.
ByteVector::Iterator ByteVector::begin()
{
  detach();
  // Iterators belong to the record's whole array, so windowStart has to be added. It is read after
  // detach(), which may have reset it to 0.
  return d ? d->data.begin() + windowStart : Iterator();
}

ByteVector::ConstIterator ByteVector::begin() const
{
  return d ? d->data.cbegin() + windowStart : ConstIterator();
}

ByteVector::ConstIterator ByteVector::cbegin() const { return begin(); }

ByteVector::Iterator ByteVector::end()
{
  // After begin() has detached, the count is 1 and this does nothing, so both iterators refer to
  // the same storage.
  detach();
  return d ? d->data.begin() + windowStart + windowSize : Iterator();
}

ByteVector::ConstIterator ByteVector::end() const
{
  return d ? d->data.cbegin() + windowStart + windowSize : ConstIterator();
}

ByteVector::ConstIterator ByteVector::cend() const { return end(); }

ByteVector::ReverseIterator ByteVector::rbegin() { return ReverseIterator(end()); }

ByteVector::ConstReverseIterator ByteVector::rbegin() const { return ConstReverseIterator(end()); }

ByteVector::ReverseIterator ByteVector::rend() { return ReverseIterator(begin()); }

ByteVector::ConstReverseIterator ByteVector::rend() const { return ConstReverseIterator(begin()); }

////////////////////////////////////////////////////////////////////////////////
// Search
////////////////////////////////////////////////////////////////////////////////

int ByteVector::find(const ByteVector &pattern, unsigned int offset, int byteAlign) const
{
  const unsigned int patternSize = pattern.size();
  if(patternSize == 0)
    return -1;
  // The sum is made in 64 bits because an offset near the top of the unsigned range would wrap and
  // pass. Passing the test also means that the subtraction for last cannot go below zero.
  if(static_cast<unsigned long long>(offset) + patternSize > windowSize)
    return -1;
  if(patternSize == 1)
    return find(pattern.bytes()[0], offset, byteAlign);
  // A step of 0 would never end and a negative one would leave the window.
  if(byteAlign <= 0)
    return -1;

  const char *data = bytes();
  const char *p = pattern.bytes();
  // The last position where the whole pattern still fits: 6 for a pattern of 4 bytes in a window
  // of 10.
  const unsigned int last = windowSize - patternSize;
  if(byteAlign == 1) {
    // memchr skips to each candidate first byte: headers are looked for in
    // whole frames and blocks.
    const char *at = data + offset;
    // One past the last possible start, so a candidate found by memchr has room for the whole
    // comparison.
    const char *const stop = data + last + 1;
    while(at < stop) {
      at = static_cast<const char *>(std::memchr(at, p[0], static_cast<size_t>(stop - at)));
      if(!at)
        return -1;
      if(std::memcmp(at + 1, p + 1, patternSize - 1) == 0)
        return static_cast<int>(at - data);
      // Advances by a single byte, not by the pattern's length, since a real match may begin
      // inside a failed candidate.
      ++at;
    }
    return -1;
  }
  // Alignment counts from offset, not from the start of the vector: offset 3 with byteAlign 4
  // tries 3, 7, 11. The 64-bit index cannot wrap when a step passes the end.
  for(unsigned long long i = offset; i <= last; i += static_cast<unsigned int>(byteAlign)) {
    if(data[i] == p[0] && std::memcmp(data + i + 1, p + 1, patternSize - 1) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

int ByteVector::find(char c, unsigned int offset, int byteAlign) const
{
  if(byteAlign <= 0 || offset >= windowSize)
    return -1;

  const char *data = bytes();
  if(byteAlign == 1) {
    // The hit is measured from the start of the window, so the result can be used as an offset
    // whatever the search began at.
    const void *hit = std::memchr(data + offset, c, windowSize - offset);
    return hit ? static_cast<int>(static_cast<const char *>(hit) - data) : -1;
  }
  for(unsigned long long i = offset; i < windowSize; i += static_cast<unsigned int>(byteAlign)) {
    if(data[i] == c)
      return static_cast<int>(i);
  }
  return -1;
}

int ByteVector::rfind(const ByteVector &pattern, unsigned int offset, int byteAlign) const
{
  const unsigned int patternSize = pattern.size();
  if(patternSize == 0 || patternSize > windowSize || byteAlign <= 0)
    return -1;

  unsigned int start = windowSize - patternSize;
  // Offset 0 means "from the end", and so does an offset at which the pattern would not fit.
  // Otherwise offset is the highest position tried.
  if(offset != 0 && static_cast<unsigned long long>(offset) + patternSize <= windowSize)
    start = offset;

  const char *data = bytes();
  const char *p = pattern.bytes();
  // Steps are counted back from start: a 2-byte pattern in 10 bytes with byteAlign 4 is tried at
  // 8, 4 and 0. The index is signed so that it can drop below 0 and end the loop.
  for(long long i = start; i >= 0; i -= byteAlign) {
    if(std::memcmp(data + i, p, patternSize) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

bool ByteVector::containsAt(const ByteVector &pattern, unsigned int offset,
                            unsigned int patternOffset, unsigned int patternLength) const
{
  const unsigned int patternSize = pattern.size();
  // patternLength is measured from the start of the pattern, not from patternOffset: offset 1 with
  // length 3 compares two bytes, pattern[1] and pattern[2].
  patternLength = std::min(patternLength, patternSize);
  if(patternLength == 0 || patternOffset >= patternSize || patternOffset > patternLength)
    return false;
  const unsigned int compareLength = patternLength - patternOffset;
  if(static_cast<unsigned long long>(offset) + compareLength > windowSize)
    return false;
  // Reached when patternOffset equals patternLength: nothing is left to compare, which counts as a
  // match as long as offset lies within the window or at its end.
  if(compareLength == 0)
    return true;
  return std::memcmp(bytes() + offset, pattern.bytes() + patternOffset, compareLength) == 0;
}

bool ByteVector::startsWith(const ByteVector &pattern) const
{
  // The huge length is cut to the pattern's size. An empty pattern yields false, here and in
  // endsWith().
  return containsAt(pattern, 0, 0, 0xffffffff);
}

bool ByteVector::endsWith(const ByteVector &pattern) const
{
  // Without this test the subtraction below would wrap for a pattern longer than the vector.
  if(pattern.size() > windowSize)
    return false;
  return containsAt(pattern, windowSize - pattern.size(), 0, 0xffffffff);
}

// Finds where the vector's tail could be the beginning of a pattern cut off by the end, for
// searches that go block by block. "xxab" with the pattern "abc" starts at index 1, tries "ab" at
// 2 and returns 2.
int ByteVector::endsWithPartialMatch(const ByteVector &pattern) const
{
  const unsigned int patternSize = pattern.size();
  if(patternSize > windowSize)
    return -1;
  const unsigned int startIndex = windowSize - patternSize;
  // Starts at 1, so a complete match at the end is not reported. Positions rise, so the longest
  // partial match wins.
  for(unsigned int i = 1; i < patternSize; ++i) {
    if(containsAt(pattern, startIndex + i, 0, patternSize - i))
      return static_cast<int>(startIndex + i);
  }
  return -1;
}

////////////////////////////////////////////////////////////////////////////////
// Modification
////////////////////////////////////////////////////////////////////////////////

ByteVector &ByteVector::replace(char oldByte, char newByte)
{
  // Leaves before detaching, as an empty vector has no record to write to.
  if(windowSize == 0)
    return *this;
  detach();
  char *p = d->data.data() + windowStart;
  std::replace(p, p + windowSize, oldByte, newByte);
  return *this;
}

ByteVector &ByteVector::replace(const ByteVector &pattern, const ByteVector &with)
{
  if(pattern.size() == 1 && with.size() == 1)
    return replace(pattern[0], with[0]);

  // Looks before touching anything: when nothing matches, the storage stays shared and no copy is
  // made.
  int match = find(pattern, 0, 1);
  if(match < 0)
    return *this;

  const unsigned int patternSize = pattern.size();
  const unsigned int withSize = with.size();

  if(patternSize == withSize) {
    // `with` may share our storage; keep a copy of its bytes before detaching.
    const Bytes replacement = ByteVectorPrivate::copied(with.bytes(), withSize);
    // The match found above stays correct, because detaching copies the window and positions are
    // relative to it.
    detach();
    char *data = d->data.data() + windowStart;
    while(match >= 0) {
      std::memcpy(data + match, replacement.data(), withSize);
      // Goes on behind the bytes just written, so a replacement that contains the pattern is not
      // replaced again.
      match = find(pattern, static_cast<unsigned int>(match) + patternSize, 1);
    }
    return *this;
  }

  // A first pass counts the matches so that the result is allocated once, at its exact size.
  unsigned long long count = 0;
  for(int m = match; m >= 0; m = find(pattern, static_cast<unsigned int>(m) + patternSize, 1))
    ++count;

  // Adding before subtracting keeps the unsigned sum from going below zero: 10 bytes with two
  // 3-byte matches replaced by 1 byte give 10 + 2 - 6 = 6.
  const unsigned long long newSize =
      static_cast<unsigned long long>(windowSize) + count * withSize - count * patternSize;
  Bytes result;
  result.reserve(newSize);

  const char *data = bytes();
  const char *w = with.bytes();
  unsigned int previous = 0;
  // This vector stays unchanged during the loop, so each position found refers to the original
  // bytes, and data, w and the pattern remain readable even if they lie in the same storage.
  for(int m = match; m >= 0; m = find(pattern, previous, 1)) {
    result.insert(result.end(), data + previous, data + m);
    result.insert(result.end(), w, w + withSize);
    previous = static_cast<unsigned int>(m) + patternSize;
  }
  // The stretch after the last match; previous stands just behind it.
  result.insert(result.end(), data + previous, data + windowSize);
  adopt(std::move(result));
  return *this;
}

ByteVector &ByteVector::append(const ByteVector &v)
{
  if(v.isEmpty())
    return *this;

  // Holding a share of v keeps its bytes in place: if v is this vector or
  // shares its storage, the detach below gives us fresh storage instead.
  const ByteVector source(v);
  detach();
  const unsigned int oldSize = windowSize;
  const unsigned int appendSize = source.size();
  // May move the storage and the window, so the destination is worked out afterwards.
  setSize(oldSize + appendSize);
  std::memcpy(d->data.data() + windowStart + oldSize, source.bytes(), appendSize);
  return *this;
}

// The current size is read before resize() runs, so the new last byte is the one filled with c.
ByteVector &ByteVector::append(char c) { return resize(windowSize + 1, c); }

ByteVector &ByteVector::resize(unsigned int size, char fill)
{
  const unsigned int oldSize = windowSize;
  setSize(size);
  // setSize() leaves new bytes unset, so growth is filled here. When shrinking, fill is ignored.
  if(size > oldSize)
    std::memset(d->data.data() + windowStart + oldSize, fill, size - oldSize);
  return *this;
}

// Changes the size and keeps the bytes common to both sizes; any bytes gained are unset and left
// for the caller to write.
void ByteVector::setSize(unsigned int size)
{
  if(size == windowSize)
    return;
  if(size == 0) {
    release();
    return;
  }
  if(!d) {
    adopt(Bytes(size));
    return;
  }

  detach();
  // The bytes behind the window belong to no one: they go before it grows.
  d->data.resize(static_cast<size_t>(windowStart) + windowSize);
  // With windowStart 4, windowSize 6 and 20 bytes stored, growing to 8 first cuts the array to 10
  // and then extends it to 12. Without the cut, old bytes from behind the window would reappear as
  // content.
  d->data.resize(static_cast<size_t>(windowStart) + size);
  // Resizing may have moved the array, which would leave the old window pointer dangling.
  window = d->data.data() + windowStart;
  windowSize = size;
}

// Called before every write. A sole owner keeps its storage and its windowStart; otherwise only
// the window is copied, so a 10-byte piece of a large block costs 10 bytes and then starts at 0.
void ByteVector::detach()
{
  if(d && d->count.load(std::memory_order_acquire) > 1) {
    const char *b = bytes();
    // Another sharer may let go in the meantime; release() deletes the old
    // storage then.
    ByteVectorPrivate *copy = new ByteVectorPrivate(ByteVectorPrivate::copied(b, windowSize));
    // release() clears windowSize, so it is saved first.
    const unsigned int size = windowSize;
    release();
    d = copy;
    window = d->data.data();
    windowSize = size;
  }
}

////////////////////////////////////////////////////////////////////////////////
// Numbers
////////////////////////////////////////////////////////////////////////////////

unsigned int ByteVector::toUInt(bool msbFirst) const { return toUInt(0u, msbFirst); }

unsigned int ByteVector::toUInt(unsigned int offset, bool msbFirst) const
{
  // Fewer than four bytes left: the variable-length reader uses those there are, or returns 0 when
  // offset is at or past the end.
  if(static_cast<unsigned long long>(offset) + 4 > windowSize)
    return toUInt(offset, windowSize > offset ? windowSize - offset : 0, msbFirst);
  return loadInteger<uint32_t>(bytes() + offset, msbFirst);
}

unsigned int ByteVector::toUInt(unsigned int offset, unsigned int length, bool msbFirst) const
{
  if(offset >= windowSize)
    return 0;
  // Length is a wish: the end of the window and the four bytes of the result both limit it.
  const unsigned int n = std::min({ length, windowSize - offset, 4u });
  const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes()) + offset;
  unsigned int sum = 0;
  for(unsigned int i = 0; i < n; ++i) {
    // Shifts follow the number of bytes read, not the full width: 01 02 03 with msbFirst shifts by
    // 16, 8 and 0 and gives 66051.
    const unsigned int shift = msbFirst ? 8 * (n - 1 - i) : 8 * i;
    sum |= static_cast<unsigned int>(p[i]) << shift;
  }
  return sum;
}

short ByteVector::toShort(bool msbFirst) const { return toShort(0u, msbFirst); }

short ByteVector::toShort(unsigned int offset, bool msbFirst) const
{
  // The unsigned value is reinterpreted, so FF FE with msbFirst gives 0xFFFE and thus -2.
  return static_cast<short>(toUShort(offset, msbFirst));
}

unsigned short ByteVector::toUShort(bool msbFirst) const { return toUShort(0u, msbFirst); }

unsigned short ByteVector::toUShort(unsigned int offset, bool msbFirst) const
{
  // At most one byte is left here, and it becomes the value itself in either byte order.
  if(static_cast<unsigned long long>(offset) + 2 > windowSize)
    return static_cast<unsigned short>(
        toUInt(offset, windowSize > offset ? windowSize - offset : 0, msbFirst));
  return loadInteger<uint16_t>(bytes() + offset, msbFirst);
}

long long ByteVector::toLongLong(bool msbFirst) const { return toLongLong(0u, msbFirst); }

long long ByteVector::toLongLong(unsigned int offset, bool msbFirst) const
{
  if(static_cast<unsigned long long>(offset) + 8 <= windowSize)
    return static_cast<long long>(loadInteger<uint64_t>(bytes() + offset, msbFirst));

  // A short tail: the bytes that are there, as the variable-length reader
  // builds them, widened to 64 bits.
  if(offset >= windowSize)
    return 0;
  // At most 7 bytes, so the largest shift is 48 and a value from a short tail is never negative,
  // unlike one from a full 8 bytes.
  const unsigned int n = windowSize - offset;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes()) + offset;
  unsigned long long sum = 0;
  for(unsigned int i = 0; i < n; ++i) {
    const unsigned int shift = msbFirst ? 8 * (n - 1 - i) : 8 * i;
    sum |= static_cast<unsigned long long>(p[i]) << shift;
  }
  return static_cast<long long>(sum);
}

float ByteVector::toFloat32LE(size_t offset) const
{
  // Floating-point readers do not use a partial field: if it does not fit entirely, the result is
  // 0.
  if(offset + 4 > windowSize)
    return 0;
  const uint32_t bits = loadInteger<uint32_t>(bytes() + offset, false);
  float value;
  // The integer has the right byte order by now; memcpy carries its bits into the float without a
  // numeric conversion.
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

float ByteVector::toFloat32BE(size_t offset) const
{
  if(offset + 4 > windowSize)
    return 0;
  const uint32_t bits = loadInteger<uint32_t>(bytes() + offset, true);
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

double ByteVector::toFloat64LE(size_t offset) const
{
  if(offset + 8 > windowSize)
    return 0;
  const uint64_t bits = loadInteger<uint64_t>(bytes() + offset, false);
  double value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

double ByteVector::toFloat64BE(size_t offset) const
{
  if(offset + 8 > windowSize)
    return 0;
  const uint64_t bits = loadInteger<uint64_t>(bytes() + offset, true);
  double value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

namespace {

// bytes[0] holds the sign and the exponent's high bits, bytes[9] the least
// significant fraction byte.  The integer bit is explicit in this format.
long double decodeFloat80(const unsigned char bytes[10])
{
  const bool negative = (bytes[0] & 0x80) != 0;
  // 15 bits of exponent, with a bias of 16383 that is taken off below.
  const int exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
  uint64_t fraction = 0;
  for(int i = 2; i < 10; ++i)
    fraction = (fraction << 8) | bytes[i];

  long double magnitude;
  // Infinities and NaNs, which have the exponent 0x7FFF, come out as 0. Otherwise the fraction is
  // an integer whose top bit weighs 2^63, hence the extra 63: for 44100 the exponent is 16398 and
  // the fraction 0xAC44 << 48, scaled by 2^-48.
  if(exponent == 0 && fraction == 0)
    magnitude = 0;
  else if(exponent == 0x7FFF)
    return 0;
  else
    magnitude = std::ldexp(static_cast<long double>(fraction), exponent - 16383 - 63);
  return negative ? -magnitude : magnitude;
}

} // namespace

long double ByteVector::toFloat80LE(size_t offset) const
{
  if(offset + 10 > windowSize)
    return 0;
  unsigned char value[10];
  const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes()) + offset;
  // Turned round into the big-endian layout, so one decoder serves both orders.
  for(int i = 0; i < 10; ++i)
    value[i] = p[9 - i];
  return decodeFloat80(value);
}

long double ByteVector::toFloat80BE(size_t offset) const
{
  if(offset + 10 > windowSize)
    return 0;
  unsigned char value[10];
  std::memcpy(value, bytes() + offset, 10);
  return decodeFloat80(value);
}

ByteVector ByteVector::fromUInt(unsigned int value, bool msbFirst)
{
  // Gives four bytes even for small values: 1 with msbFirst becomes 00 00 00 01.
  return storeInteger<uint32_t>(value, msbFirst);
}

ByteVector ByteVector::fromShort(short value, bool msbFirst)
{
  // The cast keeps the bit pattern, so -2 with msbFirst is stored as FF FE and toShort() reads it
  // back.
  return storeInteger<uint16_t>(static_cast<uint16_t>(value), msbFirst);
}

ByteVector ByteVector::fromLongLong(long long value, bool msbFirst)
{
  return storeInteger<uint64_t>(static_cast<uint64_t>(value), msbFirst);
}

ByteVector ByteVector::fromFloat32LE(float value)
{
  uint32_t bits;
  // Copies the bits so that storeInteger() can order them like any integer; every value, NaN
  // included, keeps its pattern.
  std::memcpy(&bits, &value, sizeof(bits));
  return storeInteger<uint32_t>(bits, false);
}

ByteVector ByteVector::fromFloat32BE(float value)
{
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return storeInteger<uint32_t>(bits, true);
}

ByteVector ByteVector::fromFloat64LE(double value)
{
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return storeInteger<uint64_t>(bits, false);
}

ByteVector ByteVector::fromFloat64BE(double value)
{
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return storeInteger<uint64_t>(bits, true);
}

////////////////////////////////////////////////////////////////////////////////
// Checksum and text forms
////////////////////////////////////////////////////////////////////////////////

unsigned int ByteVector::checksum() const
{
  // The register starts at 0 and is not inverted at the end, unlike the common zlib CRC-32, so the
  // two do not agree. An empty vector gives 0.
  uint32_t crc = 0;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes());
  unsigned int i = 0;
  for(; i + 4 <= windowSize; i += 4) {
    crc ^= static_cast<uint32_t>(p[i]) << 24 | static_cast<uint32_t>(p[i + 1]) << 16 |
           static_cast<uint32_t>(p[i + 2]) << 8 | p[i + 3];
    // After the fold, the top byte still has three bytes behind it and so uses table 3, while the
    // lowest has none and uses table 0.
    crc = crcTable.entries[3][crc >> 24] ^ crcTable.entries[2][(crc >> 16) & 0xFF] ^
          crcTable.entries[1][(crc >> 8) & 0xFF] ^ crcTable.entries[0][crc & 0xFF];
  }
  // The up to three bytes left over go through one at a time, which continues the same register.
  for(; i < windowSize; ++i)
    crc = crcTable.entries[0][((crc >> 24) ^ p[i]) & 0xFF] ^ (crc << 8);
  return crc;
}

ByteVector ByteVector::toHex() const
{
  static const char digits[] = "0123456789abcdef";
  // Unfilled is enough here, as the loop writes both digits of every byte: A5 becomes "a5".
  ByteVector hex = unfilledByteVector(windowSize * 2);
  char *out = hex.data();
  const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes());
  for(unsigned int i = 0; i < windowSize; ++i) {
    out[2 * i] = digits[p[i] >> 4];
    out[2 * i + 1] = digits[p[i] & 0x0F];
  }
  return hex;
}

ByteVector ByteVector::toBase64() const
{
  if(windowSize == 0)
    return ByteVector();

  // Rounds up to whole groups of three: 3 bytes give 4 characters and 4 bytes give 8. The size
  // must not be 0 here, or the subtraction would wrap, hence the early return.
  const unsigned int outSize = 4 * ((windowSize - 1) / 3 + 1);
  ByteVector result = unfilledByteVector(outSize);
  char *out = result.data();
  const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes());
  unsigned int i = 0;
  unsigned int o = 0;
  // Three bytes are split into four 6-bit indices: 4D 61 6E gives 19, 22, 5 and 46, which is
  // "TWFu".
  for(; i + 3 <= windowSize; i += 3) {
    out[o++] = base64Alphabet[p[i] >> 2];
    out[o++] = base64Alphabet[((p[i] & 0x03) << 4) | (p[i + 1] >> 4)];
    out[o++] = base64Alphabet[((p[i + 1] & 0x0F) << 2) | (p[i + 2] >> 6)];
    out[o++] = base64Alphabet[p[i + 2] & 0x3F];
  }
  const unsigned int rest = windowSize - i;
  // Missing bits count as zero and '=' fills the quartet: the single byte 4D gives the indices 19
  // and 16, so "TQ==".
  if(rest == 1) {
    out[o++] = base64Alphabet[p[i] >> 2];
    out[o++] = base64Alphabet[(p[i] & 0x03) << 4];
    out[o++] = '=';
    out[o++] = '=';
  }
  else if(rest == 2) {
    out[o++] = base64Alphabet[p[i] >> 2];
    out[o++] = base64Alphabet[((p[i] & 0x03) << 4) | (p[i + 1] >> 4)];
    out[o++] = base64Alphabet[(p[i + 1] & 0x0F) << 2];
    out[o++] = '=';
  }
  return result;
}

// Strict decoding: a character outside the alphabet, line breaks included, or a length that is not
// a multiple of four yields an empty vector. Callers cannot tell that from empty input by the
// result alone.
ByteVector ByteVector::fromBase64(const ByteVector &input)
{
  // One table look-up per character and stores into a buffer of the final
  // size: pictures in comments are hundreds of KiB of Base64.
  static const struct Table
  {
    signed char value[256];
    Table()
    {
      // Characters outside the alphabet map to -1, '=' among them, so padding in the first two
      // places of a quartet fails.
      for(int c = 0; c < 256; ++c)
        value[c] = static_cast<signed char>(base64Value(static_cast<unsigned char>(c)));
    }
  } table;

  const unsigned int size = input.size();
  if(size % 4 != 0)
    return ByteVector();
  // Every byte up to o is written; the rest is cut off below.
  Bytes out(size / 4 * 3);
  char *o = out.data();

  const unsigned char *s = reinterpret_cast<const unsigned char *>(input.bytes());
  const unsigned char *const end = s + size;
  for(; s != end; s += 4) {
    const int v0 = table.value[s[0]];
    const int v1 = table.value[s[1]];
    if(v0 < 0 || v1 < 0)
      return ByteVector();
    *o++ = static_cast<char>((v0 << 2) | (v1 >> 4));

    // Padding ends the data; anything behind this quartet makes it fail.
    if(s[2] == '=') {
      if(s + 4 != end)
        return ByteVector();
      break;
    }
    const int v2 = table.value[s[2]];
    if(v2 < 0)
      return ByteVector();
    *o++ = static_cast<char>(((v1 & 0x0F) << 4) | (v2 >> 2));

    if(s[3] == '=') {
      if(s + 4 != end)
        return ByteVector();
      break;
    }
    const int v3 = table.value[s[3]];
    if(v3 < 0)
      return ByteVector();
    *o++ = static_cast<char>(((v2 & 0x03) << 6) | v3);
  }

  // Padding leaves the last group short: "TQ==" reserves three bytes but writes only one, and the
  // other two are unset.
  out.resize(static_cast<size_t>(o - out.data()));
  ByteVector result;
  result.adopt(std::move(out));
  return result;
}

////////////////////////////////////////////////////////////////////////////////
// Comparison
////////////////////////////////////////////////////////////////////////////////

bool ByteVector::operator==(const ByteVector &v) const
{
  // The sizes are compared first, and memcmp is skipped for empty vectors, which have no storage
  // to point at.
  return windowSize == v.windowSize &&
         (windowSize == 0 || std::memcmp(bytes(), v.bytes(), windowSize) == 0);
}

bool ByteVector::operator!=(const ByteVector &v) const { return !operator==(v); }

bool ByteVector::operator==(const char *s) const
{
  if(!s)
    return windowSize == 0;
  // One pass that stops at the first difference: frame identifiers are
  // compared against long tables of literals.
  const char *p = bytes();
  for(unsigned int i = 0; i < windowSize; ++i) {
    // The test for the terminator keeps the loop from reading past the end of s. It also means
    // that a vector containing a zero byte equals no C string.
    if(s[i] != p[i] || s[i] == '\0')
      return false;
  }
  // s must end exactly where the vector does: "TIT2" against "TIT22" passes the loop but finds '2'
  // here.
  return s[windowSize] == '\0';
}

bool ByteVector::operator!=(const char *s) const { return !operator==(s); }

bool ByteVector::operator<(const ByteVector &v) const
{
  const unsigned int common = std::min(windowSize, v.windowSize);
  // memcmp compares bytes as unsigned, so 0x80 sorts after 0x7F even where char is signed.
  const int result = common ? std::memcmp(bytes(), v.bytes(), common) : 0;
  if(result != 0)
    return result < 0;
  // With equal common bytes the shorter vector comes first, so a prefix sorts before anything it
  // begins.
  return windowSize < v.windowSize;
}

bool ByteVector::operator>(const ByteVector &v) const { return v < *this; }

ByteVector ByteVector::operator+(const ByteVector &v) const
{
  // Shares this vector's storage at first; append() detaches the sum before writing, which leaves
  // both operands as they were.
  ByteVector sum(*this);
  sum.append(v);
  return sum;
}

std::ostream &operator<<(std::ostream &s, const ByteVector &v)
{
  // Writes the raw bytes, zeros included, without the stream's width or fill.
  if(!v.isEmpty())
    s.write(v.data(), v.size());
  return s;
}

} // namespace Orvalo
