#ifndef ORVALO_OGGPAGE_H
#define ORVALO_OGGPAGE_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorlist.h"
#include "orvalo/core/export.h"
#include "orvalo/core/list.h"
#include "orvalo/ogg/oggpageheader.h"

namespace Orvalo {
namespace Ogg {

class File;

//! An Ogg page: a header and the packets, or packet pieces, it carries.
/*!
 * A page of a file reads its header at once and its body from the file on
 * every packets() and render() call, so the file must stay unchanged in that
 * range while the page is used.  A page built from packets holds them.
 */
class ORVALO_EXPORT Page
{
public:
  //! How a packet lies on the page; containsPacket() returns these as flags.
  enum ContainsPacketFlags {
    NotContained = 0x0000,
    //! The packet lies entirely on this page.
    WholePacket = 0x0001,
    FirstOnPage = 0x0002,
    LastOnPage = 0x0004
  };
  //! A set of ContainsPacketFlags.
  typedef int PacketPlacement;

  //! How paginate() lays packets out on pages.
  enum PaginationStrategy {
    //! All packets on one page when the segment table allows it.
    OnePage = 0,
    //! Every packet in pieces of at most 8160 bytes, one piece per page.
    SplitPackets = 1
  };

  //! The page at \a pageOffset of \a file.
  Page(File *file, long pageOffset);
  //! A new page holding \a packets.  Its granule position is 0, or -1 when
  //! no packet ends on it.
  Page(const ByteVectorList &packets, unsigned int streamSerialNumber, int pageNumber,
       bool firstPacketContinued = false, bool lastPacketCompleted = true,
       bool containsLastPacket = false);
  virtual ~Page();

  Page(const Page &) = delete;
  Page &operator=(const Page &) = delete;

  //! -1 for a page built from packets.
  long fileOffset() const;
  //! The page header; owned by the page.
  const PageHeader *header() const;
  //! The header, for adjusting a new page's fields before rendering.
  PageHeader *header();

  //! The page's sequence number in its stream.
  int pageSequenceNumber() const;
  //! Sets the sequence number written by render().
  void setPageSequenceNumber(int sequenceNumber);

  //! The stream-wide index of the first packet or piece on the page.
  int firstPacketIndex() const;
  //! Sets the stream-wide index of the first packet or piece on the page.
  void setFirstPacketIndex(int index);

  //! Whether and how packet \a index lies on this page.
  PacketPlacement containsPacket(int index) const;
  //! The number of packets or pieces that lie on the page.
  unsigned int packetCount() const;
  //! The packets or pieces on the page, read again from the file each time.
  ByteVectorList packets() const;
  //! Header size plus data size.
  int size() const;
  //! The whole page with its CRC.
  ByteVector render() const;

  //! Splits \a packets into new pages numbered from \a firstPage; the caller
  //! owns them.  OnePage falls back to SplitPackets when the packets need more
  //! than 255 lacing values.  Under SplitPackets an empty packet gets a page
  //! of its own, so that no packet is lost.
  static List<Page *> paginate(const ByteVectorList &packets, PaginationStrategy strategy,
                               unsigned int streamSerialNumber, int firstPage,
                               bool firstPacketContinued = false, bool lastPacketCompleted = true,
                               bool containsLastPacket = false);

  //! Always null; pages are not copied.
  Page *getCopyWithNewPageSequenceNumber(int sequenceNumber);

private:
  class PagePrivate;
  PagePrivate *d;
};

} // namespace Ogg
} // namespace Orvalo

#endif
