/*
 * Walks the WavPack blocks from the start of a file and gathers the first frame: its initial block
 * supplies version, rate, sample count and bit depth, and its blocks with samples add up the
 * channels. Metadata is read only when the rate index or the DSD flag calls for it. If the header
 * has no total, a backward search for a final block supplies one. Length and bitrate come last,
 * since they need both the rate and the total. Damage ends the walk but keeps what was gathered
 * before it.
 */
#include "orvalo/wavpack/wavpackproperties.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/file.h"
#include "orvalo/wavpack/wavpackproperties_p.h"

#include <climits>

using namespace Orvalo;
using namespace WavPack;

class WavPack::Properties::PropertiesPrivate
{
public:
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int version = 0;
  int bitsPerSample = 0;
  bool lossless = false;
  unsigned int sampleFrames = 0;
};

namespace {

const unsigned int headerSize = 32;
// The size field leaves out the first 8 bytes of the block, so a bare 32-byte header has size 24
// and the next block starts at offset + 8 + size.
const unsigned int minBlockSize = 24;
const unsigned int maxBlockSize = 1048576;
const unsigned int minVersion = 0x402;
const unsigned int maxVersion = 0x410;

enum Flags : unsigned int {
  BytesPerSample = 0x3,
  Mono = 0x4,
  Hybrid = 0x8,
  InitialBlock = 0x800,
  FinalBlock = 0x1000,
  ShiftLSB = 13,
  ShiftMask = 0x1f << ShiftLSB,
  RateLSB = 23,
  RateMask = 0xfu << RateLSB,
  DSD = 0x80000000u
};

const unsigned int sampleRates[] = { 6000,  8000,  9600,  11025, 12000, 16000, 22050, 24000,
                                     32000, 44100, 48000, 64000, 88200, 96000, 192000 };
// One past the 15 table entries and the highest value of the four-bit index, so an index below it
// is inside the table.
const unsigned int customRateIndex = 15;

// An id byte holds the function in its low six bits and two flags above: 0x67 is SampleRate with
// OddSize.
enum MetadataId : unsigned int {
  FunctionMask = 0x3f,
  OddSize = 0x40,
  LargeBlock = 0x80,
  DSDBlock = 0x0e,
  SampleRate = 0x27
};

struct BlockHeader
{
  unsigned int blockSize = 0;
  unsigned int version = 0;
  unsigned int totalSamples = 0;
  unsigned int blockIndex = 0;
  unsigned int blockSamples = 0;
  unsigned int flags = 0;
};

// Checks only the identifier and that 32 bytes were there; sizes and versions are left to the
// callers. On false, h may be partly filled and must not be used.
bool parseHeader(const ByteVector &data, BlockHeader &h)
{
  ByteReader r(data);
  if(!r.expect("wvpk"))
    return false;
  h.blockSize = r.u32le();
  h.version = r.u16le();
  r.skip(2);
  h.totalSamples = r.u32le();
  h.blockIndex = r.u32le();
  h.blockSamples = r.u32le();
  h.flags = r.u32le();
  r.skip(4);
  return r.ok();
}

// The data of the first sub-block with \a function that \a accept takes,
// walking the metadata of a block; empty when there is none or the walk runs
// into damage.  The data is given at its stored, even length; \a odd says
// that its last byte is padding.
template <typename Accept>
ByteVector findMetadata(const ByteVector &data, unsigned int function, Accept accept,
                        bool *odd = nullptr)
{
  ByteReader r(data);
  while(r.has(2)) {
    const unsigned int id = r.u8();
    // Sizes count 16-bit words, in three bytes for a large sub-block and in one otherwise: a count
    // of 2 means 4 bytes.
    const unsigned long long words = (id & LargeBlock) ? r.u24le() : r.u8();
    const ByteVector block = r.bytes(words * 2);
    if(!r.ok())
      return ByteVector();
    const bool padded = (id & OddSize) != 0;
    if((id & FunctionMask) == function && accept(block, padded)) {
      if(odd)
        *odd = padded;
      return block;
    }
  }
  return ByteVector();
}

unsigned int customRate(const ByteVector &metadata)
{
  bool odd = false;
  // Both layouts are stored in 4 bytes: three of rate and one of padding, or four of rate.
  const ByteVector data = findMetadata(
      metadata, SampleRate, [](const ByteVector &block, bool) { return block.size() == 4; }, &odd);
  if(data.isEmpty())
    return 0;
  ByteReader r(data);
  unsigned int rate = r.u24le();
  // A fourth byte that is not padding holds bits 30..24.
  const unsigned int high = r.u8();
  // The bytes 00 77 01 with padding give 0x017700, or 96000. The 0x7f mask keeps the result within
  // 31 bits.
  if(!odd)
    rate |= (high & 0x7f) << 24;
  return rate;
}

unsigned int dsdShift(const ByteVector &metadata)
{
  const ByteVector data =
      findMetadata(metadata, DSDBlock, [](const ByteVector &block, bool padded) {
        // A padded block needs a second byte, as its last one is no data. The limit of 32 keeps a
        // 31-bit rate within 64 bits when shifted.
        return block.size() > (padded ? 1u : 0u) && static_cast<unsigned char>(block[0]) < 32;
      });
  return data.isEmpty() ? 0 : static_cast<unsigned char>(data[0]);
}

// Leaves the file behind the bytes read; the constructor relies on this to read the metadata
// straight after a header.
ByteVector readAt(Orvalo::File *file, long long offset, unsigned long length)
{
  file->seek(static_cast<long>(offset));
  return file->readBlock(length);
}

// The total sample count from the last final block in front of \a
// streamLength: its first sample plus its samples.  0 when none is found.
unsigned int finalIndex(Orvalo::File *file, long long streamLength)
{
  if(streamLength < headerSize)
    return 0;
  long position = file->rfind("wvpk", static_cast<long>(streamLength - 4));
  while(position >= 0) {
    BlockHeader h;
    // The four letters can also occur by chance in audio data, so a hit counts only with a
    // plausible header, and otherwise the search goes on backwards. A final block at index 88200
    // with 22050 samples gives 110250.
    if(parseHeader(readAt(file, position, headerSize), h) && h.version >= minVersion &&
       h.version <= maxVersion && h.blockSize >= minBlockSize && h.blockSize % 2 == 0 &&
       h.blockSize < maxBlockSize && h.blockSamples >= 1 && h.blockSamples <= 131072 &&
       (h.flags & FinalBlock))
      return h.blockIndex + h.blockSamples;
    // No whole header fits in front of this position; stopping here also keeps position - 4 from
    // going negative.
    if(position < static_cast<long>(headerSize))
      break;
    position = file->rfind("wvpk", position - 4);
  }
  return 0;
}

int roundToInt(double value)
{
  const double rounded = value + 0.5;
  return rounded >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(rounded);
}

} // namespace

WavPack::Properties::Properties(const PropertiesInput &input, ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate)
{
  Orvalo::File *file = input.stream;
  if(!file)
    return;

  long long offset = 0;
  for(;;) {
    BlockHeader h;
    if(!parseHeader(readAt(file, offset, headerSize), h))
      break;
    // Blocks without samples carry only metadata.
    if(h.blockSamples == 0) {
      offset += 8 + static_cast<long long>(h.blockSize);
      continue;
    }
    // Tested after the skip above, so the limits apply only to blocks with samples. The lower one
    // keeps the subtraction of minBlockSize below from wrapping.
    if(h.blockSize < minBlockSize || h.blockSize > maxBlockSize)
      break;

    const unsigned int rateIndex = (h.flags & RateMask) >> RateLSB;
    unsigned long long rate = rateIndex < customRateIndex ? sampleRates[rateIndex] : 0;
    if((h.flags & DSD) || rateIndex == customRateIndex) {
      // The size includes 24 of the 32 header bytes, so a block of size 1000 has 976 bytes of
      // metadata.
      const unsigned long rest = h.blockSize - minBlockSize;
      const ByteVector metadata = file->readBlock(rest);
      if(metadata.size() < rest)
        break;
      if(rateIndex == customRateIndex)
        rate = customRate(metadata);
      // Applied after a custom rate has been resolved, so it covers both sources: 88200 with a
      // shift of 5 becomes 2822400.
      if((h.flags & DSD) && rate > 0)
        rate <<= dsdShift(metadata);
    }

    if(h.flags & InitialBlock) {
      // Stored before the range check, so that an unsupported version can still be reported.
      d->version = static_cast<int>(h.version);
      if(h.version < minVersion || h.version > maxVersion)
        break;
      d->sampleRate = rate > INT_MAX ? 0 : static_cast<int>(rate);
      d->sampleFrames = h.totalSamples;
      d->lossless = !(h.flags & Hybrid);
      // A field value of 2 means 3 bytes, or 24 bits; a shift of 4 leaves 20.
      d->bitsPerSample = static_cast<int>(((h.flags & BytesPerSample) + 1) * 8) -
                         static_cast<int>((h.flags & ShiftMask) >> ShiftLSB);
    }
    // Blocks of stereo, mono, mono and stereo add up to 6 channels.
    d->channels += (h.flags & Mono) ? 1 : 2;

    // The frame is complete; going on would count the channels of the next frame again.
    if(h.flags & FinalBlock)
      break;
    offset += 8 + static_cast<long long>(h.blockSize);
  }

  // All bits set mark an unknown total. This has to be replaced before the length is computed; a
  // result of 0 leaves length and bitrate at 0.
  if(d->sampleFrames == 0xffffffffu)
    d->sampleFrames = finalIndex(file, input.streamLength);

  if(d->sampleFrames > 0 && d->sampleRate > 0) {
    const double length = d->sampleFrames * 1000.0 / d->sampleRate;
    d->length = roundToInt(length);
    if(length > 0)
      d->bitrate = roundToInt(static_cast<double>(input.streamLength) * 8.0 / length);
  }
}

WavPack::Properties::Properties(const ByteVector &, long, ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate)
{}

WavPack::Properties::~Properties() { delete d; }

int WavPack::Properties::length() const { return lengthInSeconds(); }

int WavPack::Properties::lengthInSeconds() const { return d->length / 1000; }

int WavPack::Properties::lengthInMilliseconds() const { return d->length; }

int WavPack::Properties::bitrate() const { return d->bitrate; }

int WavPack::Properties::sampleRate() const { return d->sampleRate; }

int WavPack::Properties::channels() const { return d->channels; }

int WavPack::Properties::version() const { return d->version; }

int WavPack::Properties::bitsPerSample() const { return d->bitsPerSample; }

bool WavPack::Properties::isLossless() const { return d->lossless; }

unsigned int WavPack::Properties::sampleFrames() const { return d->sampleFrames; }
