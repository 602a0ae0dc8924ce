#ifndef ORVALO_AIFFPROPERTIES_H
#define ORVALO_AIFFPROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/string.h"

namespace Orvalo {
namespace RIFF {
namespace AIFF {

class File;

//! Audio properties of an AIFF or AIFC file, from its "COMM" and "SSND"
//! chunks.
/*!
 * The length is the "COMM" frame count over the 80-bit sample rate.  For
 * compressed AIFC data the count is what the writer stored there: IMA ADPCM
 * ("ima4") writers store the number of 34-byte packets of 64 frames each,
 * so such files report 1/64 of their playing time, as other header readers
 * do that take the field as it stands.
 */
class ORVALO_EXPORT Properties : public AudioProperties
{
public:
  //! Reads \a commData (the "COMM" chunk's data), with \a streamLength the
  //! bytes of the "SSND" chunk (pad byte included).  The style changes
  //! nothing.
  Properties(const ByteVector &commData, unsigned long long streamLength,
             ReadStyle style = Average);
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
  //! The 80-bit rate rounded to whole hertz.
  int sampleRate() const override;
  int channels() const override;

  //! Bits per sample as the "COMM" chunk states them.
  int bitsPerSample() const;
  //! The same as bitsPerSample().
  int sampleWidth() const;
  //! The number of sample frames as the "COMM" chunk states it.
  unsigned int sampleFrames() const;

  //! Whether the "COMM" chunk has the AIFC form (a compression type).
  bool isAiffC() const;
  //! The four-character AIFC compression type ("NONE", "sowt", "fl32",
  //! "ima4" ...); empty for plain AIFF.
  ByteVector compressionType() const;
  //! The AIFC compression name, such as "Signed integer (little-endian)".
  String compressionName() const;

private:
  void read(const ByteVector &commData, unsigned long long streamLength);

  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace AIFF
} // namespace RIFF
} // namespace Orvalo

#endif
