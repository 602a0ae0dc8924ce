#ifndef ORVALO_VORBISPROPERTIES_H
#define ORVALO_VORBISPROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"

namespace Orvalo {
namespace Vorbis {

//! Audio properties of an Ogg Vorbis stream.
/*!
 * The identification header gives the version, channels, sample rate and
 * the three bitrates the encoder declared.  The length is the granule
 * position of the last page minus that of the first, in samples; the
 * bitrate is the bytes behind the three header packets over that length,
 * else the nominal bitrate.
 */
class ORVALO_EXPORT Properties : public AudioProperties
{
public:
  //! \a identification is packet 0; the granule positions are those of the
  //! first and last page (-1 when unknown); \a streamBytes is the file
  //! length minus the three header packets.
  Properties(const ByteVector &identification, long long firstGranule, long long lastGranule,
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

  //! The Vorbis version of the identification header; 0 for every stream so far.
  int vorbisVersion() const;
  //! The declared bitrates in bit/s, 0 when not set.
  int bitrateMaximum() const;
  //! The nominal bitrate in bit/s, 0 when not set.
  int bitrateNominal() const;
  //! The minimum bitrate in bit/s, 0 when not set.
  int bitrateMinimum() const;

private:
  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace Vorbis
} // namespace Orvalo

#endif
