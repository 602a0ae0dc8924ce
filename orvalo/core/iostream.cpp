/*
 * Defines the stateless base's empty members, including the optional do-nothing clear().
 */
#include "orvalo/core/iostream.h"

namespace Orvalo {

IOStream::IOStream() = default;

IOStream::~IOStream() = default;

void IOStream::clear() {}

} // namespace Orvalo
