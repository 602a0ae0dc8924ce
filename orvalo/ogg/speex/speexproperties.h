#ifndef ORVALO_SPEEXPROPERTIES_H
#define ORVALO_SPEEXPROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"

namespace Orvalo {
namespace Ogg {
namespace Speex {

//! Audio properties of an Ogg Speex stream.
/*!
 * The 80-byte header ("Speex   ") gives the version, sample rate, channels
 * and nominal bitrate.  The length is the granule position of the last page
 * minus that of the first, in samples; the bitrate is the bytes behind the
 * two header packets over that length, else the nominal bitrate.
 */
class ORVALO_EXPORT Properties : public AudioProperties
{
public:
  //! \a header is packet 0; the granule positions are those of the first
  //! and last page (-1 when unknown); \a streamBytes is the file length
  //! minus the two header packets.  A header shorter than 64 bytes leaves
  //! everything 0.
  Properties(const ByteVector &header, long long firstGranule, long long lastGranule,
             long long streamBytes, ReadStyle style = Average);
  ~Properties() override;

  Properties(const Properties &) = delete;
  Properties &operator=(const Properties &) = delete;

  //! Whole seconds.
  int length() const override;
  int lengthInSeconds() const override;
  int lengthInMilliseconds() const override;
  //! In kbit/s.
  int bitrate() const override;
  int sampleRate() const override;
  int channels() const override;

  //! The declared bitrate in bit/s.
  int bitrateNominal() const;
  //! The version field of the identification header.
  int speexVersion() const;

private:
  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace Speex
} // namespace Ogg
} // namespace Orvalo

#endif
