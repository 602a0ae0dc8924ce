#ifndef ORVALO_MPEGXINGHEADER_H
#define ORVALO_MPEGXINGHEADER_H

#include <cstddef>

#include "orvalo/core/export.h"
#include "orvalo/mpeg/mpegheader.h"

namespace Orvalo {

class ByteVector;

namespace MPEG {

//! The VBR header that encoders put into the first frame of a stream.
/*!
 * Two kinds are read: the "Xing" header (named "Info" when the stream is
 * CBR) and the "VBRI" header.  Both give the number of frames and of bytes of
 * the stream, from which the length and average bitrate follow without
 * reading every frame.
 */
class ORVALO_EXPORT XingHeader
{
public:
  //! Which kind of header was found.
  enum HeaderType {
    //! No usable header was found.
    Invalid = 0,
    //! A "Xing" or "Info" header.
    Xing = 1,
    VBRI = 2
  };

  //! Searches \a data, normally the whole first frame.
  explicit XingHeader(const ByteVector &data);
  virtual ~XingHeader();

  //! Headers come from the per-thread block pool, like the properties that hold them.
  static void *operator new(std::size_t size);
  //! Gives back a block from operator new.
  static void operator delete(void *block, std::size_t size) noexcept;

  XingHeader(const XingHeader &) = delete;
  XingHeader &operator=(const XingHeader &) = delete;

  //! A header was found and both counts are above zero.
  bool isValid() const;
  //! Frames of the stream, the one holding this header included.
  unsigned int totalFrames() const;
  //! Bytes of the stream.
  unsigned int totalSize() const;
  //! The kind of header found.
  HeaderType type() const;

  //! Kept for interface compatibility: the header is searched for, so always 0.
  static int xingHeaderOffset(Header::Version version, Header::ChannelMode channelMode);

private:
  void parse(const ByteVector &data);

  class XingHeaderPrivate;
  XingHeaderPrivate *d;
};

} // namespace MPEG
} // namespace Orvalo

#endif
