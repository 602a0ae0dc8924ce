#include "orvalo/mpeg/mpegheader.h"

#include "orvalo/core/bytevector.h"
#include "orvalo/core/file.h"

using namespace Orvalo;
using namespace MPEG;

class MPEG::Header::HeaderPrivate
{
public:
  bool isValid = false;
  Version version = Mpeg1;
  int layer = 0;
  bool protectionEnabled = false;
  int bitrate = 0;
  int sampleRate = 0;
  bool isPadded = false;
  ChannelMode channelMode = Stereo;
  bool isCopyrighted = false;
  bool isOriginal = false;
  int frameLength = 0;
  int samplesPerFrame = 0;
};

namespace {

// kbit/s by [MPEG-1 or not][layer - 1][index]; 0 is free format or forbidden.
const int bitrates[2][3][16] = {
  { // MPEG-1
    { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0 },
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0 },
    { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 }
  },
  { // MPEG-2 and 2.5
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0 },
    { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },
    { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 }
  }
};

const int sampleRates[3][4] = {
  { 44100, 48000, 32000, 0 }, // MPEG-1
  { 22050, 24000, 16000, 0 }, // MPEG-2
  { 11025, 12000, 8000, 0 }   // MPEG-2.5
};

// By [MPEG-1 or not][layer - 1].
const int samplesPerFrameTable[2][3] = {
  { 384, 1152, 1152 },
  { 384, 1152, 576 }
};

const int paddingSizes[3] = { 4, 1, 1 };

// Sync, version, layer and sample-rate index: what two frames of one stream share.
const unsigned int consistencyMask = 0xFFFE0C00;

} // namespace

Header::Header(File *file, long offset, bool checkLength)
  : d(std::make_shared<HeaderPrivate>())
{
  parse(file, offset, checkLength);
}

Header::Header(const ByteVector &)
  : d(std::make_shared<HeaderPrivate>())
{
}

Header::Header(const Header &h) = default;
Header::~Header() = default;
Header &Header::operator=(const Header &h) = default;

bool Header::isValid() const { return d->isValid; }
Header::Version Header::version() const { return d->version; }
int Header::layer() const { return d->layer; }
bool Header::protectionEnabled() const { return d->protectionEnabled; }
int Header::bitrate() const { return d->bitrate; }
int Header::sampleRate() const { return d->sampleRate; }
bool Header::isPadded() const { return d->isPadded; }
Header::ChannelMode Header::channelMode() const { return d->channelMode; }
bool Header::isCopyrighted() const { return d->isCopyrighted; }
bool Header::isOriginal() const { return d->isOriginal; }
int Header::frameLength() const { return d->frameLength; }
int Header::samplesPerFrame() const { return d->samplesPerFrame; }

void Header::parse(File *file, long offset, bool checkLength)
{
  if(!file || offset < 0)
    return;

  file->seek(offset);
  const ByteVector data = file->readBlock(4);
  if(data.size() < 4)
    return;

  const auto b1 = static_cast<unsigned char>(data[1]);
  const auto b2 = static_cast<unsigned char>(data[2]);
  const auto b3 = static_cast<unsigned char>(data[3]);

  if(!isFrameSync(static_cast<unsigned char>(data[0]), b1))
    return;

  switch((b1 >> 3) & 0x03) {
  case 0: d->version = Mpeg2_5; break;
  case 2: d->version = Mpeg2; break;
  case 3: d->version = Mpeg1; break;
  default: return;
  }

  const int layerBits = (b1 >> 1) & 0x03;
  if(layerBits == 0)
    return;
  d->layer = 4 - layerBits;

  d->protectionEnabled = (b1 & 0x01) == 0;

  const int row = d->version == Mpeg1 ? 0 : 1;
  d->bitrate = bitrates[row][d->layer - 1][b2 >> 4];
  if(d->bitrate == 0)
    return;

  d->sampleRate = sampleRates[d->version][(b2 >> 2) & 0x03];
  if(d->sampleRate == 0)
    return;

  d->channelMode = static_cast<ChannelMode>(b3 >> 6);
  d->isOriginal = (b3 & 0x04) != 0;
  d->isCopyrighted = (b3 & 0x08) != 0;

  d->samplesPerFrame = samplesPerFrameTable[row][d->layer - 1];
  d->isPadded = (b2 & 0x02) != 0;

  d->frameLength = d->samplesPerFrame * d->bitrate * 125 / d->sampleRate;
  if(d->isPadded)
    d->frameLength += paddingSizes[d->layer - 1];

  if(checkLength) {
    file->seek(offset + d->frameLength);
    const ByteVector next = file->readBlock(4);
    if(next.size() < 4)
      return;
    if((data.toUInt(0U, true) & consistencyMask) != (next.toUInt(0U, true) & consistencyMask))
      return;
  }

  d->isValid = true;
}
