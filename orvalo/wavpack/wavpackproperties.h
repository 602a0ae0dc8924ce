#ifndef ORVALO_WAVPACKPROPERTIES_H
#define ORVALO_WAVPACKPROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"

namespace Orvalo {

class ByteVector;

namespace WavPack {

class File;
struct PropertiesInput;

//! The audio properties of a WavPack file, read from its block headers.
/*!
 * The first frame gives the format: its initial block the sample rate, the
 * bits per sample, whether the file is lossless and the total sample count;
 * its blocks together the channels (a multichannel file keeps one or two
 * channels per block).  A rate missing from the table is read from the
 * block's metadata, as is the shift of a DSD rate.  When the header does not
 * know the total (a file written to a pipe), it is that of the last block.
 */
class ORVALO_EXPORT Properties : public AudioProperties
{
public:
  //! Reads the blocks of \a file from its start; \a streamLength is where
  //! its audio ends (in front of the tags).
  Properties(File *file, long streamLength, ReadStyle style = Average);
  //! Leaves every property 0; for callers that have only bytes.
  Properties(const ByteVector &data, long streamLength, ReadStyle style = Average);
  ~Properties() override;

  //! Whole seconds.
  int length() const override;
  int lengthInSeconds() const override;
  int lengthInMilliseconds() const override;
  //! Kilobits per second, over the audio between the start and the tags.
  int bitrate() const override;
  //! Hertz; for DSD the bit rate of one channel.
  int sampleRate() const override;
  int channels() const override;
  //! The stream version of the first block (0x402 to 0x410 are read).
  int version() const;
  //! 8 times the bytes per sample, less the shift of the samples.
  int bitsPerSample() const;
  //! False for hybrid (lossy) files.
  bool isLossless() const;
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

} // namespace WavPack
} // namespace Orvalo

#endif
