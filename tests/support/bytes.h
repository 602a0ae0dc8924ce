#ifndef ORVALO_TESTS_BYTES_H
#define ORVALO_TESTS_BYTES_H

#include <initializer_list>

#include "orvalo/core/bytevector.h"

namespace TestUtil {

// Bytes given by their values, for binary fields.
inline Orvalo::ByteVector bytes(std::initializer_list<unsigned char> values)
{
  Orvalo::ByteVector v;
  for(unsigned char c : values)
    v.append(static_cast<char>(c));
  return v;
}

} // namespace TestUtil

#endif
