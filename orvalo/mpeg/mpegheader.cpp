#include "orvalo/mpeg/mpegheader.h"

#include "orvalo/core/bytevector.h"
#include "orvalo/core/file.h"
#include "orvalo/core/poolallocator.h"
#include "orvalo/mpeg/mpegheader_p.h"

using namespace Orvalo;
using namespace MPEG;

namespace {

// kbit/s by [MPEG-1 or not][layer - 1][index]; 0 is free format or forbidden.
const int bitrates[2][3][16] = {
  { // MPEG-1
    { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0 },
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0 },
    { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 } },
  { // MPEG-2 and 2.5
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0 },
    { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },
    { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 } }
};

const int sampleRates[3][4] = {
  { 44100, 48000, 32000, 0 }, // MPEG-1
  { 22050, 24000, 16000, 0 }, // MPEG-2
  { 11025, 12000, 8000, 0 }   // MPEG-2.5
};

// By [MPEG-1 or not][layer - 1].
const int samplesPerFrameTable[2][3] = { { 384, 1152, 1152 }, { 384, 1152, 576 } };

// Sync, version, layer and sample-rate index: what two frames of one stream share.
const unsigned int consistencyMask = 0xFFFE0C00;

// The fields of one header, decoded step by step as far as they are valid.
struct FrameFields
{
  Header::Version version = Header::Mpeg1;
  int layer = 0;
  bool protectionEnabled = false;
  int bitrate = 0;
  int sampleRate = 0;
  bool isPadded = false;
  Header::ChannelMode channelMode = Header::Stereo;
  bool isCopyrighted = false;
  bool isOriginal = false;
  int frameLength = 0;
  int samplesPerFrame = 0;
};

// Fills f from the 4 bytes at h; false at the first field that is not allowed,
// leaving the later fields at their defaults.
bool decode(const unsigned char *h, FrameFields &f)
{
  if(!Header::isFrameSync(h[0], h[1]))
    return false;

  switch((h[1] >> 3) & 0x03) {
  case 0:
    f.version = Header::Mpeg2_5;
    break;
  case 2:
    f.version = Header::Mpeg2;
    break;
  case 3:
    f.version = Header::Mpeg1;
    break;
  default:
    return false;
  }

  const int layerBits = (h[1] >> 1) & 0x03;
  if(layerBits == 0)
    return false;
  f.layer = 4 - layerBits;

  f.protectionEnabled = (h[1] & 0x01) == 0;

  const int row = f.version == Header::Mpeg1 ? 0 : 1;
  f.bitrate = bitrates[row][f.layer - 1][h[2] >> 4];
  if(f.bitrate == 0)
    return false;

  f.sampleRate = sampleRates[f.version][(h[2] >> 2) & 0x03];
  if(f.sampleRate == 0)
    return false;

  f.channelMode = static_cast<Header::ChannelMode>(h[3] >> 6);
  f.isOriginal = (h[3] & 0x04) != 0;
  f.isCopyrighted = (h[3] & 0x08) != 0;

  f.samplesPerFrame = samplesPerFrameTable[row][f.layer - 1];
  f.isPadded = (h[2] & 0x02) != 0;

  if(f.layer == 1) {
    // Layer I frames are made of 4-byte slots, 12 × bitrate / sampleRate of
    // them, plus one when padded.
    f.frameLength = (12000 * f.bitrate / f.sampleRate + (f.isPadded ? 1 : 0)) * 4;
  }
  else {
    // Layers II and III count bytes; padding adds one.
    f.frameLength = f.samplesPerFrame * f.bitrate * 125 / f.sampleRate + (f.isPadded ? 1 : 0);
  }
  return true;
}

unsigned int bigEndian(const unsigned char *h)
{
  return static_cast<unsigned int>(h[0]) << 24 | static_cast<unsigned int>(h[1]) << 16 |
         static_cast<unsigned int>(h[2]) << 8 | h[3];
}

} // namespace

class MPEG::Header::HeaderPrivate : public FrameFields
{
public:
  bool isValid = false;
};

int MPEG::frameLengthOf(const unsigned char *header)
{
  FrameFields f;
  return decode(header, f) ? f.frameLength : 0;
}

bool MPEG::sameStream(const unsigned char *header, const unsigned char *next)
{
  return (bigEndian(header) & consistencyMask) == (bigEndian(next) & consistencyMask);
}

// The fields and their share count in one pooled block: headers are made
// and dropped by the dozen while a file's frames are searched.
Header::Header(File *file, long offset, bool checkLength) :
  d(std::allocate_shared<HeaderPrivate>(PoolAllocator<HeaderPrivate>()))
{
  parse(file, offset, checkLength);
}

Header::Header(const ByteVector &) :
  d(std::allocate_shared<HeaderPrivate>(PoolAllocator<HeaderPrivate>()))
{}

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

  const auto *h = reinterpret_cast<const unsigned char *>(data.data());
  if(!decode(h, *d))
    return;

  // A second byte of 0xFF (MPEG-1 Layer I without CRC) is also what a run of
  // 0xFF bytes gives: such a header counts only when the next one agrees.
  if(checkLength || h[1] == 0xFF) {
    file->seek(offset + d->frameLength);
    const ByteVector next = file->readBlock(4);
    if(next.size() < 4 || !sameStream(h, reinterpret_cast<const unsigned char *>(next.data())))
      return;
  }

  d->isValid = true;
}
