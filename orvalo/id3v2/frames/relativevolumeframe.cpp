/*
 * Keeps a gain and a peak per channel type and converts them to and from the field bytes of an
 * "RVA2" frame. The setters with a channel argument create missing entries in the channel map,
 * while the getters return defaults without adding any. Gains are stored as integer steps of 1/512
 * dB; the dB methods only convert and pass through the index methods. Each channel's peak length
 * is derived from its bit count in both directions.
 */
#include "orvalo/id3v2/frames/relativevolumeframe.h"

#include <cmath>

#include "orvalo/core/map.h"
#include "orvalo/core/recordpool_p.h"

using namespace Orvalo;
using namespace ID3v2;

namespace {

struct ChannelData
{
  short volumeAdjustment = 0;
  RelativeVolumeFrame::PeakVolume peakVolume;
};

// Rounds up to whole bytes: 0 bits need 0 bytes, 8 need 1, 9 need 2 and 255 need 32.
unsigned int peakBytes(unsigned char bits) { return (bits + 7U) / 8U; }

} // namespace

class RelativeVolumeFrame::RelativeVolumeFramePrivate : public PooledRecord
{
public:
  String identification;
  Map<ChannelType, ChannelData> channels;
};

RelativeVolumeFrame::RelativeVolumeFrame() : Frame("RVA2"), d(new RelativeVolumeFramePrivate) {}

RelativeVolumeFrame::RelativeVolumeFrame(const ByteVector &data) :
  Frame(data), d(new RelativeVolumeFramePrivate)
{
  setData(data);
}

RelativeVolumeFrame::RelativeVolumeFrame(const ByteVector &data, Header *h) :
  Frame(h), d(new RelativeVolumeFramePrivate)
{
  parseFields(fieldData(data));
}

RelativeVolumeFrame::~RelativeVolumeFrame() { delete d; }

String RelativeVolumeFrame::toString() const { return d->identification; }

List<RelativeVolumeFrame::ChannelType> RelativeVolumeFrame::channels() const
{
  List<ChannelType> l;
  for(const auto &channel : d->channels)
    l.append(channel.first);
  return l;
}

RelativeVolumeFrame::ChannelType RelativeVolumeFrame::channelType() const { return MasterVolume; }

void RelativeVolumeFrame::setChannelType(ChannelType) {}

short RelativeVolumeFrame::volumeAdjustmentIndex(ChannelType type) const
{
  const auto it = d->channels.find(type);
  return it != d->channels.end() ? it->second.volumeAdjustment : 0;
}

void RelativeVolumeFrame::setVolumeAdjustmentIndex(short index, ChannelType type)
{
  // The subscript creates an absent channel, whose peak then starts with 0 bits and no bytes.
  d->channels[type].volumeAdjustment = index;
}

float RelativeVolumeFrame::volumeAdjustment(ChannelType type) const
{
  return static_cast<float>(volumeAdjustmentIndex(type)) / 512.0f;
}

void RelativeVolumeFrame::setVolumeAdjustment(float adjustment, ChannelType type)
{
  // A float outside the range of short has no defined conversion.
  float index = std::trunc(adjustment * 512.0f);
  // The negated comparison also catches NaN, which fails every comparison and becomes 0. A gain of
  // 64 dB gives 32768 and is limited to 32767; -3 dB gives -1536.
  if(!(index >= -32768.0f))
    index = std::isnan(index) ? 0.0f : -32768.0f;
  else if(index > 32767.0f)
    index = 32767.0f;
  setVolumeAdjustmentIndex(static_cast<short>(index), type);
}

RelativeVolumeFrame::PeakVolume RelativeVolumeFrame::peakVolume(ChannelType type) const
{
  const auto it = d->channels.find(type);
  return it != d->channels.end() ? it->second.peakVolume : PeakVolume();
}

void RelativeVolumeFrame::setPeakVolume(const PeakVolume &peak, ChannelType type)
{
  d->channels[type].peakVolume = peak;
}

String RelativeVolumeFrame::identification() const { return d->identification; }

void RelativeVolumeFrame::setIdentification(const String &s) { d->identification = s; }

void RelativeVolumeFrame::parseFields(const ByteVector &data)
{
  // identification (Latin-1, terminated), then per channel: type (1),
  // adjustment (2, signed), bits representing peak (1), peak
  int pos = 0;
  d->identification = readStringField(data, String::Latin1, &pos);
  d->channels.clear();

  const unsigned int size = data.size();
  // Type, adjustment and bit count take 4 bytes, so a shorter rest cannot start a channel. The
  // bytes 01 FA 00 10 7F FF give the master volume an index of -1536, which is -3 dB, and a 16-bit
  // peak of 7F FF.
  while(size - pos >= 4) {
    const auto type = static_cast<ChannelType>(static_cast<unsigned char>(data[pos]));
    ChannelData channel;
    channel.volumeAdjustment = data.toShort(pos + 1, true);
    channel.peakVolume.bitsRepresentingPeak = static_cast<unsigned char>(data[pos + 3]);
    const unsigned int bytes = peakBytes(channel.peakVolume.bitsRepresentingPeak);
    channel.peakVolume.peakVolume = data.mid(pos + 4, bytes);
    d->channels.insert(type, channel);
    pos += 4;
    // Stops when the peak reaches or passes the end of the data. Without this, pos could exceed
    // size and the unsigned subtraction in the loop condition would wrap to a huge number. The
    // channel has already been stored by then.
    if(size - pos <= bytes)
      break;
    pos += bytes;
  }
}

ByteVector RelativeVolumeFrame::renderFields() const
{
  ByteVector v;
  v.append(d->identification.data(String::Latin1));
  v.append(textDelimiter(String::Latin1));
  for(const auto &channel : d->channels) {
    const PeakVolume &peak = channel.second.peakVolume;
    v.append(static_cast<char>(channel.first));
    v.append(ByteVector::fromShort(channel.second.volumeAdjustment, true));
    v.append(static_cast<char>(peak.bitsRepresentingPeak));
    // The peak's length follows from its bit count; a mismatch would shift
    // every later channel.
    ByteVector bytes = peak.peakVolume.mid(0, peakBytes(peak.bitsRepresentingPeak));
    // With 16 bits, a stored peak of 7F is written as 7F 00; with 8 bits, 7F FF is written as 7F.
    v.append(bytes.resize(peakBytes(peak.bitsRepresentingPeak), '\0'));
  }
  return v;
}
