/*
 * Decodes the audio figures of a WMA file from raw header data handed in by the caller. The
 * constructor does all the parsing, with one reader per object whose state is tested before values
 * are kept, so a cut-off object leaves what was there before: zeros, or the figures of an earlier
 * stream. The getters and setters then work on that one private record.
 */
#include "orvalo/asf/asfproperties.h"

#include "orvalo/asf/asfattribute_p.h"
#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/bytevectorlist.h"

namespace Orvalo {
namespace ASF {

namespace {

const unsigned short audioCodecEntry = 2;

// The stream type of audio streams, F8699E40-5B4D-11CF-A8FD-00805F5C442B.
const ByteVector audioMedia("\x40\x9E\x69\xF8\x4D\x5B\xCF\x11\xA8\xFD\x00\x80\x5F\x5C\x44\x2B", 16);

// Cuts off the fraction, so callers that want rounding add 0.5 first: 127.6 arrives as 128.1 and
// gives 128. The bounds are tested before the cast because converting a double outside the int
// range is undefined.
int clampToInt(double value)
{
  if(value <= 0)
    return 0;
  if(value >= 2147483647.0)
    return 2147483647;
  return static_cast<int>(value);
}

} // namespace

class Properties::PropertiesPrivate
{
public:
  // In milliseconds; the getters for seconds divide it.
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  Codec codec = Unknown;
  String codecName;
  String codecDescription;
  bool encrypted = false;
};

Properties::Properties() : AudioProperties(Average), d(new PropertiesPrivate()) {}

Properties::Properties(const ByteVector &fileProperties, const ByteVectorList &streamProperties,
                       const ByteVector &codecList, bool encrypted, ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate())
{
  d->encrypted = encrypted;

  // File id (16), file size, creation date, packet count, then the play
  // duration in 100 ns units, the send duration and the preroll in ms.
  ByteReader f(fileProperties);
  f.skip(40);
  const unsigned long long duration = f.u64le();
  f.skip(8);
  const unsigned long long preroll = f.u64le();
  // A duration of 1,800,000,000 units is 180,000 ms; a preroll of 3,000 leaves 177,000.
  // Subtracting as doubles lets a preroll longer than the duration go negative and clamp to 0
  // instead of wrapping.
  if(f.ok())
    d->length =
        clampToInt(static_cast<double>(duration) / 10000.0 - static_cast<double>(preroll) + 0.5);

  // Stream type, error correction type, time offset, two lengths, flags and
  // a reserved field, then a WAVEFORMATEX for an audio stream.
  for(const ByteVector &stream : streamProperties) {
    ByteReader s(stream);
    if(s.bytes(16) != audioMedia)
      continue;
    // 16 + 8 + 4 + 4 + 2 + 4 bytes, up to the format tag.
    s.skip(38);
    const unsigned int formatTag = s.u16le();
    const unsigned int channels = s.u16le();
    const unsigned int sampleRate = s.u32le();
    const unsigned int bytesPerSecond = s.u32le();
    s.skip(2);
    const unsigned int bitsPerSample = s.u16le();
    // Tested before the first store, so a truncated stream changes nothing; a complete later audio
    // stream overwrites an earlier one.
    if(!s.ok())
      continue;
    setCodec(static_cast<int>(formatTag));
    d->channels = static_cast<int>(channels);
    d->sampleRate = clampToInt(sampleRate);
    d->bitrate = clampToInt(bytesPerSecond * 8.0 / 1000.0 + 0.5);
    d->bitsPerSample = static_cast<int>(bitsPerSample);
  }

  // A reserved GUID, the entry count, then the entries.
  ByteReader c(codecList);
  c.skip(16);
  unsigned int entries = c.u32le();
  // The end of the data also stops the loop, whatever the count says.
  while(c.ok() && entries-- > 0 && !c.atEnd()) {
    const unsigned int type = c.u16le();
    // Name and description lengths count 16-bit units, hence the doubling; the codec information
    // skipped after them is counted in bytes.
    const ByteVector name = c.bytes(2ULL * c.u16le());
    const ByteVector description = c.bytes(2ULL * c.u16le());
    c.skip(c.u16le());
    if(!c.ok())
      break;
    if(type == audioCodecEntry) {
      d->codecName = AttributeReader::text(name).stripWhiteSpace();
      d->codecDescription = AttributeReader::text(description).stripWhiteSpace();
      break;
    }
  }
}

Properties::~Properties() { delete d; }

int Properties::length() const { return lengthInSeconds(); }

// Drops the remainder: 177,900 ms gives 177.
int Properties::lengthInSeconds() const { return d->length / 1000; }

int Properties::lengthInMilliseconds() const { return d->length; }

int Properties::bitrate() const { return d->bitrate; }

int Properties::sampleRate() const { return d->sampleRate; }

int Properties::channels() const { return d->channels; }

int Properties::bitsPerSample() const { return d->bitsPerSample; }

Properties::Codec Properties::codec() const { return d->codec; }

String Properties::codecName() const { return d->codecName; }

String Properties::codecDescription() const { return d->codecDescription; }

bool Properties::isEncrypted() const { return d->encrypted; }

void Properties::setLengthInMilliseconds(int value) { d->length = value; }

void Properties::setBitrate(int value) { d->bitrate = value; }

void Properties::setSampleRate(int value) { d->sampleRate = value; }

void Properties::setChannels(int value) { d->channels = value; }

void Properties::setBitsPerSample(int value) { d->bitsPerSample = value; }

void Properties::setCodec(int formatTag)
{
  switch(formatTag) {
  case 0x0160:
    d->codec = WMA1;
    break;
  case 0x0161:
    d->codec = WMA2;
    break;
  case 0x0162:
    d->codec = WMA9Pro;
    break;
  case 0x0163:
    d->codec = WMA9Lossless;
    break;
  default:
    d->codec = Unknown;
    break;
  }
}

void Properties::setCodecName(const String &value) { d->codecName = value; }

void Properties::setCodecDescription(const String &value) { d->codecDescription = value; }

void Properties::setEncrypted(bool value) { d->encrypted = value; }

} // namespace ASF
} // namespace Orvalo
