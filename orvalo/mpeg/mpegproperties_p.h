#ifndef ORVALO_MPEGPROPERTIES_P_H
#define ORVALO_MPEGPROPERTIES_P_H

namespace Orvalo {

class File;

namespace MPEG {

// What MPEG::File found for its properties while reading its layout: the
// properties read the first frame there, and only without a VBR header look
// for the last one.
struct PropertiesInput
{
  // Read at the offsets below.
  Orvalo::File *stream = nullptr;
  // The first frame, or -1 when there is none.
  long firstFrame = -1;
  // Where the search backwards for the last frame starts: in front of the
  // end tags, or at the end of the stream.
  long lastFrameSearch = -1;
};

} // namespace MPEG
} // namespace Orvalo

#endif
