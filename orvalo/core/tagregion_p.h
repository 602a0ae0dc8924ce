#ifndef ORVALO_TAGREGION_P_H
#define ORVALO_TAGREGION_P_H

namespace Orvalo {

// Where a tag lies in a file: its offset (-1 when the file holds none) and
// the bytes it occupies there.  A file class keeps one per tag and moves
// those behind a block whose size a save or a strip changed.
struct TagRegion
{
  long long offset = -1;
  long long size = 0;

  bool isPresent() const { return offset >= 0; }
  long long end() const { return offset + size; }
  void clear() { *this = TagRegion(); }

  // \a changed (as it was before) grew by \a diff bytes, or shrank; a region
  // that starts at or behind its end moves with the bytes behind it.
  void shiftBehind(const TagRegion &changed, long long diff)
  {
    if(isPresent() && offset >= changed.end())
      offset += diff;
  }
};

} // namespace Orvalo

#endif
