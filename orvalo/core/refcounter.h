#ifndef ORVALO_REFCOUNTER_H
#define ORVALO_REFCOUNTER_H

#include "orvalo/core/export.h"

#include <atomic>

namespace Orvalo {

//! Atomic share count behind the implicitly shared value types.  A private
//! record either derives from it and deletes itself when deref() returns true,
//! or keeps one next to storage it shares.
class ORVALO_EXPORT RefCounter
{
public:
  //! A new record with one share.
  RefCounter();
  //! A copied record is a new record: its count starts at 1 again.
  RefCounter(const RefCounter &);
  //! Keeps this record's own count.
  RefCounter &operator=(const RefCounter &);
  virtual ~RefCounter();

  //! Adds a share.
  void ref()
  {
    // Only read, a kept record's line stays in every processor's cache.
    if(shares.load(std::memory_order_relaxed) != forever)
      shares.fetch_add(1, std::memory_order_acq_rel);
  }
  //! True when this released the last share.
  bool deref()
  {
    if(shares.load(std::memory_order_relaxed) == forever)
      return false;
    return shares.fetch_sub(1, std::memory_order_acq_rel) == 1;
  }
  //! The number of shares; very large for a record kept for good.
  int count() const { return shares.load(std::memory_order_relaxed); }
  //! Keeps this record for good: its shares are no longer counted and
  //! deref() never returns true.  For records that every thread copies (the
  //! empty string's, the keys of a table), whose count would otherwise be
  //! written by one processor after another.  Call it before the record is
  //! shared.
  void keepForever();

private:
  //! Far above any count of real copies, and still above one when read as
  //! a count: a record kept for good always looks shared, so a change
  //! detaches.
  static constexpr int forever = 1 << 30;
  //! Held in place: a count needs no private record of its own, and every
  //! string would otherwise pay an allocation for it.
  std::atomic<int> shares{ 1 };
};

} // namespace Orvalo

#endif
