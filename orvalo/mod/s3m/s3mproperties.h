#ifndef ORVALO_S3MPROPERTIES_H
#define ORVALO_S3MPROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"

namespace Orvalo {
namespace S3M {

//! The header values of a ScreamTracker 3 (S3M) module.
/*!
 * A module has no fixed duration, bitrate or sample rate; those are 0.  The
 * channels are the channel settings that are in use.  The file's reader
 * sets the values it found.
 */
class ORVALO_EXPORT Properties : public AudioProperties
{
public:
  //! All values 0; the style changes nothing.
  explicit Properties(ReadStyle style = Average);
  ~Properties() override;

  //! Always 0.
  int length() const override;
  //! Always 0.
  int lengthInSeconds() const override;
  //! Always 0.
  int lengthInMilliseconds() const override;
  //! Always 0.
  int bitrate() const override;
  //! Always 0.
  int sampleRate() const override;
  int channels() const override;
  //! Entries of the order list that are played.
  unsigned short lengthInPatterns() const;
  //! Bit 7 of the master volume byte.
  bool stereo() const;
  unsigned short sampleCount() const;
  unsigned short patternCount() const;
  unsigned short flags() const;
  unsigned short trackerVersion() const;
  unsigned short fileFormatVersion() const;
  unsigned char globalVolume() const;
  //! The master volume byte without its stereo bit.
  unsigned char masterVolume() const;
  //! The initial tempo (beats per minute).
  unsigned char tempo() const;
  //! The initial speed (ticks per row).
  unsigned char bpmSpeed() const;

  void setLengthInPatterns(unsigned short lengthInPatterns);
  void setChannels(int channels);
  void setStereo(bool stereo);
  void setSampleCount(unsigned short sampleCount);
  void setPatternCount(unsigned short patternCount);
  void setFlags(unsigned short flags);
  void setTrackerVersion(unsigned short trackerVersion);
  void setFileFormatVersion(unsigned short fileFormatVersion);
  void setGlobalVolume(unsigned char globalVolume);
  void setMasterVolume(unsigned char masterVolume);
  void setTempo(unsigned char tempo);
  void setBpmSpeed(unsigned char bpmSpeed);

private:
  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace S3M
} // namespace Orvalo

#endif
