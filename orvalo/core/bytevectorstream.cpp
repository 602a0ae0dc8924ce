/*
 * Backs the stream interface with one ByteVector and a signed position, both held in the private
 * object. Reads and writes start at the position and advance it by the bytes handled. insert() is
 * built from the other operations: it first resizes the gap, shrinking through removeBlock(), then
 * seeks and lets writeBlock() fill it. Growth is checked against the 32-bit limit before the
 * content is resized.
 */
#include "orvalo/core/bytevectorstream.h"

#include <cstring>

namespace Orvalo {

namespace {

// The content is a ByteVector, so every offset must stay within 32 bits.
constexpr unsigned long maxSize = 0xffffffffUL;

} // namespace

class ByteVectorStream::ByteVectorStreamPrivate
{
public:
  explicit ByteVectorStreamPrivate(const ByteVector &v) : data(v) {}

  ByteVector data;
  // May be negative or past the end after a seek; readBlock() and writeBlock() check it before
  // use.
  long position = 0;
};

ByteVectorStream::ByteVectorStream(const ByteVector &data) : d(new ByteVectorStreamPrivate(data)) {}

ByteVectorStream::~ByteVectorStream() { delete d; }

const char *ByteVectorStream::name() const { return ""; }

ByteVector ByteVectorStream::readBlock(unsigned long length)
{
  if(length == 0 || d->position < 0 || static_cast<unsigned long>(d->position) >= d->data.size())
    return ByteVector();

  const unsigned int wanted = length > maxSize ? 0xffffffffu : static_cast<unsigned int>(length);
  const ByteVector block = d->data.mid(static_cast<unsigned int>(d->position), wanted);
  // Advances by what was returned, not by what was asked for, so a short read stops at the end.
  d->position += block.size();
  return block;
}

bool ByteVectorStream::writeBlock(const ByteVector &data)
{
  const unsigned long size = data.size();
  if(d->position < 0 || static_cast<unsigned long>(d->position) + size > maxSize)
    return false;
  if(size == 0)
    return true;

  // data may be our own content or share its storage: hold a share of it so
  // its bytes stay put while ours change.
  const ByteVector source(data);
  const unsigned int position = static_cast<unsigned int>(d->position);
  if(position + size > d->data.size())
    d->data.resize(static_cast<unsigned int>(position + size), 0);
  std::memmove(d->data.data() + position, source.data(), size);
  d->position += static_cast<long>(size);
  return true;
}

// With 10 bytes, putting 5 at offset 3 in place of 2 gives a diff of 3: the content grows to 13
// and the 5 bytes from offset 5 move to 8. Putting 2 there in place of 5 removes 3 bytes at offset
// 5 instead.
bool ByteVectorStream::insert(const ByteVector &data, unsigned long start, unsigned long replace)
{
  const unsigned long size = data.size();
  if(start > maxSize || replace > maxSize || start + replace > maxSize || start + size > maxSize)
    return false;

  const ByteVector source(data);
  const long diff = static_cast<long>(size) - static_cast<long>(replace);
  if(diff < 0) {
    if(!removeBlock(start + size, static_cast<unsigned long>(-diff)))
      return false;
  }
  else if(diff > 0) {
    const unsigned long oldSize = d->data.size();
    if(oldSize + static_cast<unsigned long>(diff) > maxSize)
      return false;
    d->data.resize(static_cast<unsigned int>(oldSize + diff), 0);
    if(start + replace < oldSize) {
      // Fetched after the resize, which may have moved the storage.
      char *bytes = d->data.data();
      std::memmove(bytes + start + size, bytes + start + replace, oldSize - (start + replace));
    }
  }

  // Needed even after shrinking, because removeBlock() leaves the position at the new end.
  seek(static_cast<long>(start), Beginning);
  return writeBlock(source);
}

bool ByteVectorStream::removeBlock(unsigned long start, unsigned long length)
{
  if(start > maxSize || length > maxSize)
    return false;

  const unsigned long oldSize = d->data.size();
  unsigned long newEnd;
  if(start + length < oldSize) {
    char *bytes = d->data.data();
    // The ranges overlap when the tail is longer than the gap, hence memmove.
    std::memmove(bytes + start, bytes + start + length, oldSize - (start + length));
    newEnd = oldSize - length;
  }
  else {
    // Nothing lies behind the removed range, so the content ends at start; a start past the old
    // end extends it with zeros.
    newEnd = start;
  }
  d->position = static_cast<long>(newEnd);
  d->data.resize(static_cast<unsigned int>(newEnd), 0);
  return true;
}

bool ByteVectorStream::readOnly() const { return false; }

bool ByteVectorStream::isOpen() const { return true; }

void ByteVectorStream::seek(long offset, Position p)
{
  switch(p) {
  case Beginning:
    d->position = offset;
    break;
  case Current:
    d->position += offset;
    break;
  case End:
    d->position = static_cast<long>(d->data.size()) + offset;
    break;
  }
}

void ByteVectorStream::clear() {}

long ByteVectorStream::tell() const { return d->position; }

long ByteVectorStream::length() { return static_cast<long>(d->data.size()); }

bool ByteVectorStream::truncate(long length)
{
  if(length < 0 || static_cast<unsigned long>(length) > maxSize)
    return false;
  // The position stays put, so after a cut it can lie past the end, and a later non-empty write
  // zero-fills up to it.
  d->data.resize(static_cast<unsigned int>(length), 0);
  return true;
}

ByteVector *ByteVectorStream::data() { return &d->data; }

} // namespace Orvalo
