/*
 * Decodes the fixed-layout Speex identification header and derives length and bitrate from the
 * stream's granule positions. The constructor does all the work and fills the private object; the
 * accessors afterwards just read it. The length is held in milliseconds and the measured bitrate
 * in kbit/s, while the nominal bitrate stays in bit/s as declared.
 */
#include "orvalo/ogg/speex/speexproperties.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/ogg/oggproperties_p.h"

using namespace Orvalo;
using namespace Ogg::Speex;

class Ogg::Speex::Properties::PropertiesPrivate
{
public:
  int length = 0;
  int bitrate = 0;
  int bitrateNominal = 0;
  int sampleRate = 0;
  int channels = 0;
  int speexVersion = 0;
};

namespace {

const unsigned int minimumHeaderSize = 64;
// The signature and the 20-byte version text.
const unsigned int versionIdOffset = 28;

} // namespace

Properties::Properties(const ByteVector &header, long long firstGranule, long long lastGranule,
                       long long streamBytes, ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate)
{
  // The fields read below end at byte 56, so this check covers them all.
  if(header.size() < minimumHeaderSize)
    return;
  ByteReader r(header, versionIdOffset);
  d->speexVersion = r.s32le();
  r.skip(4); // header size
  d->sampleRate = r.s32le();
  r.skip(8); // mode, mode bitstream version
  d->channels = r.s32le();
  d->bitrateNominal = r.s32le();

  // Needs the sample rate read above, because granule positions count samples.
  const StreamLength length = streamLength(firstGranule, lastGranule, d->sampleRate, streamBytes);
  d->length = length.milliseconds;
  d->bitrate = length.bitrate;
  // No measured bitrate: 15200 bit/s declared becomes 15 kbit/s.
  if(d->bitrate == 0 && d->bitrateNominal > 0)
    d->bitrate = roundToInt(d->bitrateNominal / 1000.0);
}

Properties::~Properties() { delete d; }

int Properties::length() const { return lengthInSeconds(); }

int Properties::lengthInSeconds() const { return d->length / 1000; }

int Properties::lengthInMilliseconds() const { return d->length; }

int Properties::bitrate() const { return d->bitrate; }

int Properties::sampleRate() const { return d->sampleRate; }

int Properties::channels() const { return d->channels; }

int Properties::bitrateNominal() const { return d->bitrateNominal; }

int Properties::speexVersion() const { return d->speexVersion; }
