#ifndef ORVALO_MPCPROPERTIES_H
#define ORVALO_MPCPROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"

namespace Orvalo {

class ByteVector;

namespace MPC {

class File;
struct PropertiesInput;

//! The audio properties of a Musepack file, stream versions 4 to 8.
/*!
 * Version 8 files ("MPCK") are read from their stream header ("SH") and
 * replay-gain ("RG") packets, version 7 ("MP+") and older from their fixed
 * header.  The replay-gain values are given as the files store them for
 * version 8; version 7 values are converted to the same scale (gain:
 * (g / -100 + 64.82) * 256, peak: log10(p) * 20 * 256).
 */
class ORVALO_EXPORT Properties : public AudioProperties
{
public:
  //! Reads at the current position of \a file (behind a leading ID3v2
  //! tag); \a streamLength is the size of the audio.
  Properties(File *file, long streamLength, ReadStyle style = Average);
  //! Decodes \a data as a version 7 or older header.
  Properties(const ByteVector &data, long streamLength, ReadStyle style = Average);
  ~Properties() override;

  //! Whole seconds.
  int length() const override;
  int lengthInSeconds() const override;
  int lengthInMilliseconds() const override;
  //! Kilobits per second.
  int bitrate() const override;
  //! Hertz.
  int sampleRate() const override;
  int channels() const override;
  //! The stream version, 4 to 8; 0 without a header.
  int mpcVersion() const;
  //! The frames of 1152 samples (version 7 and older).
  unsigned int totalFrames() const;
  //! Samples per channel.
  unsigned int sampleFrames() const;
  int trackGain() const;
  int trackPeak() const;
  int albumGain() const;
  int albumPeak() const;

private:
  friend class File;
  Properties(const PropertiesInput &input, ReadStyle style);
  Properties(const Properties &) = delete;
  Properties &operator=(const Properties &) = delete;

  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace MPC
} // namespace Orvalo

#endif
