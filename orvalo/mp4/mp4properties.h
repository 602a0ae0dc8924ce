#ifndef ORVALO_MP4_MP4PROPERTIES_H
#define ORVALO_MP4_MP4PROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"

namespace Orvalo {
namespace MP4 {

//! Audio properties of the first sound track of an MP4 file.
/*!
 * The file hands over what it found in that track: the whole "mdhd" atom
 * (time scale and duration give the length), the whole "stsd" atom (the
 * sample description: codec, channels, bits per sample, sample rate and the
 * bitrate that the encoder recorded) and the number of bytes in all "mdat"
 * atoms, from which the bitrate is worked out when the description gives
 * none.  An "mp4a" description is AAC, an "alac" one Apple Lossless; a
 * "drms" description marks the track as encrypted.
 *
 * In a fragmented file the moov holds few samples or none; the duration of
 * the movie fragments is added to that of "mdhd".
 *
 * The channel count of an AAC track comes from the AudioSpecificConfig in
 * its "esds" when that names one: writers put 2 into the sample entry of
 * mono tracks too.
 */
class ORVALO_EXPORT Properties : public AudioProperties
{
public:
  //! The audio codec of the track.
  enum Codec {
    Unknown = 0,
    AAC = 1,
    ALAC = 2
  };

  //! Reads the properties from the bytes of the track's "mdhd" and "stsd"
  //! atoms (each from its first header byte); either may be empty.
  Properties(const ByteVector &mdhd, const ByteVector &stsd, long long mdatBytes,
             ReadStyle style = Average);
  //! As above, for a fragmented file: \a fragmentDuration is the time that
  //! its movie fragments add to the samples of the moov, in the track's time
  //! scale (the one of "mdhd").
  Properties(const ByteVector &mdhd, const ByteVector &stsd, long long mdatBytes,
             long long fragmentDuration, ReadStyle style = Average);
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
  //! Bits per sample, where the sample description states them; else 0.
  int bitsPerSample() const;
  //! True when the sample description is of an encrypted kind.
  bool isEncrypted() const;
  //! The codec of the sample description.
  Codec codec() const;

private:
  void read(const ByteVector &mdhd, const ByteVector &stsd, long long mdatBytes,
            long long fragmentDuration);
  void readAAC(const ByteVector &stsd, long long mdatBytes);
  void readALAC(const ByteVector &stsd, long long mdatBytes);

  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace MP4
} // namespace Orvalo

#endif
