#ifndef ORVALO_REFCOUNTER_H
#define ORVALO_REFCOUNTER_H

#include "orvalo/core/export.h"

namespace Orvalo {

// Atomic share count behind the implicitly shared value types.  A private
// record either derives from it and deletes itself when deref() returns true,
// or keeps one next to storage it shares.
class ORVALO_EXPORT RefCounter
{
public:
  RefCounter();
  // A copied record is a new record: its count starts at 1 again.
  RefCounter(const RefCounter &);
  RefCounter &operator=(const RefCounter &);
  virtual ~RefCounter();

  void ref();
  // True when this released the last share.
  bool deref();
  int count() const;

private:
  class RefCounterPrivate;
  RefCounterPrivate *d;
};

} // namespace Orvalo

#endif
