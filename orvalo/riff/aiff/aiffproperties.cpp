/*
 * Decodes the data of a "COMM" chunk once, in the constructor, into a private object that the
 * accessors only read. The length comes from the frame count and the rate, and the bitrate from
 * that length and the sound data's byte count. Data under 18 bytes, or a stream length of 0,
 * leaves every value zero or empty.
 */
#include "orvalo/riff/aiff/aiffproperties.h"

#include "orvalo/core/bytereader_p.h"

#include <climits>

using namespace Orvalo;
using namespace RIFF::AIFF;

namespace {

const unsigned int minCommSize = 18;
const unsigned int sampleRateOffset = 8;
const unsigned int compressionTypeOffset = 18;
// The compression type and the length byte of its name.
const unsigned int minAiffCSize = 23;

// Caps at INT_MAX because converting a larger double to int is undefined: 4294967295 frames at 1
// Hz make about 4.29e12 ms.
int roundToInt(double value)
{
  const double rounded = value + 0.5;
  return rounded >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(rounded);
}

} // namespace

class RIFF::AIFF::Properties::PropertiesPrivate
{
public:
  // In milliseconds; lengthInSeconds() drops the remainder, so 1999 gives 1.
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  ByteVector compressionType;
  String compressionName;
  unsigned int sampleFrames = 0;
};

Properties::Properties(const ByteVector &commData, unsigned long long streamLength,
                       ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate)
{
  read(commData, streamLength);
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

bool Properties::isAiffC() const { return !d->compressionType.isEmpty(); }

ByteVector Properties::compressionType() const { return d->compressionType; }

String Properties::compressionName() const { return d->compressionName; }

void Properties::read(const ByteVector &commData, unsigned long long streamLength)
{
  if(commData.size() < minCommSize || streamLength == 0)
    return;

  ByteReader r(commData);
  d->channels = r.u16be();
  d->sampleFrames = r.u32be();
  d->bitsPerSample = r.u16be();

  // A damaged exponent gives anything up to infinity or NaN; only a rate an
  // int can hold counts.
  const long double rate = commData.toFloat80BE(sampleRateOffset);
  // NaN fails both comparisons, so the rate stays 0 and the length and bitrate below do too.
  if(rate >= 1.0L && rate < static_cast<long double>(INT_MAX))
    d->sampleRate = static_cast<int>(rate + 0.5L);

  if(d->sampleFrames > 0 && d->sampleRate > 0) {
    // Uses the unrounded rate. 441000 frames at 44100 Hz give 10000 ms; 1764000 stream bytes are
    // then 1411.2 bits per millisecond, stored as 1411 kbit/s.
    const double length = d->sampleFrames * 1000.0 / static_cast<double>(rate);
    d->length = roundToInt(length);
    if(length > 0)
      d->bitrate = roundToInt(static_cast<double>(streamLength) * 8.0 / length);
  }

  // Shorter data leaves the compression type empty, which is what isAiffC() tests.
  if(commData.size() >= minAiffCSize) {
    r.seek(compressionTypeOffset);
    d->compressionType = r.bytes(4);
    const unsigned int nameLength = r.u8();
    // A name length beyond the data is cut to the bytes left.
    d->compressionName =
        String(r.bytes(nameLength < r.remaining() ? nameLength : r.remaining()), String::Latin1);
  }
}
