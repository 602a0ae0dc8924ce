#ifndef ORVALO_MPEGFRAMESEARCH_P_H
#define ORVALO_MPEGFRAMESEARCH_P_H

#include "orvalo/id3v2/id3v2search_p.h"

namespace Orvalo {

class ByteVector;
class File;

// Searches for MPEG frames in a stream, shared by the file (which finds its
// layout) and the properties (which look for the last frame).  A frame counts
// when its next frame agrees with it, as MPEG::Header(file, offset, true)
// decides.
namespace MPEG {

//! Offset of the first frame starting at or after \a position, or -1.
long nextFrameOffset(Orvalo::File *file, long position);

//! The end (start plus frame length) of the last frame whose two sync bytes
//! lie in front of \a position, or -1.
long previousFrameEnd(Orvalo::File *file, long position);

//! The start of MPEG audio, for the ID3v2 search behind leading junk.
class FrameStart : public ID3v2::AudioStart
{
public:
  unsigned char firstByte() const override;
  unsigned int lookahead() const override;
  bool startsAt(Orvalo::File *file, const ByteVector &buffer, unsigned int i,
                long base) const override;
};

} // namespace MPEG
} // namespace Orvalo

#endif
