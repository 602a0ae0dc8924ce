#include "orvalo/mp4/mp4fragments_p.h"

#include <climits>

#include "orvalo/core/bytereader_p.h"
#include "orvalo/mp4/mp4atom.h"
#include "orvalo/mp4/mp4atoms.h"
#include "orvalo/mp4/mp4atomsource_p.h"

namespace Orvalo {
namespace MP4 {

namespace {

// "tfhd" flags: which optional fields follow the track ID.
const unsigned int baseDataOffsetPresent = 0x000001;
const unsigned int sampleDescriptionIndexPresent = 0x000002;
const unsigned int defaultSampleDurationPresent = 0x000008;

// "trun" flags: the optional fields in front of the samples, then the fields
// of each sample.
const unsigned int dataOffsetPresent = 0x000001;
const unsigned int firstSampleFlagsPresent = 0x000004;
const unsigned int sampleDurationPresent = 0x000100;
const unsigned int sampleSizePresent = 0x000200;
const unsigned int sampleFlagsPresent = 0x000400;
const unsigned int sampleCompositionTimeOffsetPresent = 0x000800;

// An "mvhd", "mdhd", "tkhd" or "mvex" is read up to this many bytes.
const unsigned int smallAtomLimit = 4096;

long long saturatingAdd(long long a, long long b) { return b > LLONG_MAX - a ? LLONG_MAX : a + b; }

ByteVector readWhole(Atoms &atoms, const Atom *atom, long long limit)
{
  if(!atom || atom->length() > limit)
    return ByteVector();
  return atoms.read(atom->offset(), static_cast<unsigned int>(atom->length()));
}

// The track ID of a "tkhd"; 0 (which no track has) when it cannot be read.
unsigned int trackId(const ByteVector &tkhd)
{
  ByteReader r(tkhd, 8);
  const unsigned char version = r.u8();
  r.skip(3 + (version == 1 ? 16 : 8)); // flags, creation and modification times
  const unsigned int id = r.u32be();
  return r.ok() ? id : 0;
}

// The children of a full or plain atom's content as (type, content) pairs
// handed to visit; stops at the first child that cannot be right.
template <typename Visit>
void eachChild(const ByteVector &atom, unsigned int start, Visit visit)
{
  ByteReader r(atom, start);
  while(r.has(8)) {
    const unsigned int size = r.u32be();
    const ByteVector type = r.bytes(4);
    if(size < 8 || !r.has(size - 8))
      return;
    visit(type, r.bytes(size - 8));
  }
}

// The samples of one "trun" (its content behind the atom header), each
// lasting defaultDuration unless the run gives its own.
long long runDuration(const ByteVector &trun, unsigned int defaultDuration)
{
  ByteReader r(trun);
  const unsigned int flags = r.u32be() & 0xffffff;
  const unsigned int count = r.u32be();
  if(flags & dataOffsetPresent)
    r.skip(4);
  if(flags & firstSampleFlagsPresent)
    r.skip(4);
  if(!r.ok())
    return 0;
  if(!(flags & sampleDurationPresent)) {
    const unsigned long long all = static_cast<unsigned long long>(count) * defaultDuration;
    return all > LLONG_MAX ? LLONG_MAX : static_cast<long long>(all);
  }

  unsigned int entrySize = 4;
  for(unsigned int present :
      { sampleSizePresent, sampleFlagsPresent, sampleCompositionTimeOffsetPresent }) {
    if(flags & present)
      entrySize += 4;
  }
  // A count the run's bytes cannot hold is cut to what they hold.
  const unsigned int entries =
      count < r.remaining() / entrySize ? count : r.remaining() / entrySize;
  long long duration = 0;
  for(unsigned int i = 0; i < entries; ++i) {
    duration += r.u32be();
    r.skip(entrySize - 4);
  }
  return duration;
}

} // namespace

bool readMediaTimes(const ByteVector &atom, unsigned int &timeScale, long long &duration)
{
  ByteReader r(atom, 8);
  const unsigned char version = r.u8();
  r.skip(3 + (version == 1 ? 16 : 8)); // flags, creation and modification times
  timeScale = r.u32be();
  duration = version == 1 ? static_cast<long long>(r.u64be() & LLONG_MAX) : r.u32be();
  return r.ok();
}

long long fragmentDuration(Atoms &atoms, Atom &moov, Atom &track, const ByteVector &mdhd)
{
  // Only a movie that announces fragments in "mvex" has any.
  const ByteVector mvex = readWhole(atoms, moov.find("mvex"), smallAtomLimit);
  const unsigned int id = trackId(readWhole(atoms, track.find("tkhd"), smallAtomLimit));
  if(mvex.isEmpty() || id == 0)
    return 0;

  long long movieDuration = -1;
  unsigned int trexDuration = 0;
  eachChild(mvex, 8, [&](const ByteVector &type, const ByteVector &content) {
    ByteReader r(content);
    if(type == "mehd") {
      const unsigned char version = r.u8();
      r.skip(3);
      const long long value =
          version == 1 ? static_cast<long long>(r.u64be() & LLONG_MAX) : r.u32be();
      if(r.ok())
        movieDuration = value;
    }
    else if(type == "trex") {
      r.skip(4); // version and flags
      const unsigned int trexTrack = r.u32be();
      r.skip(4); // sample description index
      const unsigned int value = r.u32be();
      if(r.ok() && trexTrack == id)
        trexDuration = value;
    }
  });

  unsigned int mediaScale = 0;
  long long moovDuration = 0;
  if(!readMediaTimes(mdhd, mediaScale, moovDuration) || mediaScale == 0)
    return 0;

  // "mehd" counts in the movie's time scale.
  if(movieDuration >= 0) {
    unsigned int movieScale = 0;
    long long ignored = 0;
    if(!readMediaTimes(readWhole(atoms, moov.find("mvhd"), smallAtomLimit), movieScale, ignored) ||
       movieScale == 0)
      return 0;
    const double whole = static_cast<double>(movieDuration) * mediaScale / movieScale;
    const double added = whole - static_cast<double>(moovDuration);
    if(added <= 0)
      return 0;
    return added >= static_cast<double>(LLONG_MAX) ? LLONG_MAX
                                                   : static_cast<long long>(added + 0.5);
  }

  long long duration = 0;
  for(Atom *moof : atoms.atoms()) {
    if(moof->name() != "moof")
      continue;
    for(const Atom *traf : moof->findall("traf")) {
      // The traf whole, in one read: its tfhd and runs are small.
      const ByteVector bytes = readWhole(atoms, traf, AtomSource::blockLimit);
      unsigned int defaultDuration = trexDuration;
      bool ours = false;
      eachChild(bytes, 8, [&](const ByteVector &type, const ByteVector &content) {
        if(type == "tfhd") {
          ByteReader r(content);
          const unsigned int flags = r.u32be() & 0xffffff;
          ours = r.u32be() == id && r.ok();
          if(flags & baseDataOffsetPresent)
            r.skip(8);
          if(flags & sampleDescriptionIndexPresent)
            r.skip(4);
          if(flags & defaultSampleDurationPresent) {
            const unsigned int value = r.u32be();
            if(r.ok())
              defaultDuration = value;
          }
        }
        else if(type == "trun" && ours)
          duration = saturatingAdd(duration, runDuration(content, defaultDuration));
      });
    }
  }
  return duration;
}

} // namespace MP4
} // namespace Orvalo
