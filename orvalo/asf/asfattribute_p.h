#ifndef ORVALO_ASF_ASFATTRIBUTE_P_H
#define ORVALO_ASF_ASFATTRIBUTE_P_H

#include "orvalo/asf/asfattribute.h"

namespace Orvalo {

class ByteReader;

namespace ASF {

// Lengths of names and of descriptor values are 16-bit fields.
const unsigned int maxShortLength = 0xFFFF;

// Reads the records of the three layouts.
class AttributeReader
{
public:
  enum Result {
    Read,
    // A record of an unknown type, stepped over.
    Skipped,
    // A record that runs past the bytes, which ends the records.
    Stop
  };
  // One record of layout \a kind.
  static Result read(ByteReader &r, int kind, String &name, Attribute &attribute);
  // UTF-16LE text with its trailing terminators dropped.
  static String text(const ByteVector &bytes);
};

} // namespace ASF
} // namespace Orvalo

#endif
