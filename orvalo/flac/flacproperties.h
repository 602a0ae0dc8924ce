#ifndef ORVALO_FLACPROPERTIES_H
#define ORVALO_FLACPROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"

namespace Orvalo {
namespace FLAC {

class File;

//! Audio properties from a FLAC STREAMINFO block.
/*!
 * Sample rate (20 bits), channels (3 bits, minus one), bits per sample (5
 * bits, minus one) and the 36-bit total sample count from bytes 10 to 17,
 * the MD5 signature of the unencoded audio from bytes 18 to 33.  The length
 * follows from the sample count and rate; the bitrate from the byte length
 * of the audio data that the file hands over.  Native FLAC files and Ogg FLAC
 * streams both build it.
 */
class ORVALO_EXPORT Properties : public AudioProperties
{
public:
  //! Reads \a data as a STREAMINFO block; \a streamLength is the byte length
  //! of the audio data.  Data shorter than 18 bytes leaves everything 0.
  Properties(const ByteVector &data, long streamLength, ReadStyle style = Average);
  //! Reads nothing: every value stays 0.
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
  //! Bits per sample, 4 to 32; 0 when the block was too short.
  int bitsPerSample() const;
  //! The same as bitsPerSample().
  int sampleWidth() const;
  //! The total sample count per channel, 0 when the encoder did not know it.
  unsigned long long sampleFrames() const;
  //! The 16-byte MD5 signature, empty when the block is too short for it.
  ByteVector signature() const;

private:
  void read(const ByteVector &data, long streamLength);

  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace FLAC
} // namespace Orvalo

#endif
