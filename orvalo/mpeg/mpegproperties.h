#ifndef ORVALO_MPEGPROPERTIES_H
#define ORVALO_MPEGPROPERTIES_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"
#include "orvalo/mpeg/mpegheader.h"

namespace Orvalo {
namespace MPEG {

class File;
class XingHeader;
struct PropertiesInput;

//! Audio properties of an MPEG audio stream.
/*!
 * Everything comes from the first frame.  When that frame carries a valid
 * Xing, Info or VBRI header its frame and byte counts give the length and the
 * average bitrate; otherwise the stream is taken as constant bitrate and the
 * length follows from the distance between the first frame and the end of
 * the last one.
 */
class ORVALO_EXPORT Properties : public AudioProperties
{
public:
  //! Reads the properties of \a file's audio.  The style is accepted for
  //! symmetry with the other formats; it changes nothing.
  Properties(File *file, ReadStyle style = Average);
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

  //! The VBR header of the first frame, or null when it has no valid one.
  const XingHeader *xingHeader() const;

  //! The MPEG version of the first frame.
  Header::Version version() const;
  //! The layer of the first frame: 1, 2 or 3; 0 without frames.
  int layer() const;
  //! True when the first frame carries a CRC.
  bool protectionEnabled() const;
  //! The channel mode of the first frame.
  Header::ChannelMode channelMode() const;
  //! True when the first frame's copyright bit is set.
  bool isCopyrighted() const;
  //! True when the first frame's original bit is set.
  bool isOriginal() const;

private:
  // The file hands over what it found while reading its layout.
  friend class File;
  Properties(const PropertiesInput &input, ReadStyle style);
  void read(const PropertiesInput &input);

  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace MPEG
} // namespace Orvalo

#endif
