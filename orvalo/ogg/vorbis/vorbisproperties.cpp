/*
 * Decodes the Vorbis identification header and derives length and bitrate from the stream's
 * granule positions. The constructor fills the private object once and the accessors read from it;
 * a header that is too short or lacks the signature leaves its values at 0.
 */
#include "orvalo/ogg/vorbis/vorbisproperties.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/ogg/oggproperties_p.h"

using namespace Orvalo;
using namespace Vorbis;

class Vorbis::Properties::PropertiesPrivate
{
public:
  // In milliseconds; lengthInSeconds() drops the fraction, so 59999 gives 59.
  int length = 0;
  // In kbit/s, unlike the three declared bitrates below, which are in bit/s.
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int vorbisVersion = 0;
  int bitrateMaximum = 0;
  int bitrateNominal = 0;
  int bitrateMinimum = 0;
};

namespace {

// 7 signature bytes, 4 version, 1 channels, 4 sample rate and three 4-byte bitrates: 7 + 4 + 1 + 4
// + 12 = 28.
const unsigned int identificationSize = 28;

} // namespace

Properties::Properties(const ByteVector &identification, long long firstGranule,
                       long long lastGranule, long long streamBytes, ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate)
{
  ByteReader r(identification);
  // A passed signature leaves the reader at byte 7, where the version starts.
  if(identification.size() < identificationSize || !r.expect("\x01vorbis"))
    return;
  d->vorbisVersion = static_cast<int>(r.u32le());
  d->channels = r.u8();
  d->sampleRate = static_cast<int>(r.u32le());
  d->bitrateMaximum = r.s32le();
  d->bitrateNominal = r.s32le();
  d->bitrateMinimum = r.s32le();

  Ogg::StreamLength length =
      Ogg::streamLength(firstGranule, lastGranule, d->sampleRate, streamBytes);
  d->length = length.milliseconds;
  d->bitrate = length.bitrate;
  // Testing for more than 0 keeps a negative declared value out. 127600 bit/s gives 128, where
  // integer division would give 127.
  if(d->bitrate == 0 && d->bitrateNominal > 0)
    d->bitrate = Ogg::roundToInt(d->bitrateNominal / 1000.0);
}

Properties::~Properties() { delete d; }

int Properties::length() const { return lengthInSeconds(); }

int Properties::lengthInSeconds() const { return d->length / 1000; }

int Properties::lengthInMilliseconds() const { return d->length; }

int Properties::bitrate() const { return d->bitrate; }

int Properties::sampleRate() const { return d->sampleRate; }

int Properties::channels() const { return d->channels; }

int Properties::vorbisVersion() const { return d->vorbisVersion; }

int Properties::bitrateMaximum() const { return d->bitrateMaximum; }

int Properties::bitrateNominal() const { return d->bitrateNominal; }

int Properties::bitrateMinimum() const { return d->bitrateMinimum; }
