#include "orvalo/core/refcounter.h"

namespace Orvalo {

RefCounter::RefCounter() = default;

RefCounter::RefCounter(const RefCounter &) {}

RefCounter &RefCounter::operator=(const RefCounter &) { return *this; }

RefCounter::~RefCounter() = default;

namespace {

// Far above any count of real copies, and still above one when read as a
// count: a record kept for good always looks shared, so a change detaches.
constexpr int forever = 1 << 30;

} // namespace

void RefCounter::ref()
{
  // Only read, a kept record's line stays in every processor's cache.
  if(shares.load(std::memory_order_relaxed) != forever)
    shares.fetch_add(1, std::memory_order_acq_rel);
}

bool RefCounter::deref()
{
  if(shares.load(std::memory_order_relaxed) == forever)
    return false;
  return shares.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

int RefCounter::count() const { return shares.load(std::memory_order_relaxed); }

void RefCounter::keepForever() { shares.store(forever, std::memory_order_relaxed); }

} // namespace Orvalo
