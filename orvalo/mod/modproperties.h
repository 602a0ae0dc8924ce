#ifndef ORVALO_MODPROPERTIES_H
#define ORVALO_MODPROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"

namespace Orvalo {
namespace Mod {

//! What the header of a MOD file says: its channels, its number of
//! instrument records (31, or 15 for the oldest modules) and its song length
//! in patterns.
/*!
 * A module has no fixed duration, bitrate or sample rate; those are 0.  The
 * file's reader sets the values it found.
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
  //! The channels the format identifier names.
  int channels() const override;

  //! 31, or 15 for a module without a format identifier.
  unsigned int instrumentCount() const;
  //! The number of entries of the song's order list that are played.
  unsigned char lengthInPatterns() const;

  void setChannels(int channels);
  void setInstrumentCount(unsigned int instrumentCount);
  void setLengthInPatterns(unsigned char lengthInPatterns);

private:
  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace Mod
} // namespace Orvalo

#endif
