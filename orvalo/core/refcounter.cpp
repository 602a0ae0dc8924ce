#include "orvalo/core/refcounter.h"

namespace Orvalo {

RefCounter::RefCounter() = default;

RefCounter::RefCounter(const RefCounter &) {}

RefCounter &RefCounter::operator=(const RefCounter &) { return *this; }

RefCounter::~RefCounter() = default;

void RefCounter::ref() { shares.fetch_add(1, std::memory_order_acq_rel); }

bool RefCounter::deref() { return shares.fetch_sub(1, std::memory_order_acq_rel) == 1; }

int RefCounter::count() const { return shares.load(std::memory_order_relaxed); }

} // namespace Orvalo
