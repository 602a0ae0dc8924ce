/*
 * keepForever() stores a fixed number that ref() and deref() test for; copying and assignment
 * ignore the source's count.
 */
#include "orvalo/core/refcounter.h"

namespace Orvalo {

RefCounter::RefCounter() = default;

RefCounter::RefCounter(const RefCounter &) {}

RefCounter &RefCounter::operator=(const RefCounter &) { return *this; }

RefCounter::~RefCounter() = default;

void RefCounter::keepForever() { shares.store(forever, std::memory_order_relaxed); }

} // namespace Orvalo
