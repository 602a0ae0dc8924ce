/*
 * Works out the length, bitrate and sample format of a Monkey's Audio stream from its "MAC "
 * header. The private constructor does the work: it finds the header, reads one of two layouts
 * chosen by the version, then derives length and bitrate from the sample count and the stream
 * size. The accessors return what it stored in the private record. A field that is not reached
 * stays 0, so a damaged header gives zeros, not an error.
 */
#include "orvalo/ape/apeproperties.h"

#include "orvalo/ape/apeproperties_p.h"
#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/file.h"

#include <climits>
#include <cstdint>

using namespace Orvalo;

class APE::Properties::PropertiesPrivate
{
public:
  // Milliseconds; lengthInSeconds() drops the fraction, so 1999 gives 1.
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int version = 0;
  int bitsPerSample = 0;
  unsigned int sampleFrames = 0;
};

namespace {

const unsigned int standardDescriptorSize = 52;
// No real descriptor comes near this; a larger one is damage.
const unsigned int maxDescriptorSize = 65536;

// Rounds half up for values of zero or more and caps at INT_MAX, since converting a double beyond
// the int range is undefined.
int roundToInt(double value)
{
  const double rounded = value + 0.5;
  return rounded >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(rounded);
}

// The version of the "MAC " header at \a offset, or -1.
int headerVersion(Orvalo::File *file, long long offset)
{
  file->seek(static_cast<long>(offset));
  ByteReader r(file->readBlock(6));
  if(!r.expect("MAC "))
    return -1;
  const int version = r.u16le();
  return r.ok() ? version : -1;
}

// Every frame but the last is full: 3 frames of 73728 with 1000 in the last give 2 * 73728 + 1000
// = 148456. totalFrames must not be 0, as the subtraction would wrap; both callers check that
// first.
unsigned int frameSamples(uint32_t totalFrames, uint32_t blocksPerFrame, uint32_t finalBlocks)
{
  const uint64_t samples =
      static_cast<uint64_t>(totalFrames - 1) * blocksPerFrame + static_cast<uint64_t>(finalBlocks);
  return samples > UINT32_MAX ? UINT32_MAX : static_cast<unsigned int>(samples);
}

} // namespace

APE::Properties::Properties(const PropertiesInput &input, ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate)
{
  Orvalo::File *file = input.stream;
  if(!file)
    return;
  long long offset = input.start;
  int version = headerVersion(file, offset);
  if(version < 0) {
    offset = file->find("MAC ", static_cast<long>(input.start));
    // The offset test has to come first, so that a failed search is not used as a position.
    if(offset < 0 || (version = headerVersion(file, offset)) < 0)
      return;
  }
  // Stored before the size checks below, so version() is known even when the rest of the header is
  // cut short.
  d->version = version;
  file->seek(static_cast<long>(offset + 6));
  // A header that runs into the end tags is cut short: the bytes behind it
  // are a tag's, and change with every save.
  const long long streamEnd = input.start + input.streamLength;

  if(version >= 3980) {
    // Six bytes are already read; these 2 and the next 44 complete the standard 52. A larger
    // descriptor has its extra bytes stepped over before the header is read.
    file->seek(2, Orvalo::File::Current);
    ByteReader descriptor(file->readBlock(44));
    const uint32_t descriptorSize = descriptor.u32le();
    if(!descriptor.ok() || descriptor.size() < 44 || descriptorSize > maxDescriptorSize)
      return;
    if(descriptorSize > standardDescriptorSize)
      file->seek(static_cast<long>(descriptorSize - standardDescriptorSize), Orvalo::File::Current);
    ByteReader r(file->readBlock(24));
    r.skip(4); // compression level, format flags
    const uint32_t blocksPerFrame = r.u32le();
    const uint32_t finalBlocks = r.u32le();
    const uint32_t totalFrames = r.u32le();
    const unsigned int bits = r.u16le();
    const unsigned int channels = r.u16le();
    const uint32_t rate = r.u32le();
    if(!r.ok() || file->tell() > streamEnd)
      return;
    d->bitsPerSample = static_cast<int>(bits);
    d->channels = static_cast<int>(channels);
    d->sampleRate = rate > INT_MAX ? 0 : static_cast<int>(rate);
    // Without frames the format fields above stay set; only sample count, length and bitrate
    // remain 0.
    if(totalFrames != 0)
      d->sampleFrames = frameSamples(totalFrames, blocksPerFrame, finalBlocks);
  }
  else {
    ByteReader r(file->readBlock(26));
    const unsigned int level = r.u16le();
    r.skip(2); // format flags
    const unsigned int channels = r.u16le();
    const uint32_t rate = r.u32le();
    r.skip(8); // header and terminating bytes
    const uint32_t totalFrames = r.u32le();
    const uint32_t finalBlocks = r.u32le();
    if(!r.ok() || totalFrames == 0 || file->tell() > streamEnd)
      return;
    uint32_t blocksPerFrame = 9216;
    if(version >= 3950)
      blocksPerFrame = 294912;
    else if(version >= 3900 || (version >= 3800 && level == 4000))
      blocksPerFrame = 73728;
    d->channels = static_cast<int>(channels);
    d->sampleRate = rate > INT_MAX ? 0 : static_cast<int>(rate);
    d->sampleFrames = frameSamples(totalFrames, blocksPerFrame, finalBlocks);
    // The WAV header the encoder kept: its format chunk gives the bits.
    file->seek(16, Orvalo::File::Current);
    ByteReader wav(file->readBlock(28));
    if(wav.expect("WAVEfmt ") && file->tell() <= streamEnd) {
      // Counted from "WAVE": 8 bytes of names, the 4-byte chunk size and 14 bytes of earlier
      // format fields put the bits per sample at 26.
      wav.seek(26);
      const unsigned int wavBits = wav.u16le();
      if(wav.ok())
        d->bitsPerSample = static_cast<int>(wavBits);
    }
  }

  if(d->sampleFrames > 0 && d->sampleRate > 0) {
    const double length = d->sampleFrames * 1000.0 / d->sampleRate;
    d->length = roundToInt(length);
    // Bits per millisecond are kilobits per second: 441000 frames at 44100 Hz last 10000 ms, and
    // 1000000 bytes over that time give 800.
    if(length > 0 && input.streamLength > 0)
      d->bitrate = roundToInt(static_cast<double>(input.streamLength) * 8.0 / length);
  }
}

APE::Properties::Properties(File *, ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate)
{}

APE::Properties::~Properties() { delete d; }

int APE::Properties::length() const { return lengthInSeconds(); }

int APE::Properties::lengthInSeconds() const { return d->length / 1000; }

int APE::Properties::lengthInMilliseconds() const { return d->length; }

int APE::Properties::bitrate() const { return d->bitrate; }

int APE::Properties::sampleRate() const { return d->sampleRate; }

int APE::Properties::channels() const { return d->channels; }

int APE::Properties::version() const { return d->version; }

int APE::Properties::bitsPerSample() const { return d->bitsPerSample; }

unsigned int APE::Properties::sampleFrames() const { return d->sampleFrames; }
