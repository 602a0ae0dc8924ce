#ifndef ORVALO_MPEGHEADER_H
#define ORVALO_MPEGHEADER_H

#include "orvalo/core/export.h"

#include <memory>

namespace Orvalo {

class ByteVector;
class File;

namespace MPEG {

//! The 4-byte header of one MPEG audio frame (MPEG-1, 2 and 2.5, layers I to III).
/*!
 * A header is a value: copies share the parsed fields.  It is valid only when
 * every field decoded to something the tables allow; with \a checkLength the
 * header of the next frame (frameLength() bytes on) must also agree in sync,
 * version, layer and sample rate, which weeds out most false syncs in audio
 * data and junk.
 */
class ORVALO_EXPORT Header
{
public:
  //! The MPEG version of the frame.
  enum Version {
    Mpeg1 = 0,
    Mpeg2 = 1,
    Mpeg2_5 = 2
  };

  //! How the channels are coded.
  enum ChannelMode {
    Stereo = 0,
    JointStereo = 1,
    DualChannel = 2,
    SingleChannel = 3
  };

  //! Parses the header at \a offset of \a file.
  Header(File *file, long offset, bool checkLength = true);
  //! An invalid header; the bytes are not examined.
  explicit Header(const ByteVector &data);
  //! A copy sharing \a h's fields.
  Header(const Header &h);
  virtual ~Header();

  //! Shares the fields of \a h.
  Header &operator=(const Header &h);

  //! True when the bytes hold a frame header (and, with checkLength, the next frame agrees).
  bool isValid() const;
  //! The MPEG version; Mpeg1 for an invalid header.
  Version version() const;
  //! 1, 2 or 3; 0 for an invalid header.
  int layer() const;
  //! A 16-bit CRC follows the header.
  bool protectionEnabled() const;
  //! In kbit/s.
  int bitrate() const;
  //! In Hz.
  int sampleRate() const;
  //! True when the frame has one padding slot.
  bool isPadded() const;
  //! The channel mode.
  ChannelMode channelMode() const;
  //! True when the copyright bit is set.
  bool isCopyrighted() const;
  //! True when the original bit is set.
  bool isOriginal() const;
  //! Bytes of the whole frame, header and padding included.
  int frameLength() const;
  //! Samples each frame carries: 384 for Layer I, 1152 for Layer II, 1152 (MPEG-1) or 576 for Layer
  //! III; 0 for an invalid header.
  int samplesPerFrame() const;

  //! Whether \a first and \a second (consecutive bytes) can start a frame
  //! header.  A second byte of 0xFF (MPEG-1 Layer I without CRC) looks like
  //! a run of 0xFF bytes as well: a header that starts so is valid only when
  //! the next frame's header agrees with it, whatever \a checkLength says.
  static bool isFrameSync(unsigned char first, unsigned char second)
  {
    return first == 0xFF && (second & 0xE0) == 0xE0;
  }

private:
  void parse(File *file, long offset, bool checkLength);

  class HeaderPrivate;
  std::shared_ptr<HeaderPrivate> d;
};

} // namespace MPEG
} // namespace Orvalo

#endif
