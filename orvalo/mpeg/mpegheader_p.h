#ifndef ORVALO_MPEGHEADER_P_H
#define ORVALO_MPEGHEADER_P_H

// Frame-header tests on bytes already in memory, for the frame searches:
// they give the same answers as MPEG::Header on the same bytes without
// reading the stream again for every false sync.

namespace Orvalo {
namespace MPEG {

//! The frame length announced by the 4 header bytes at \a header, or 0 when
//! a field is not allowed.  The next frame's header confirms it (sameStream).
int frameLengthOf(const unsigned char *header);

//! Whether two frame headers agree in sync, version, layer and sample rate.
bool sameStream(const unsigned char *header, const unsigned char *next);

//! The longest frame: Layer II at 8000 Hz and 160 kbit/s, padded.
const int maxFrameLength = 2881;

} // namespace MPEG
} // namespace Orvalo

#endif
