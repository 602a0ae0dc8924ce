#include "orvalo/core/recordpool_p.h"

#include "orvalo/core/poolallocator.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVALO_RECORD_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define ORVALO_RECORD_POOL 0
#endif
#endif
#ifndef ORVALO_RECORD_POOL
#define ORVALO_RECORD_POOL 1
#endif

namespace Orvalo {

#if ORVALO_RECORD_POOL

namespace {

// Sizes are rounded up to granules; each granule size has its own list.
constexpr std::size_t granule = 16;
constexpr std::size_t largest = 256;
constexpr std::size_t sizes = largest / granule;
// Enough for the records of a large tag; a thread keeps at most
// sizes * kept * largest / 2 bytes or so.
constexpr unsigned int kept = 512;

struct FreeBlock
{
  FreeBlock *next;
};

// Plain data, so that it outlives every destructor of the thread: records
// released after the blocks were given back go straight to the allocator.
enum State : unsigned char {
  // No block was kept yet, so the release at the thread's end is not set up.
  Unwatched,
  Open,
  // The thread's end gave the blocks back.
  Closed
};

struct Lists
{
  FreeBlock *head[sizes];
  unsigned int count[sizes];
  State state;
};

// Initial-exec: a few hundred bytes of static thread storage, reached
// without a call on every record made and released.
thread_local Lists lists __attribute__((tls_model("initial-exec")));

// Gives the kept blocks back when the thread ends.
struct Release
{
  ~Release()
  {
    for(std::size_t i = 0; i < sizes; ++i) {
      while(FreeBlock *b = lists.head[i]) {
        lists.head[i] = b->next;
        ::operator delete(b);
      }
      lists.count[i] = 0;
    }
    lists.state = Closed;
  }
};

inline std::size_t slot(std::size_t size) { return size == 0 ? 0 : (size - 1) / granule; }

// What a release does when it cannot simply keep the block.
__attribute__((noinline)) void releaseRarely(void *block, std::size_t size) noexcept
{
  if(!block)
    return;
  if(size > largest || lists.state == Closed) {
    ::operator delete(block);
    return;
  }
  if(lists.state == Unwatched) {
    static thread_local Release release;
    (void)release;
    lists.state = Open;
  }
  const std::size_t i = slot(size);
  if(lists.count[i] >= kept) {
    ::operator delete(block);
    return;
  }
  FreeBlock *b = static_cast<FreeBlock *>(block);
  b->next = lists.head[i];
  lists.head[i] = b;
  ++lists.count[i];
}

} // namespace

void *allocatePooled(std::size_t size)
{
  if(size > largest)
    return ::operator new(size);
  const std::size_t i = slot(size);
  if(FreeBlock *b = lists.head[i]) {
    lists.head[i] = b->next;
    --lists.count[i];
    return b;
  }
  // Made at the full granule size, so that any record of the same granule
  // can use the block later.
  return ::operator new((i + 1) * granule);
}

void releasePooled(void *block, std::size_t size) noexcept
{
  Lists &l = lists;
  const std::size_t i = slot(size);
  if(block && size <= largest && l.state == Open && l.count[i] < kept) {
    FreeBlock *b = static_cast<FreeBlock *>(block);
    b->next = l.head[i];
    l.head[i] = b;
    ++l.count[i];
    return;
  }
  releaseRarely(block, size);
}

#else

void *allocatePooled(std::size_t size) { return ::operator new(size); }

void releasePooled(void *block, std::size_t) noexcept { ::operator delete(block); }

#endif

void *PooledRecord::operator new(std::size_t size) { return allocatePooled(size); }

void PooledRecord::operator delete(void *block, std::size_t size) noexcept
{
  releasePooled(block, size);
}

} // namespace Orvalo
