#ifndef ORVALO_TESTS_MOVECOUNTINGSTREAM_H
#define ORVALO_TESTS_MOVECOUNTINGSTREAM_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"

namespace TestUtil {

// An in-memory stream that counts the bytes its inserts and removals move:
// those behind the range each one changes, and the bytes written by writes
// and inserts.  A save that writes in place moves none.
class MoveCountingStream : public Orvalo::ByteVectorStream
{
public:
  using Orvalo::ByteVectorStream::ByteVectorStream;
  bool insert(const Orvalo::ByteVector &data, unsigned long start, unsigned long replace) override
  {
    moved += behind(start + replace);
    written += data.size();
    return Orvalo::ByteVectorStream::insert(data, start, replace);
  }
  bool removeBlock(unsigned long start, unsigned long length) override
  {
    moved += behind(start + length);
    return Orvalo::ByteVectorStream::removeBlock(start, length);
  }

  bool writeBlock(const Orvalo::ByteVector &data) override
  {
    written += data.size();
    return Orvalo::ByteVectorStream::writeBlock(data);
  }

  long long moved = 0;
  long long written = 0;

private:
  long long behind(unsigned long from)
  {
    const long n = length();
    return n > static_cast<long>(from) ? n - static_cast<long>(from) : 0;
  }
};

} // namespace TestUtil

#endif
