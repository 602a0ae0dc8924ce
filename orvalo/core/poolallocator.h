#ifndef ORVALO_POOLALLOCATOR_H
#define ORVALO_POOLALLOCATOR_H

#include "orvalo/core/export.h"

#include <cstddef>
#include <new>
#include <type_traits>

namespace Orvalo {

//! A block of \a size bytes for one of the library's small records.  Each
//! thread keeps a bounded number of the small blocks it released, by size,
//! and hands them out again before it asks the system allocator: a file's
//! tags make and drop hundreds of records of a few sizes.  Blocks over 256
//! bytes, and every block in a sanitizer build, come from operator new.
ORVALO_EXPORT void *allocatePooled(std::size_t size);
//! Gives back a block from allocatePooled() of the same \a size; any thread
//! may give it back.
ORVALO_EXPORT void releasePooled(void *block, std::size_t size) noexcept;

//! A standard allocator over allocatePooled(): the nodes of the library's
//! lists and maps and the characters of its strings come from it.
template <class T>
class PoolAllocator
{
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                "pooled blocks have operator new's alignment");

public:
  typedef T value_type;
  typedef std::true_type is_always_equal;
  typedef std::true_type propagate_on_container_move_assignment;

  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U> &) noexcept
  {}

  T *allocate(std::size_t n)
  {
    if(n > static_cast<std::size_t>(-1) / sizeof(T))
      throw std::bad_array_new_length();
    return static_cast<T *>(allocatePooled(n * sizeof(T)));
  }
  void deallocate(T *p, std::size_t n) noexcept { releasePooled(p, n * sizeof(T)); }

  template <class U>
  struct rebind
  {
    typedef PoolAllocator<U> other;
  };

  template <class U>
  bool operator==(const PoolAllocator<U> &) const noexcept
  {
    return true;
  }
  template <class U>
  bool operator!=(const PoolAllocator<U> &) const noexcept
  {
    return false;
  }
};

} // namespace Orvalo

#endif
