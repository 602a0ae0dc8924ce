#ifndef ORVALO_APEPROPERTIES_H
#define ORVALO_APEPROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"

namespace Orvalo {

namespace APE {

class File;
struct PropertiesInput;

//! The audio properties of a Monkey's Audio file, from its "MAC " header
//! (the descriptor layout of version 3980 and later, or the older one).
class ORVALO_EXPORT Properties : public AudioProperties
{
public:
  //! Reads the header at the current position of \a file (behind a leading
  //! ID3v2 tag), or at the first "MAC " behind it; \a streamLength is the
  //! size of the audio.
  Properties(File *file, long streamLength, ReadStyle style = Average);
  //! Leaves every property 0.
  Properties(File *file, ReadStyle style);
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
  //! The version times 1000 (3990 for 3.99); 0 without a header.
  int version() const;
  int bitsPerSample() const;
  //! Samples per channel.
  unsigned int sampleFrames() const;

private:
  friend class File;
  Properties(const PropertiesInput &input, ReadStyle style);
  Properties(const Properties &) = delete;
  Properties &operator=(const Properties &) = delete;

  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace APE
} // namespace Orvalo

#endif
