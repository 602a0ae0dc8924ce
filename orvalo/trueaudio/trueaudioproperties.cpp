/*
 * Decodes the fixed header of a TrueAudio stream once, in the constructor; the getters then answer
 * from the stored result. Fields are set in stages: the version digit, then the format after the
 * whole header was read, then length and bitrate when frame count and rate are both positive. An
 * early return leaves the later fields at 0, so a caller sees zeros, not an error.
 */
#include "orvalo/trueaudio/trueaudioproperties.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/bytevector.h"

#include <climits>

using namespace Orvalo;

class TrueAudio::Properties::PropertiesPrivate
{
public:
  int version = 0;
  // Milliseconds; the getters in seconds divide by 1000 and truncate, so 1999 gives 1.
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  unsigned int sampleFrames = 0;
};

namespace {

int roundToInt(double value)
{
  // Clamped before the cast, since converting a double outside the range of int is undefined.
  const double rounded = value + 0.5;
  return rounded >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(rounded);
}

} // namespace

TrueAudio::Properties::Properties(const ByteVector &data, long streamLength, ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate)
{
  ByteReader r(data);
  if(!r.expect("TTA"))
    return;
  const unsigned int digit = r.u8();
  if(!r.ok())
    return;
  d->version = static_cast<int>(digit) - '0';
  if(digit != '1')
    return;

  r.skip(2); // audio format
  const unsigned int channels = r.u16le();
  const unsigned int bits = r.u16le();
  const unsigned int rate = r.u32le();
  const unsigned int frames = r.u32le();
  if(!r.ok())
    return;
  d->channels = static_cast<int>(channels);
  d->bitsPerSample = static_cast<int>(bits);
  // A rate too large for int becomes 0, which also skips length and bitrate below.
  d->sampleRate = rate > INT_MAX ? 0 : static_cast<int>(rate);
  d->sampleFrames = frames;

  if(d->sampleFrames > 0 && d->sampleRate > 0) {
    // 441000 frames at 44100 Hz give 10000 ms. Bits per millisecond are kilobits per second:
    // 1000000 bytes over 10000 ms make 800.
    const double length = d->sampleFrames * 1000.0 / d->sampleRate;
    d->length = roundToInt(length);
    if(length > 0 && streamLength > 0)
      d->bitrate = roundToInt(static_cast<double>(streamLength) * 8.0 / length);
  }
}

TrueAudio::Properties::~Properties() { delete d; }

int TrueAudio::Properties::length() const { return lengthInSeconds(); }

int TrueAudio::Properties::lengthInSeconds() const { return d->length / 1000; }

int TrueAudio::Properties::lengthInMilliseconds() const { return d->length; }

int TrueAudio::Properties::bitrate() const { return d->bitrate; }

int TrueAudio::Properties::sampleRate() const { return d->sampleRate; }

int TrueAudio::Properties::channels() const { return d->channels; }

int TrueAudio::Properties::bitsPerSample() const { return d->bitsPerSample; }

unsigned int TrueAudio::Properties::sampleFrames() const { return d->sampleFrames; }

int TrueAudio::Properties::ttaVersion() const { return d->version; }
