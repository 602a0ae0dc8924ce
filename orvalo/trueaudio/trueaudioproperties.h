#ifndef ORVALO_TRUEAUDIOPROPERTIES_H
#define ORVALO_TRUEAUDIOPROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"

namespace Orvalo {

class ByteVector;

namespace TrueAudio {

//! The audio properties of a TrueAudio file, from its 18-byte header.
/*!
 * The header starts with "TTA" and a version digit; only version 1 is
 * decoded (a header of another version gives that version and nothing else).
 */
class ORVALO_EXPORT Properties : public AudioProperties
{
public:
  //! Decodes \a data, the bytes behind the ID3v2 tag; \a streamLength is the
  //! size of the audio (between the tags).
  Properties(const ByteVector &data, long streamLength, ReadStyle style = Average);
  ~Properties() override;

  //! Whole seconds.
  int length() const override;
  int lengthInSeconds() const override;
  int lengthInMilliseconds() const override;
  //! Kilobits per second, over the audio between the tags.
  int bitrate() const override;
  //! Hertz.
  int sampleRate() const override;
  int channels() const override;
  int bitsPerSample() const;
  //! Samples per channel.
  unsigned int sampleFrames() const;
  //! The header's version digit (1 for the files read); 0 without a header.
  int ttaVersion() const;

private:
  Properties(const Properties &) = delete;
  Properties &operator=(const Properties &) = delete;

  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace TrueAudio
} // namespace Orvalo

#endif
