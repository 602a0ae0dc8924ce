/*
 * Computes format, length, bitrate and frame count of a WAV stream from its "fmt " bytes, "data"
 * size and "fact" count. The constructors call read(), which stores the results once, and the
 * getters only hand them out. read() fills the fields in stages, so an early return leaves the
 * later ones at 0.
 */
#include "orvalo/riff/wav/wavproperties.h"

#include "orvalo/core/bytereader_p.h"

#include <climits>

using namespace Orvalo;
using namespace RIFF::WAV;

namespace {

const unsigned int minFormatSize = 16;
const unsigned int extensibleFormatSize = 40;
// The sub-format is a 16-byte GUID whose first two bytes carry the format code; 24 + 16 gives the
// full 40 bytes.
const unsigned int subFormatOffset = 24;

// Rounds a non-negative value; damaged headers can give more than an int.
int roundToInt(double value)
{
  // The limit is tested on the double, because casting a value outside the int range is undefined.
  // 2.5 becomes 3.
  const double rounded = value + 0.5;
  return rounded >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(rounded);
}

} // namespace

class RIFF::WAV::Properties::PropertiesPrivate
{
public:
  int format = 0;
  // In milliseconds; lengthInSeconds() drops the fraction, so 1999 gives 1.
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  unsigned int sampleFrames = 0;
};

Properties::Properties(const ByteVector &formatData, unsigned long long streamLength,
                       unsigned int totalSamples, ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate)
{
  read(formatData, streamLength, totalSamples);
}

Properties::~Properties() { delete d; }

int Properties::length() const { return lengthInSeconds(); }

int Properties::lengthInSeconds() const { return d->length / 1000; }

int Properties::lengthInMilliseconds() const { return d->length; }

int Properties::bitrate() const { return d->bitrate; }

int Properties::sampleRate() const { return d->sampleRate; }

int Properties::channels() const { return d->channels; }

int Properties::bitsPerSample() const { return d->bitsPerSample; }

int Properties::sampleWidth() const { return bitsPerSample(); }

unsigned int Properties::sampleFrames() const { return d->sampleFrames; }

int Properties::format() const { return d->format; }

void Properties::read(const ByteVector &formatData, unsigned long long streamLength,
                      unsigned int totalSamples)
{
  // The fields read below take 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
  if(formatData.size() < minFormatSize || streamLength == 0)
    return;

  ByteReader r(formatData);
  int format = r.u16le();
  const unsigned int channels = r.u16le();
  const unsigned int sampleRate = r.u32le();
  const unsigned int byteRate = r.u32le();
  r.skip(2); // block align
  const unsigned int bitsPerSample = r.u16le();

  if(format == Extensible) {
    // Only the full header says where the sub-format is.
    if(formatData.size() != extensibleFormatSize)
      return;
    format = formatData.toUShort(subFormatOffset, false);
  }

  // A compressed format tells its frame count only in the "fact" chunk.
  d->format = format;
  // The format is stored before this test, so format() still names a compressed format when the
  // other values stay 0.
  if(format != PCM && format != IEEEFloat && totalSamples == 0)
    return;

  d->channels = static_cast<int>(channels);
  d->sampleRate = sampleRate > INT_MAX ? INT_MAX : static_cast<int>(sampleRate);
  d->bitsPerSample = static_cast<int>(bitsPerSample);

  if(format == PCM || (format == IEEEFloat && totalSamples == 0)) {
    // Bits are rounded up to whole bytes: 2 channels of 12 bits take 2 * 2 = 4 bytes, so 176400
    // bytes hold 44100 frames. Zero channels or bits give a frame size of 0, which must not become
    // a divisor.
    const unsigned long long frameSize =
        static_cast<unsigned long long>(channels) * ((bitsPerSample + 7) / 8);
    const unsigned long long frames = frameSize > 0 ? streamLength / frameSize : 0;
    d->sampleFrames = frames > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(frames);
  }
  else
    d->sampleFrames = totalSamples;

  if(d->sampleFrames > 0 && d->sampleRate > 0) {
    // Bits per millisecond equal kbit/s: 44100 frames at 44100 Hz last 1000 ms, and 176400 * 8 /
    // 1000 rounds to 1411. The unrounded length is the divisor, since a very short stream would
    // round to 0.
    const double length = d->sampleFrames * 1000.0 / d->sampleRate;
    d->length = roundToInt(length);
    d->bitrate = roundToInt(static_cast<double>(streamLength) * 8.0 / length);
  }
  else if(byteRate > 0) {
    d->length = roundToInt(static_cast<double>(streamLength) * 1000.0 / byteRate);
    d->bitrate = roundToInt(byteRate * 8.0 / 1000.0);
  }
}
