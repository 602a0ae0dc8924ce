#ifndef ORVALO_ITPROPERTIES_H
#define ORVALO_ITPROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"

namespace Orvalo {
namespace IT {

//! The header values of an Impulse Tracker (IT) module.
/*!
 * A module has no fixed duration, bitrate or sample rate; those are 0.  The
 * channels are those whose panning is below 128 and whose volume is not 0.
 * The file's reader sets the values it found.
 */
class ORVALO_EXPORT Properties : public AudioProperties
{
public:
  //! Bits of flags().
  enum Flags {
    Stereo = 1
  };
  //! Bits of special().
  enum Special {
    MessageAttached = 1
  };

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
  unsigned short instrumentCount() const;
  unsigned short sampleCount() const;
  unsigned short patternCount() const;
  unsigned short version() const;
  unsigned short compatibleVersion() const;
  //! Bit 0: stereo; see Flags.
  unsigned short flags() const;
  //! Bit 0: the file holds a song message.
  unsigned short special() const;
  unsigned char globalVolume() const;
  unsigned char mixVolume() const;
  //! The initial tempo (beats per minute).
  unsigned char tempo() const;
  //! The initial speed (ticks per row).
  unsigned char bpmSpeed() const;
  unsigned char panningSeparation() const;
  unsigned char pitchWheelDepth() const;
  //! Bit 0 of flags.
  bool stereo() const;

  void setChannels(int channels);
  void setLengthInPatterns(unsigned short lengthInPatterns);
  void setInstrumentCount(unsigned short instrumentCount);
  void setSampleCount(unsigned short sampleCount);
  void setPatternCount(unsigned short patternCount);
  void setVersion(unsigned short version);
  void setCompatibleVersion(unsigned short compatibleVersion);
  void setFlags(unsigned short flags);
  void setSpecial(unsigned short special);
  void setGlobalVolume(unsigned char globalVolume);
  void setMixVolume(unsigned char mixVolume);
  void setTempo(unsigned char tempo);
  void setBpmSpeed(unsigned char bpmSpeed);
  void setPanningSeparation(unsigned char panningSeparation);
  void setPitchWheelDepth(unsigned char pitchWheelDepth);

private:
  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace IT
} // namespace Orvalo

#endif
