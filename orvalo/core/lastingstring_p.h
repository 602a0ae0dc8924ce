#ifndef ORVALO_LASTINGSTRING_P_H
#define ORVALO_LASTINGSTRING_P_H

#include "orvalo/core/string.h"

namespace Orvalo {

// A copy of \a text whose record is kept for good (see
// RefCounter::keepForever()): for the keys of tables that are made once and
// copied into every file's properties, on every thread.
String lastingString(const String &text);

} // namespace Orvalo

#endif
