#ifndef ORVALO_OGGPAGEHEADER_H
#define ORVALO_OGGPAGEHEADER_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/list.h"

namespace Orvalo {
namespace Ogg {

class File;

//! The header of an Ogg page: 27 fixed bytes and the segment table.
/*!
 * "OggS", the structure version (0), the header type flags (0x01 the first
 * packet continues one of the previous page, 0x02 first page of the stream,
 * 0x04 last page), the granule position (signed 64-bit), the stream serial
 * number, the page sequence number, the CRC of the whole page and the
 * segment count, all little-endian, then one lacing value per segment.  A
 * packet's length is the sum of a run of lacing values ending with the first
 * below 255; a run of 255s at the end of the table is a packet continued on
 * the next page.
 *
 * size() and dataSize() come only from reading; a header filled in through
 * the setters reports 0 for both.
 */
class ORVALO_EXPORT PageHeader
{
public:
  //! Reads the header at \a pageOffset of \a file; with no file or a
  //! negative offset the header stays invalid.
  PageHeader(File *file = nullptr, long pageOffset = -1);
  virtual ~PageHeader();

  PageHeader(const PageHeader &) = delete;
  PageHeader &operator=(const PageHeader &) = delete;

  //! A read found the capture pattern and a whole non-empty segment table.
  bool isValid() const;

  //! The length of each packet or packet piece on the page, in order.
  List<int> packetSizes() const;
  //! Sets the lengths written into the segment table.
  void setPacketSizes(const List<int> &sizes);

  //! True when the page's first piece continues a packet from the page before.
  bool firstPacketContinued() const;
  //! Sets whether the first piece continues a packet.
  void setFirstPacketContinued(bool continued);
  //! The last entry of packetSizes() ends on this page.
  bool lastPacketCompleted() const;
  //! Sets whether the last piece ends its packet.
  void setLastPacketCompleted(bool completed);
  //! The flag as read; render() sets it from the sequence number instead.
  bool firstPageOfStream() const;
  //! Sets the first-page flag as read; render() does not use it.
  void setFirstPageOfStream(bool first);
  //! True when the page is flagged as the last of its stream.
  bool lastPageOfStream() const;
  //! Sets the last-page flag.
  void setLastPageOfStream(bool last);

  //! -1 on a page where no packet ends.
  long long absoluteGranularPosition() const;
  //! Sets the granule position; -1 for a page where no packet ends.
  void setAbsoluteGranularPosition(long long position);
  //! The page's sequence number in its stream.
  int pageSequenceNumber() const;
  //! Sets the sequence number.
  void setPageSequenceNumber(int sequenceNumber);
  //! The serial number of the page's stream.
  unsigned int streamSerialNumber() const;
  //! Sets the serial number.
  void setStreamSerialNumber(unsigned int serialNumber);

  //! 27 plus the segment count, as read.
  int size() const;
  //! The sum of the lacing values, as read.
  int dataSize() const;

  //! The header with its segment table; the CRC field is zero.
  ByteVector render() const;

private:
  friend class File;

  void read(File *file, long pageOffset);
  // Fills the header from \a data: the 27 fixed bytes and the segment table.
  void parse(const ByteVector &data);
  ByteVector lacingValues() const;

  class PageHeaderPrivate;
  PageHeaderPrivate *d;
};

} // namespace Ogg
} // namespace Orvalo

#endif
