#ifndef ORVALO_MP4_MP4FRAGMENTS_P_H
#define ORVALO_MP4_MP4FRAGMENTS_P_H

#include "orvalo/core/bytevector.h"

namespace Orvalo {
namespace MP4 {

class Atom;
class Atoms;

// The time scale and duration of an "mvhd" or "mdhd" (from its first header
// byte): version 1 carries 64-bit times, version 0 32-bit ones.  False when
// the atom is too short for its version.
bool readMediaTimes(const ByteVector &atom, unsigned int &timeScale, long long &duration);

// The time that movie fragments add to a track beyond the samples of the
// moov, in the track's time scale (0 for a file without fragments).  When
// "mvex" holds a "mehd", that gives the whole movie's duration; otherwise
// every "trun" of the track's "traf" atoms counts, each sample lasting what
// the run, the fragment's "tfhd" or the track's "trex" says.  mdhd is the
// track's "mdhd" atom.
long long fragmentDuration(Atoms &atoms, Atom &moov, Atom &track, const ByteVector &mdhd);

} // namespace MP4
} // namespace Orvalo

#endif
