#ifndef ORVALO_RELATIVEVOLUMEFRAME_H
#define ORVALO_RELATIVEVOLUMEFRAME_H

#include "orvalo/core/export.h"
#include "orvalo/core/list.h"
#include "orvalo/id3v2/id3v2frame.h"

namespace Orvalo {
namespace ID3v2 {

//! Relative volume adjustment ("RVA2", version 2.4 only): per channel a gain
//! in 1/512 dB and an optional peak.  Each channel type is kept once, in
//! ascending order.  The forms without a channel argument act on the master
//! volume.  Has no property mapping; dropped when a tag is written as 2.3.
class ORVALO_EXPORT RelativeVolumeFrame : public Frame
{
  friend class FrameFactory;

public:
  //! Any byte read is kept.
  enum ChannelType : unsigned char {
    Other = 0x00,
    MasterVolume = 0x01,
    FrontRight = 0x02,
    FrontLeft = 0x03,
    BackRight = 0x04,
    BackLeft = 0x05,
    FrontCentre = 0x06,
    BackCentre = 0x07,
    Subwoofer = 0x08
  };

  //! The peak as stored: a big-endian number of bitsRepresentingPeak bits.
  //! It is written as (bits + 7) / 8 bytes, the stored bytes cut or
  //! zero-padded to that length.
  struct PeakVolume
  {
    PeakVolume() : bitsRepresentingPeak(0) {}
    //! The number of bits of the peak value.
    unsigned char bitsRepresentingPeak;
    //! The peak value's bytes, big-endian.
    ByteVector peakVolume;
  };

  //! An empty "RVA2" frame: no channels, empty identification.
  RelativeVolumeFrame();
  //! Whole frame bytes with a version 2.4 header.
  explicit RelativeVolumeFrame(const ByteVector &data);
  ~RelativeVolumeFrame() override;

  //! The identification.
  String toString() const override;

  //! The channel types present, ascending.
  List<ChannelType> channels() const;

  //! Always MasterVolume; the setter does nothing.
  ChannelType channelType() const;
  //! Does nothing: every channel has its own adjustment.
  void setChannelType(ChannelType t);

  //! Gain in 1/512 dB; 0 for an absent channel.  Setting creates the channel.
  short volumeAdjustmentIndex(ChannelType type = MasterVolume) const;
  //! Sets the gain of \a type in 1/512 dB; creates the channel when absent.
  void setVolumeAdjustmentIndex(short index, ChannelType type = MasterVolume);

  //! Gain in dB (index / 512).  Setting truncates towards zero, within the
  //! range of the index.
  float volumeAdjustment(ChannelType type = MasterVolume) const;
  //! Sets the gain of \a type in dB; creates the channel when absent.
  void setVolumeAdjustment(float adjustment, ChannelType type = MasterVolume);

  //! 0 bits and no bytes for an absent channel.
  PeakVolume peakVolume(ChannelType type = MasterVolume) const;
  //! Sets the peak of \a type; creates the channel when absent.
  void setPeakVolume(const PeakVolume &peak, ChannelType type = MasterVolume);

  //! The identification that tells adjustments apart.
  String identification() const;
  //! Sets the identification.
  void setIdentification(const String &s);

protected:
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

  //! For the factory: takes ownership of the header read from the tag.
  RelativeVolumeFrame(const ByteVector &data, Header *h);

private:
  class RelativeVolumeFramePrivate;
  RelativeVolumeFramePrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
