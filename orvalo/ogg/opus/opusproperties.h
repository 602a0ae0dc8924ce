#ifndef ORVALO_OPUSPROPERTIES_H
#define ORVALO_OPUSPROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"

namespace Orvalo {
namespace Ogg {
namespace Opus {

//! Audio properties of an Ogg Opus stream.
/*!
 * The identification header ("OpusHead") gives the version, channels, the
 * pre-skip and the sample rate of the input.  Opus always decodes at 48 kHz:
 * granule positions count 48 kHz samples, and the length is the last page's
 * position less the pre-skip and the first page's position.
 */
class ORVALO_EXPORT Properties : public AudioProperties
{
public:
  //! \a identification is packet 0; the granule positions are those of the
  //! first and last page (-1 when unknown); \a streamBytes is the file
  //! length minus the two header packets.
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
  //! Always 48000, the rate Opus decodes at.
  int sampleRate() const override;
  int channels() const override;

  //! The sample rate of the encoder's input, as the header records it.
  int inputSampleRate() const;
  //! The version field of the identification header.
  int opusVersion() const;

private:
  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace Opus
} // namespace Ogg
} // namespace Orvalo

#endif
