/*
 * Unpacks the sample rate, channel count, sample width and sample count of a FLAC stream from its
 * STREAMINFO bytes, then derives duration and average bitrate from them. All of this happens in
 * read(), which only the constructor taking data calls; afterwards the values do not change and
 * the getters just return them.
 */
#include "orvalo/flac/flacproperties.h"

#include "orvalo/core/bytereader_p.h"

#include <climits>

using namespace Orvalo;
using namespace FLAC;

class FLAC::Properties::PropertiesPrivate
{
public:
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  int channels = 0;
  unsigned long long sampleFrames = 0;
  ByteVector signature;
};

namespace {

// The block sizes and frame sizes that precede the packed word.
const unsigned int sizesLength = 10;
const unsigned int minimumLength = 18;
const unsigned int signatureLength = 16;

int roundToInt(double value)
{
  // Adding one half before the cast rounds non-negative values to nearest, so 2.5 gives 3. The
  // limit is tested first because casting a double too large for int is undefined.
  const double rounded = value + 0.5;
  return rounded >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(rounded);
}

} // namespace

Properties::Properties(const ByteVector &data, long streamLength, ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate)
{
  read(data, streamLength);
}

Properties::Properties(File *, ReadStyle style) : AudioProperties(style), d(new PropertiesPrivate)
{}

Properties::~Properties() { delete d; }

int Properties::length() const { return lengthInSeconds(); }

// Truncates: 1999 ms counts as 1 second.
int Properties::lengthInSeconds() const { return d->length / 1000; }

int Properties::lengthInMilliseconds() const { return d->length; }

int Properties::bitrate() const { return d->bitrate; }

int Properties::sampleRate() const { return d->sampleRate; }

int Properties::channels() const { return d->channels; }

int Properties::bitsPerSample() const { return d->bitsPerSample; }

int Properties::sampleWidth() const { return bitsPerSample(); }

unsigned long long Properties::sampleFrames() const { return d->sampleFrames; }

ByteVector Properties::signature() const { return d->signature; }

void Properties::read(const ByteVector &data, long streamLength)
{
  if(data.size() < minimumLength)
    return;

  ByteReader r(data, sizesLength);
  const unsigned int word = r.u32be();
  const unsigned int lowFrames = r.u32be();

  // The word holds, from the top, 20 bits of rate, 3 of channels, 5 of sample width and the upper
  // 4 bits of the frame count. For example 0x0AC442F0 gives 44100 Hz, 1 + 1 = 2 channels and 15 +
  // 1 = 16 bits.
  d->sampleRate = static_cast<int>(word >> 12);
  d->channels = static_cast<int>(((word >> 9) & 7) + 1);
  d->bitsPerSample = static_cast<int>(((word >> 4) & 31) + 1);
  d->sampleFrames = (static_cast<unsigned long long>(word & 0xF) << 32) | lowFrames;

  if(d->sampleFrames > 0 && d->sampleRate > 0) {
    // Milliseconds, kept unrounded for the bitrate. Bits per millisecond equal kbit/s: 441000
    // frames at 44100 Hz last 10000 ms, and 1250000 bytes over that time give 1000.
    const double length = static_cast<double>(d->sampleFrames) * 1000.0 / d->sampleRate;
    d->length = roundToInt(length);
    if(length > 0 && streamLength > 0)
      d->bitrate = roundToInt(static_cast<double>(streamLength) * 8.0 / length);
  }

  // The reader now stands at byte 18, so a block of 18 to 33 bytes still yields the numbers but no
  // signature.
  if(r.has(signatureLength))
    d->signature = r.bytes(signatureLength);
}
