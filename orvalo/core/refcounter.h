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
  void ref();
  //! True when this released the last share.
  bool deref();
  //! The number of shares; very large for a record kept for good.
  int count() const;
  //! Keeps this record for good: its shares are no longer counted and
  //! deref() never returns true.  For records that every thread copies (the
  //! empty string's, the keys of a table), whose count would otherwise be
  //! written by one processor after another.  Call it before the record is
  //! shared.
  void keepForever();

private:
  //! Held in place: a count needs no private record of its own, and every
  //! string would otherwise pay an allocation for it.
  std::atomic<int> shares{ 1 };
};

} // namespace Orvalo

#endif
