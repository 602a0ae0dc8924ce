#ifndef ORVALO_ASF_ASFPROPERTIES_H
#define ORVALO_ASF_ASFPROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorlist.h"
#include "orvalo/core/export.h"
#include "orvalo/core/string.h"

namespace Orvalo {
namespace ASF {

//! Audio properties of an ASF (WMA) file, from its header objects.
/*!
 * The length is the file properties' play duration less the preroll; the
 * sample rate, channels, bits per sample, bitrate and codec come from the
 * audio format of the last stream properties object; the codec name and
 * description from the first audio entry of the codec list.  A file holding
 * one of the content encryption objects is encrypted.
 */
class ORVALO_EXPORT Properties : public AudioProperties
{
public:
  //! The audio codecs, from the format tag of the stream.
  enum Codec {
    Unknown = 0,
    WMA1 = 1,
    WMA2 = 2,
    WMA9Pro = 3,
    WMA9Lossless = 4
  };

  //! All zero.
  Properties();
  //! Reads the data (behind the 24-byte object header) of the file
  //! properties object, of every stream properties object in file order and
  //! of the codec list; any may be empty.
  Properties(const ByteVector &fileProperties, const ByteVectorList &streamProperties,
             const ByteVector &codecList, bool encrypted, ReadStyle style = Average);
  ~Properties() override;

  Properties(const Properties &) = delete;
  Properties &operator=(const Properties &) = delete;

  //! Whole seconds.
  int length() const override;
  int lengthInSeconds() const override;
  int lengthInMilliseconds() const override;
  //! In kbit/s, from the average bytes per second of the stream.
  int bitrate() const override;
  int sampleRate() const override;
  int channels() const override;
  //! Bits per sample as the stream states them.
  int bitsPerSample() const;
  //! The codec of the stream's format tag.
  Codec codec() const;
  //! The name of the first audio codec in the codec list, or empty.
  String codecName() const;
  //! Its description, or empty.
  String codecDescription() const;
  //! True when the header holds a content encryption object.
  bool isEncrypted() const;

  //! Sets the length in milliseconds.
  void setLengthInMilliseconds(int value);
  //! Sets the bitrate in kbit/s.
  void setBitrate(int value);
  //! Sets the sample rate.
  void setSampleRate(int value);
  //! Sets the channel count.
  void setChannels(int value);
  //! Sets the bits per sample.
  void setBitsPerSample(int value);
  //! Sets the codec from a format tag: 0x0160 to 0x0163, anything else Unknown.
  void setCodec(int formatTag);
  //! Sets the codec name.
  void setCodecName(const String &value);
  //! Sets the codec description.
  void setCodecDescription(const String &value);
  //! Sets whether the file is encrypted.
  void setEncrypted(bool value);

private:
  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace ASF
} // namespace Orvalo

#endif
