/*
 * Works out length, bitrate and format of an MPEG stream from its first frame, then from either
 * the VBR counts inside that frame or the end of the last one. read() fills the private record and
 * the getters only return from it, without going back to the stream. With no stream or no first
 * frame the record keeps its defaults: zeros and a null VBR header. The record owns the VBR
 * header, so the pointer from xingHeader() dies with the properties.
 */
#include "orvalo/mpeg/mpegproperties.h"

#include "orvalo/core/bytevector.h"
#include "orvalo/core/debug_p.h"
#include "orvalo/core/file.h"
#include "orvalo/core/recordpool_p.h"
#include "orvalo/mpeg/mpegframesearch_p.h"
#include "orvalo/mpeg/mpegproperties_p.h"
#include "orvalo/mpeg/xingheader.h"

#include <climits>

using namespace Orvalo;
using namespace MPEG;

class MPEG::Properties::PropertiesPrivate : public PooledRecord
{
public:
  ~PropertiesPrivate() { delete xingHeader; }

  XingHeader *xingHeader = nullptr;
  // In milliseconds; the getters for seconds divide it and drop the rest, so 10999 gives 10.
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int layer = 0;
  Header::Version version = Header::Mpeg1;
  Header::ChannelMode channelMode = Header::Stereo;
  bool protectionEnabled = false;
  bool isCopyrighted = false;
  bool isOriginal = false;
};

namespace {

// Rounds a non-negative value; counts from a damaged header can exceed an int.
int roundToInt(double value)
{
  // Adding a half and truncating rounds to nearest: 127.6 becomes 128.1, then 128. The limit is
  // tested before the cast because converting a double beyond the range of int is undefined.
  const double rounded = value + 0.5;
  return rounded >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(rounded);
}

} // namespace

// The public constructor, Properties(File *, ReadStyle), is defined with the
// file, which finds the input.
Properties::Properties(const PropertiesInput &input, ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate)
{
  read(input);
}

Properties::~Properties() { delete d; }

int Properties::length() const { return lengthInSeconds(); }

int Properties::lengthInSeconds() const { return d->length / 1000; }

int Properties::lengthInMilliseconds() const { return d->length; }

int Properties::bitrate() const { return d->bitrate; }

int Properties::sampleRate() const { return d->sampleRate; }

int Properties::channels() const { return d->channels; }

const XingHeader *Properties::xingHeader() const { return d->xingHeader; }

Header::Version Properties::version() const { return d->version; }

int Properties::layer() const { return d->layer; }

bool Properties::protectionEnabled() const { return d->protectionEnabled; }

Header::ChannelMode Properties::channelMode() const { return d->channelMode; }

bool Properties::isCopyrighted() const { return d->isCopyrighted; }

bool Properties::isOriginal() const { return d->isOriginal; }

void Properties::read(const PropertiesInput &input)
{
  Orvalo::File *file = input.stream;
  if(!file)
    return;

  const long first = input.firstFrame;
  if(first < 0) {
    ORVALO_DEBUG("MPEG::Properties: no MPEG frame found; no properties");
    return;
  }

  const Header firstHeader(file, first, false);

  // The VBR header, when there is one, lives inside the first frame.
  file->seek(first);
  // Kept only when valid, which means both counts are above zero; the divisions below rely on
  // that.
  auto *xing = new XingHeader(file->readBlock(firstHeader.frameLength()));
  if(xing->isValid())
    d->xingHeader = xing;
  else
    delete xing;

  if(d->xingHeader && firstHeader.samplesPerFrame() > 0 && firstHeader.sampleRate() > 0) {
    const double timePerFrame = firstHeader.samplesPerFrame() * 1000.0 / firstHeader.sampleRate();
    const double duration = timePerFrame * d->xingHeader->totalFrames();
    d->length = roundToInt(duration);
    // Bytes times 8 over milliseconds is kbit/s. 1000 frames of 1152 samples at 44100 Hz last
    // about 26122 ms, so 418000 bytes give 128.
    d->bitrate = roundToInt(d->xingHeader->totalSize() * 8.0 / duration);
  }
  else if(firstHeader.bitrate() > 0) {
    // No VBR header: assume a constant bitrate throughout.
    d->bitrate = firstHeader.bitrate();
    // Only streams without usable VBR counts pay for this backward search.
    const long last = previousFrameEnd(file, input.lastFrameSearch);
    if(last >= 0) {
      const Header lastHeader(file, last, false);
      const long streamLength = last - first + lastHeader.frameLength();
      if(streamLength > 0)
        d->length = roundToInt(streamLength * 8.0 / d->bitrate);
    }
    else {
      ORVALO_DEBUG("MPEG::Properties: no last frame found; the length is unknown");
    }
  }

  d->sampleRate = firstHeader.sampleRate();
  // Dual channel counts as two, like stereo and joint stereo.
  d->channels = firstHeader.channelMode() == Header::SingleChannel ? 1 : 2;
  d->version = firstHeader.version();
  d->layer = firstHeader.layer();
  d->protectionEnabled = firstHeader.protectionEnabled();
  d->channelMode = firstHeader.channelMode();
  d->isCopyrighted = firstHeader.isCopyrighted();
  d->isOriginal = firstHeader.isOriginal();
}
