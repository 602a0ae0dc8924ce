#ifndef ORVALO_WAVPROPERTIES_H
#define ORVALO_WAVPROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"

namespace Orvalo {
namespace RIFF {
namespace WAV {

class File;

//! Audio properties of a WAV file, from its "fmt ", "data" and "fact" chunks.
/*!
 * For PCM, and for IEEE float without a "fact" count, the sample frames are
 * the audio bytes divided by the bytes of one frame; every other format
 * (ADPCM and the like) needs the frame count of its "fact" chunk.  The
 * extensible format (0xFFFE) counts only with its full 40-byte header, whose
 * sub-format then gives the format.  Without frames the byte rate of the
 * header gives length and bitrate.  Anything missing or malformed leaves
 * the values at 0.
 */
class ORVALO_EXPORT Properties : public AudioProperties
{
public:
  //! The format codes of the "fmt " chunk that the properties tell apart.
  enum Format {
    PCM = 1,
    IEEEFloat = 3,
    Extensible = 0xfffe
  };

  //! Reads \a formatData (the "fmt " chunk's data), with \a streamLength the
  //! bytes of the "data" chunk (pad byte included) and \a totalSamples the
  //! frame count of the "fact" chunk (0 when there is none).  The style
  //! changes nothing.
  Properties(const ByteVector &formatData, unsigned long long streamLength,
             unsigned int totalSamples, ReadStyle style = Average);
  //! Reads the chunks of \a file (through its chunk interface, as the file
  //! itself hands them over when it opens).
  explicit Properties(File *file, ReadStyle style = Average);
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

  //! Bits per sample as the "fmt " chunk states them.
  int bitsPerSample() const;
  //! The same as bitsPerSample().
  int sampleWidth() const;
  //! The number of sample frames: for PCM the data size over the frame size, for other formats the
  //! "fact" count.
  unsigned int sampleFrames() const;
  //! The format code (the sub-format for the extensible format): 1 for PCM,
  //! 3 for IEEE float, 2 for Microsoft ADPCM, 0x11 for IMA ADPCM, and so on.
  int format() const;

private:
  void read(const ByteVector &formatData, unsigned long long streamLength,
            unsigned int totalSamples);

  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace WAV
} // namespace RIFF
} // namespace Orvalo

#endif
