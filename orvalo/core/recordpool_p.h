#ifndef ORVALO_RECORDPOOL_P_H
#define ORVALO_RECORDPOOL_P_H

#include <cstddef>

namespace Orvalo {

// A base for the small private records that every file makes by the hundred
// (the records of strings, byte vectors and ID3v2 frames): each thread keeps
// a bounded number of the blocks it released, by size, and makes the next
// records in them instead of going through the allocator each time.  A block
// released on another thread than the one that made it simply joins that
// thread's blocks.  Off in sanitizer builds, which must see every block.
class PooledRecord
{
public:
  static void *operator new(std::size_t size);
  static void operator delete(void *block, std::size_t size) noexcept;
};

} // namespace Orvalo

#endif
