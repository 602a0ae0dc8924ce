#ifndef ORVALO_BYTEREADER_P_H
#define ORVALO_BYTEREADER_P_H

#include "orvalo/core/bytevector.h"

#include <cstdint>

namespace Orvalo {

// Reads the fixed fields of a structure one after another, each named by its
// width and byte order: r.u32le(), r.u16be(), r.skip(4).  A read that runs
// past the end reads nothing, returns 0 (or an empty vector) and leaves the
// reader failed for good, so a parser reads a run of fields and checks ok()
// once before it uses them.  The reader keeps its own share of the bytes.
class ByteReader
{
public:
  explicit ByteReader(const ByteVector &data, unsigned int offset = 0) :
    data_(data), pos_(offset <= data.size() ? offset : data.size()), ok_(offset <= data.size())
  {}

  //! False once any read, skip or seek has run past the end.
  bool ok() const { return ok_; }
  //! Marks the reader failed, for a field that was read but cannot be right.
  void fail() { ok_ = false; }

  unsigned int position() const { return pos_; }
  unsigned int size() const { return data_.size(); }
  unsigned int remaining() const { return data_.size() - pos_; }
  bool atEnd() const { return pos_ == data_.size(); }
  //! True when \a n more bytes can be read.
  bool has(unsigned long long n) const { return n <= remaining(); }

  uint8_t u8() { return static_cast<uint8_t>(read(1, false)); }
  uint16_t u16le() { return static_cast<uint16_t>(read(2, false)); }
  uint16_t u16be() { return static_cast<uint16_t>(read(2, true)); }
  uint32_t u24le() { return static_cast<uint32_t>(read(3, false)); }
  uint32_t u24be() { return static_cast<uint32_t>(read(3, true)); }
  uint32_t u32le() { return static_cast<uint32_t>(read(4, false)); }
  uint32_t u32be() { return static_cast<uint32_t>(read(4, true)); }
  uint64_t u64le() { return read(8, false); }
  uint64_t u64be() { return read(8, true); }
  int16_t s16le() { return static_cast<int16_t>(u16le()); }
  int16_t s16be() { return static_cast<int16_t>(u16be()); }
  int32_t s32le() { return static_cast<int32_t>(u32le()); }
  int32_t s32be() { return static_cast<int32_t>(u32be()); }

  //! The next \a n bytes, sharing the reader's storage; empty past the end.
  ByteVector bytes(unsigned long long n)
  {
    if(!take(n))
      return ByteVector();
    return data_.mid(pos_ - static_cast<unsigned int>(n), static_cast<unsigned int>(n));
  }

  //! The bytes up to the next \a delimiter, which is consumed too; fails
  //! when no delimiter follows.
  ByteVector bytesUntil(char delimiter)
  {
    const int end = ok_ ? data_.find(delimiter, pos_, 1) : -1;
    if(end < 0) {
      ok_ = false;
      pos_ = data_.size();
      return ByteVector();
    }
    const unsigned int start = pos_;
    pos_ = static_cast<unsigned int>(end) + 1;
    return data_.mid(start, pos_ - 1 - start);
  }

  //! True when the next bytes are \a magic (its length, without the
  //! terminator); they are consumed either way.
  bool expect(const char *magic)
  {
    unsigned int n = 0;
    while(magic[n])
      ++n;
    if(!take(n))
      return false;
    const char *p = data_.data() + pos_ - n;
    for(unsigned int i = 0; i < n; ++i) {
      if(p[i] != magic[i])
        return false;
    }
    return true;
  }

  void skip(unsigned long long n) { take(n); }

  //! Moves to the absolute \a offset; past the end fails.
  void seek(unsigned long long offset)
  {
    if(offset > data_.size()) {
      ok_ = false;
      pos_ = data_.size();
    }
    else
      pos_ = static_cast<unsigned int>(offset);
  }

private:
  bool take(unsigned long long n)
  {
    if(!ok_ || n > remaining()) {
      ok_ = false;
      pos_ = data_.size();
      return false;
    }
    pos_ += static_cast<unsigned int>(n);
    return true;
  }

  uint64_t read(unsigned int width, bool bigEndian)
  {
    if(!take(width))
      return 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(data_.data()) + pos_ - width;
    uint64_t v = 0;
    for(unsigned int i = 0; i < width; ++i)
      v |= static_cast<uint64_t>(p[bigEndian ? i : width - 1 - i]) << (8 * (width - 1 - i));
    return v;
  }

  const ByteVector data_;
  unsigned int pos_;
  bool ok_;
};

} // namespace Orvalo

#endif
