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
  enum Version {
    Mpeg1 = 0,
    Mpeg2 = 1,
    Mpeg2_5 = 2
  };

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
  Header(const Header &h);
  virtual ~Header();

  Header &operator=(const Header &h);

  bool isValid() const;
  Version version() const;
  //! 1, 2 or 3; 0 for an invalid header.
  int layer() const;
  //! A 16-bit CRC follows the header.
  bool protectionEnabled() const;
  //! In kbit/s.
  int bitrate() const;
  //! In Hz.
  int sampleRate() const;
  bool isPadded() const;
  ChannelMode channelMode() const;
  bool isCopyrighted() const;
  bool isOriginal() const;
  //! Bytes of the whole frame, header and padding included.
  int frameLength() const;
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
