/*
 * Cuts a byte vector into slices by repeated forward searches and joins a list by appending; a
 * trailing separator is lost on the round trip.
 */
#include "orvalo/core/bytevectorlist.h"

namespace Orvalo {

ByteVectorList::ByteVectorList() = default;

ByteVectorList::ByteVectorList(const ByteVectorList &l) = default;

ByteVectorList::ByteVectorList(std::initializer_list<ByteVector> init) : List<ByteVector>(init) {}

ByteVectorList::~ByteVectorList() = default;

ByteVectorList &ByteVectorList::operator=(const ByteVectorList &l) = default;

ByteVectorList ByteVectorList::split(const ByteVector &v, const ByteVector &pattern, int byteAlign)
{
  return split(v, pattern, byteAlign, 0);
}

ByteVectorList ByteVectorList::split(const ByteVector &v, const ByteVector &pattern, int byteAlign,
                                     int max)
{
  ByteVectorList pieces;
  unsigned int previous = 0;
  int pos = v.find(pattern, 0, byteAlign);
  // One place is kept for the rest: with max 2, "a,b,c" gives "a", then 1 + 1 < 2 fails and "b,c"
  // stays whole.
  while(pos != -1 && (max <= 0 || static_cast<long long>(pieces.size()) + 1 < max)) {
    pieces.append(v.mid(previous, static_cast<unsigned int>(pos) - previous));
    previous = static_cast<unsigned int>(pos) + pattern.size();
    // Alignment restarts at previous: with byteAlign 2, a 1-byte match at 2 makes the next
    // candidates 3, 5, 7.
    pos = v.find(pattern, previous, byteAlign);
  }
  if(previous < v.size())
    pieces.append(v.mid(previous, v.size() - previous));
  return pieces;
}

ByteVector ByteVectorList::toByteVector(const ByteVector &separator) const
{
  ByteVector joined;
  for(ConstIterator it = begin(); it != end(); ++it) {
    // Tests the position, not joined's size, so an empty first piece keeps its separator: "" and
    // "a" give ",a".
    if(it != begin())
      joined.append(separator);
    joined.append(*it);
  }
  return joined;
}

} // namespace Orvalo
