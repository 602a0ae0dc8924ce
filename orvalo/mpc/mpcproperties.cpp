/*
 * Turns the header of a Musepack stream into duration, bitrate, sample rate and replay gain, all
 * worked out in the constructors; the getters do no parsing. The constructor that takes a file
 * looks at the first four bytes: "MPCK" makes it walk the packets itself, while other bytes are
 * gathered into a header block for the constructor that takes a byte vector, whose results it
 * copies. Both derive duration and bitrate through setLength(), which needs the sample rate first.
 * Parsing that stops early leaves the fields not yet set at 0.
 */
#include "orvalo/mpc/mpcproperties.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/file.h"
#include "orvalo/mpc/mpcproperties_p.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

using namespace Orvalo;

class MPC::Properties::PropertiesPrivate
{
public:
  int version = 0;
  // In milliseconds, so that bits divided by it give kbit/s directly.
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  // Stays 0 for an "MPCK" stream, where sampleFrames alone is filled.
  unsigned int totalFrames = 0;
  unsigned int sampleFrames = 0;
  int trackGain = 0;
  int trackPeak = 0;
  int albumGain = 0;
  int albumPeak = 0;
};

namespace {

const unsigned int sv7HeaderSize = 56;
const unsigned int frameSamples = 1152;
const unsigned int sampleRates[] = { 44100, 48000, 37800, 32000 };
// A size field longer than this is damage: no packet is that large.
const unsigned int maxSizeFieldLength = 9;

int roundToInt(double value)
{
  // The negated comparison sends NaN to 0 along with the negative values.
  if(!(value >= 0))
    return 0;
  const double rounded = value + 0.5;
  // The cap comes before the cast because converting a double outside the range of int is
  // undefined.
  return rounded >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(rounded);
}

// The variable-length number of a version 8 stream: 7 bits a byte, most
// significant first, while the high bit is set.
uint64_t readVarint(ByteReader &r, unsigned int *length = nullptr)
{
  uint64_t value = 0;
  unsigned int n = 0;
  for(;;) {
    const unsigned int byte = r.u8();
    // Nine bytes carry 63 bits, so the value cannot overflow. Callers must check the reader after
    // the call, since the 0 returned here is also a valid number.
    if(!r.ok() || ++n > maxSizeFieldLength) {
      r.fail();
      return 0;
    }
    // The bytes 0x81 0x00 give (1 << 7) | 0 = 128, with a length of 2.
    value = (value << 7) | (byte & 0x7f);
    if(!(byte & 0x80))
      break;
  }
  if(length)
    *length = n;
  return value;
}

// A template because PropertiesPrivate is a private nested class that a free function cannot name.
// At 44100 Hz, 441000 samples last 10000 ms, and a stream of 160000 bytes then has 1280000 / 10000
// = 128 kbit/s. With keepBitrate a nonzero bitrate from the header stands.
template <class Private>
void setLength(Private *d, double samples, long long streamLength, bool keepBitrate)
{
  if(d->sampleRate <= 0)
    return;
  const double length = samples * 1000.0 / d->sampleRate;
  d->length = roundToInt(length);
  if(length > 0 && !(keepBitrate && d->bitrate != 0))
    d->bitrate = roundToInt(static_cast<double>(streamLength) * 8.0 / length);
}

} // namespace

MPC::Properties::Properties(const PropertiesInput &input, ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate)
{
  Orvalo::File *file = input.stream;
  if(!file)
    return;
  // The header lies within the stream: end tags behind a stream cut short
  // are no part of it (else the tag a save appends would complete it).
  const long long end = input.streamLength > 0
                            ? std::min<long long>(file->length(), input.start + input.streamLength)
                            : file->length();
  file->seek(static_cast<long>(input.start));
  const ByteVector magic = file->readBlock(static_cast<unsigned long>(
      std::min<long long>(4, std::max<long long>(end - input.start, 0))));
  if(magic != "MPCK") {
    // The header block is at most 56 bytes and ends no later than the stream. The results are
    // copied by value, as the temporary object deletes its own private data.
    const long long rest = std::max<long long>(end - input.start - magic.size(), 0);
    const ByteVector header =
        magic +
        file->readBlock(static_cast<unsigned long>(std::min<long long>(sv7HeaderSize - 4, rest)));
    *this->d = *Properties(header, static_cast<long>(input.streamLength), style).d;
    return;
  }

  // The packets of a version 8 stream: the stream header, then the replay
  // gain in front of the audio packets.
  long long offset = input.start + 4;
  bool haveHeader = false;
  while(offset < end) {
    file->seek(static_cast<long>(offset));
    ByteReader r(file->readBlock(2 + maxSizeFieldLength));
    const ByteVector key = r.bytes(2);
    unsigned int sizeLength = 0;
    const uint64_t size = readVarint(r, &sizeLength);
    // The size counts the key and the size field themselves: "SH" with size byte 15 leaves 12 data
    // bytes. A smaller size would make the subtraction below wrap, and a size of 0 would keep the
    // loop on one packet forever.
    if(!r.ok() || size < 2 + sizeLength || size > static_cast<uint64_t>(end - offset))
      break;
    const auto dataSize = static_cast<unsigned long>(size - 2 - sizeLength);
    const long long dataStart = offset + 2 + sizeLength;
    offset += static_cast<long long>(size);

    if(key == "SH") {
      file->seek(static_cast<long>(dataStart));
      ByteReader sh(file->readBlock(dataSize));
      if(sh.size() < 6)
        break;
      sh.skip(4); // CRC
      d->version = sh.u8();
      const uint64_t samples = readVarint(sh);
      d->sampleFrames = static_cast<unsigned int>(samples);
      if(!sh.ok() || !sh.has(3))
        break;
      const uint64_t silence = readVarint(sh);
      if(!sh.ok() || !sh.has(2))
        break;
      const unsigned int flags = sh.u16be();
      // The top three bits select the rate and bits 4 to 7 hold the channels less one: 0x2010
      // means 48000 Hz and 2 channels. An index above 3 gives rate 0, and setLength() then does
      // nothing.
      const unsigned int rateIndex = flags >> 13;
      d->sampleRate = rateIndex < 4 ? static_cast<int>(sampleRates[rateIndex]) : 0;
      d->channels = static_cast<int>((flags >> 4) & 0xf) + 1;
      // Duration and bitrate leave the silence out, while sampleFrames keeps it.
      const auto audible = static_cast<uint32_t>(samples - silence);
      if(audible != 0)
        setLength(d, audible, input.streamLength, false);
      haveHeader = true;
    }
    else if(key == "RG") {
      file->seek(static_cast<long>(dataStart));
      ByteReader rg(file->readBlock(dataSize));
      // The version and four 16-bit values.
      if(rg.size() < 9)
        break;
      if(rg.u8() == 1) {
        d->trackGain = rg.s16be();
        d->trackPeak = rg.s16be();
        d->albumGain = rg.s16be();
        d->albumPeak = rg.s16be();
      }
      break;
    }
    // The audio begins, or the stream ends: no replay gain follows.
    else if(key == "SE" || (key == "AP" && haveHeader))
      break;
  }
}

MPC::Properties::Properties(const ByteVector &data, long streamLength, ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate)
{
  ByteReader r(data);
  if(data.startsWith("MP+")) {
    if(data.size() < 4)
      return;
    r.skip(3);
    // The low four bits alone are the version: 0x17 is version 7.
    d->version = r.u8() & 0xf;
    if(d->version < 7)
      return;
    d->totalFrames = r.u32le();
    r.seek(5);
    const uint32_t gapless = r.u32le();
    r.seek(8);
    const uint32_t flags = r.u32le();
    const unsigned int trackPeak = r.u16le();
    const int trackGain = r.s16le();
    const unsigned int albumPeak = r.u16le();
    const int albumGain = r.s16le();
    d->sampleRate = static_cast<int>(sampleRates[(flags >> 16) & 0x3]);
    d->channels = 2;

    // Gains and peaks to the scale version 8 stores them in.
    const auto gain = [](int g) {
      if(g == 0)
        return 0;
      // A gain of -350 becomes (3.5 + 64.82) * 256, rounded to 17490. Results that do not fit 16
      // unsigned bits become 0.
      const int v = static_cast<int>((g / -100.0 + 64.82) * 256 + 0.5);
      return v >= 0 && v <= 65535 ? v : 0;
    };
    const auto peak = [](unsigned int p) {
      // Zero is handled apart because its logarithm is minus infinity. A peak of 10000 gives 4 *
      // 20 * 256 = 20480.
      return p == 0 ? 0 : static_cast<int>(std::log10(static_cast<double>(p)) * 20 * 256 + 0.5);
    };
    d->trackGain = gain(trackGain);
    d->trackPeak = peak(trackPeak);
    d->albumGain = gain(albumGain);
    d->albumPeak = peak(albumPeak);

    // Widened before multiplying, as a 32-bit product would overflow from about 3.7 million
    // frames.
    const uint64_t frames = static_cast<uint64_t>(d->totalFrames) * frameSamples;
    if(gapless & 0x80000000u) {
      const uint64_t last = (gapless >> 20) & 0x7ff;
      d->sampleFrames = static_cast<unsigned int>(frames > last ? frames - last : 0);
      if(d->sampleFrames == 0)
        return;
    }
    else
      d->sampleFrames = static_cast<unsigned int>(frames > 576 ? frames - 576 : 0);
  }
  else {
    const uint32_t header = r.u32le();
    // The short count is the upper half of the same four bytes that are read whole as the long
    // count; the version decides which one applies.
    const unsigned int shortFrames = (r.skip(2), r.u16le());
    r.seek(4);
    const uint32_t longFrames = r.u32le();
    if(!r.ok() && data.size() < 8)
      return;
    // The header 0x40003000 yields bitrate 128 and version 6.
    d->bitrate = static_cast<int>(header >> 23);
    d->version = static_cast<int>((header >> 11) & 0x3ff);
    d->totalFrames = d->version >= 5 ? longFrames : shortFrames;
    d->sampleRate = 44100;
    d->channels = 2;
    const uint64_t frames = static_cast<uint64_t>(d->totalFrames) * frameSamples;
    d->sampleFrames = static_cast<unsigned int>(frames > 576 ? frames - 576 : 0);
  }
  // Keeps the bitrate of an old header; after an "MP+" header it is still 0 and gets computed.
  setLength(d, d->sampleFrames, streamLength, true);
}

MPC::Properties::~Properties() { delete d; }

int MPC::Properties::length() const { return lengthInSeconds(); }

// Whole seconds, rounded down: 1999 ms gives 1.
int MPC::Properties::lengthInSeconds() const { return d->length / 1000; }

int MPC::Properties::lengthInMilliseconds() const { return d->length; }

int MPC::Properties::bitrate() const { return d->bitrate; }

int MPC::Properties::sampleRate() const { return d->sampleRate; }

int MPC::Properties::channels() const { return d->channels; }

int MPC::Properties::mpcVersion() const { return d->version; }

unsigned int MPC::Properties::totalFrames() const { return d->totalFrames; }

unsigned int MPC::Properties::sampleFrames() const { return d->sampleFrames; }

int MPC::Properties::trackGain() const { return d->trackGain; }

int MPC::Properties::trackPeak() const { return d->trackPeak; }

int MPC::Properties::albumGain() const { return d->albumGain; }

int MPC::Properties::albumPeak() const { return d->albumPeak; }
