/*
 * Decodes the Opus identification header and works out length and bitrate once, in the
 * constructor; the accessors only return or scale the stored results.
 */
#include "orvalo/ogg/opus/opusproperties.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/ogg/oggproperties_p.h"

using namespace Orvalo;
using namespace Ogg::Opus;

class Ogg::Opus::Properties::PropertiesPrivate
{
public:
  // Held in milliseconds; the accessors for seconds divide it and drop the fraction, so 1999 gives
  // 1.
  int length = 0;
  int bitrate = 0;
  int inputSampleRate = 0;
  int channels = 0;
  int opusVersion = 0;
};

namespace {

const int decodingRate = 48000;
const unsigned int signatureSize = 8;

} // namespace

Properties::Properties(const ByteVector &identification, long long firstGranule,
                       long long lastGranule, long long streamBytes, ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate)
{
  // Bytes beyond a short header read as 0.
  ByteVector header = identification;
  // The fields read below end at byte 16: 8 of signature, 1 version, 1 channels, 2 pre-skip and 4
  // input rate.
  if(header.size() < 16)
    header.resize(16, 0);
  ByteReader r(header, signatureSize);
  d->opusVersion = r.u8();
  d->channels = r.u8();
  const unsigned int preSkip = r.u16le();
  d->inputSampleRate = static_cast<int>(r.u32le());

  // Positions 0 and 480312 with a pre-skip of 312 leave 480000 samples, or 10000 ms; 160000 bytes
  // then give 128 kbit/s. The input rate plays no part.
  const StreamLength length =
      streamLength(firstGranule, lastGranule, decodingRate, streamBytes, preSkip);
  d->length = length.milliseconds;
  d->bitrate = length.bitrate;
}

Properties::~Properties() { delete d; }

int Properties::length() const { return lengthInSeconds(); }

int Properties::lengthInSeconds() const { return d->length / 1000; }

int Properties::lengthInMilliseconds() const { return d->length; }

int Properties::bitrate() const { return d->bitrate; }

int Properties::sampleRate() const { return decodingRate; }

int Properties::channels() const { return d->channels; }

int Properties::inputSampleRate() const { return d->inputSampleRate; }

int Properties::opusVersion() const { return d->opusVersion; }
