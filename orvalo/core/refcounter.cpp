#include "orvalo/core/refcounter.h"

#include <atomic>

namespace Orvalo {

class RefCounter::RefCounterPrivate
{
public:
  std::atomic<int> count { 1 };
};

RefCounter::RefCounter() : d(new RefCounterPrivate()) {}

RefCounter::RefCounter(const RefCounter &) : d(new RefCounterPrivate()) {}

RefCounter &RefCounter::operator=(const RefCounter &)
{
  return *this;
}

RefCounter::~RefCounter()
{
  delete d;
}

void RefCounter::ref()
{
  d->count.fetch_add(1, std::memory_order_acq_rel);
}

bool RefCounter::deref()
{
  return d->count.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

int RefCounter::count() const
{
  return d->count.load(std::memory_order_relaxed);
}

} // namespace Orvalo
