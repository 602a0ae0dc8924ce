#include "orvalo/mp4/mp4properties.h"

#include <climits>

#include "orvalo/core/bytereader_p.h"

namespace Orvalo {
namespace MP4 {

namespace {

// Offsets inside the "stsd" atom: its header, version and flags and entry
// count take 16 bytes, then the first sample entry begins.
const unsigned int firstEntry = 16;
const unsigned int alacDescriptionSize = 88;

int toIntClamped(double v)
{
  if(v >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if(v <= 0.0)
    return 0;
  return static_cast<int>(v);
}

// An MPEG-4 descriptor length: up to four bytes of seven bits each, the top
// bit saying that another byte follows.
bool readDescriptorLength(ByteReader &r, unsigned int &length)
{
  length = 0;
  for(int i = 0; i < 4; ++i) {
    const unsigned char b = r.u8();
    length = (length << 7) | (b & 0x7f);
    if(!(b & 0x80))
      return r.ok();
  }
  return r.ok();
}

// The channel configuration of an AudioSpecificConfig (0 when it gives none
// or cannot be read): a 5-bit object type (31 escapes to 6 more bits), a
// 4-bit sampling frequency index (15 escapes to a 24-bit rate), then 4 bits.
int ascChannels(const ByteVector &asc)
{
  unsigned long long bits = 0;
  unsigned int have = 0;
  for(unsigned int i = 0; i < asc.size() && i < 8; ++i) {
    bits = (bits << 8) | static_cast<unsigned char>(asc[i]);
    have += 8;
  }
  unsigned int pos = 0;
  auto take = [&](unsigned int n) -> int {
    if(pos + n > have)
      return -1;
    pos += n;
    return static_cast<int>((bits >> (have - pos)) & ((1ULL << n) - 1));
  };
  int objectType = take(5);
  if(objectType == 31)
    objectType = take(6);
  const int frequencyIndex = take(4);
  if(frequencyIndex == 15)
    take(24);
  const int configuration = take(4);
  if(objectType < 0 || configuration <= 0)
    return 0;
  if(configuration <= 6)
    return configuration;
  return configuration == 7 ? 8 : 0;
}

} // namespace

class Properties::PropertiesPrivate
{
public:
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  bool encrypted = false;
  Codec codec = Unknown;
};

Properties::Properties(const ByteVector &mdhd, const ByteVector &stsd, long long mdatBytes,
                       ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate())
{
  read(mdhd, stsd, mdatBytes, 0);
}

Properties::Properties(const ByteVector &mdhd, const ByteVector &stsd, long long mdatBytes,
                       long long fragmentDuration, ReadStyle style) :
  AudioProperties(style), d(new PropertiesPrivate())
{
  read(mdhd, stsd, mdatBytes, fragmentDuration);
}

Properties::~Properties() { delete d; }

int Properties::length() const { return lengthInSeconds(); }

int Properties::lengthInSeconds() const { return d->length / 1000; }

int Properties::lengthInMilliseconds() const { return d->length; }

int Properties::bitrate() const { return d->bitrate; }

int Properties::sampleRate() const { return d->sampleRate; }

int Properties::channels() const { return d->channels; }

int Properties::bitsPerSample() const { return d->bitsPerSample; }

bool Properties::isEncrypted() const { return d->encrypted; }

Properties::Codec Properties::codec() const { return d->codec; }

void Properties::read(const ByteVector &mdhd, const ByteVector &stsd, long long mdatBytes,
                      long long fragmentDuration)
{
  // mdhd: version 1 carries 64-bit times, version 0 32-bit ones.
  ByteReader r(mdhd, 8);
  const unsigned char version = r.u8();
  unsigned int timeScale = 0;
  long long duration = 0;
  if(version == 1 && mdhd.size() >= 44) {
    r.seek(28);
    timeScale = r.u32be();
    duration = static_cast<long long>(r.u64be());
  }
  else if(version != 1 && mdhd.size() >= 32) {
    r.seek(20);
    timeScale = r.u32be();
    duration = r.u32be();
  }
  else
    return;
  if(fragmentDuration > 0 && duration >= 0)
    duration = fragmentDuration > LLONG_MAX - duration ? LLONG_MAX : duration + fragmentDuration;
  if(r.ok() && timeScale != 0 && duration > 0)
    d->length = toIntClamped(duration * 1000.0 / timeScale + 0.5);

  if(stsd.size() < firstEntry + 8)
    return;
  const ByteVector type = stsd.mid(firstEntry + 4, 4);
  if(type == "mp4a")
    readAAC(stsd, mdatBytes);
  else if(type == "alac" && stsd.size() == alacDescriptionSize && stsd.mid(56, 4) == "alac")
    readALAC(stsd, mdatBytes);

  // Every sample entry of the description: a "drms" one is an encrypted track.
  ByteReader entries(stsd, firstEntry);
  while(entries.has(8)) {
    const unsigned int entrySize = entries.u32be();
    if(entries.expect("drms"))
      d->encrypted = true;
    if(entrySize < 8)
      break;
    entries.skip(entrySize - 8);
  }
}

void Properties::readAAC(const ByteVector &stsd, long long mdatBytes)
{
  d->codec = AAC;

  // The AudioSampleEntry fields behind version, revision and vendor.
  ByteReader r(stsd, 40);
  d->channels = r.u16be();
  d->bitsPerSample = r.u16be();
  r.skip(2);
  d->sampleRate = static_cast<int>(r.u32be());
  if(!r.ok())
    return;

  // An "esds" child right behind the entry's fixed fields, holding an ES
  // descriptor (tag 3) and in it a decoder config descriptor (tag 4).
  if(stsd.size() < 65 || stsd.mid(56, 4) != "esds" || static_cast<unsigned char>(stsd[64]) != 0x03)
    return;
  const unsigned int p = stsd.containsAt(ByteVector("\x80\x80\x80", 3), 65) ? 72 : 69;
  if(p >= stsd.size() || static_cast<unsigned char>(stsd[p]) != 0x04)
    return;

  ByteReader config(stsd, p + 1);
  unsigned int configLength = 0;
  readDescriptorLength(config, configLength);
  config.skip(1 + 1 + 3 + 4); // object type, stream type, buffer size, maximum bitrate
  const unsigned int averageBitrate = config.u32be();
  if(!config.ok())
    return;
  if(averageBitrate != 0 || d->length <= 0)
    d->bitrate = toIntClamped(averageBitrate / 1000.0 + 0.5);
  else
    d->bitrate = toIntClamped(static_cast<double>(mdatBytes) * 8 / d->length);

  // The decoder specific info (tag 5) is the AudioSpecificConfig.
  if(config.u8() != 0x05)
    return;
  unsigned int ascLength = 0;
  if(!readDescriptorLength(config, ascLength))
    return;
  const ByteVector asc =
      config.bytes(ascLength < config.remaining() ? ascLength : config.remaining());
  const int channels = ascChannels(asc);
  if(channels > 0)
    d->channels = channels;
}

void Properties::readALAC(const ByteVector &stsd, long long mdatBytes)
{
  d->codec = ALAC;

  // The ALAC magic cookie in the "alac" child of the sample entry.
  ByteReader r(stsd, 69);
  d->bitsPerSample = r.u8();
  r.skip(3); // history, initial history, rice limit
  d->channels = r.u8();
  r.skip(2 + 4); // maximum run, maximum frame bytes
  const unsigned int averageBitrate = r.u32be();
  d->sampleRate = static_cast<int>(r.u32be());
  d->bitrate = toIntClamped(averageBitrate / 1000.0 + 0.5);
  if(d->bitrate == 0 && d->length > 0)
    d->bitrate = toIntClamped(static_cast<double>(mdatBytes) * 8 / d->length);
}

} // namespace MP4
} // namespace Orvalo
