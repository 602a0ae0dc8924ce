#ifndef ORVALO_XMPROPERTIES_H
#define ORVALO_XMPROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"

namespace Orvalo {
namespace XM {

//! The header values of an Extended Module (XM) file.
/*!
 * A module has no fixed duration, bitrate or sample rate; those are 0.  The
 * file's reader sets the values it found; fields the file's header is too
 * short to hold stay 0.
 */
class ORVALO_EXPORT Properties : public AudioProperties
{
public:
  //! Flag bits of the header.
  enum Flags {
    //! Periods follow the linear frequency table (else the Amiga one).
    LinearFreqTable = 1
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

  //! The song length: entries of the order table.
  unsigned short lengthInPatterns() const;
  //! The format version, 0x0104 for the usual files.
  unsigned short version() const;
  unsigned short restartPosition() const;
  unsigned short patternCount() const;
  unsigned short instrumentCount() const;
  //! The samples of all instruments together.
  unsigned int sampleCount() const;
  unsigned short flags() const;
  //! Ticks per row.
  unsigned short tempo() const;
  //! Beats per minute.
  unsigned short bpmSpeed() const;

  void setLengthInPatterns(unsigned short lengthInPatterns);
  void setChannels(int channels);
  void setVersion(unsigned short version);
  void setRestartPosition(unsigned short restartPosition);
  void setPatternCount(unsigned short patternCount);
  void setInstrumentCount(unsigned short instrumentCount);
  void setSampleCount(unsigned int sampleCount);
  void setFlags(unsigned short flags);
  void setTempo(unsigned short tempo);
  void setBpmSpeed(unsigned short bpmSpeed);

private:
  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace XM
} // namespace Orvalo

#endif
