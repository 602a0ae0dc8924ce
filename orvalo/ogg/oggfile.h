#ifndef ORVALO_OGGFILE_H
#define ORVALO_OGGFILE_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/file.h"
#include "orvalo/ogg/oggpageheader.h"

namespace Orvalo {

class IOStream;

namespace Ogg {

//! The base of the Ogg formats: packets over pages.
/*!
 * The packets of the file's first logical stream (the one whose page comes
 * first) are numbered from 0; pages of other streams, multiplexed with it or
 * chained after it, are passed over when reading and left as they are when
 * writing.  Pages are read only as far as the highest packet asked for.
 *
 * setPacket() keeps a replacement until save().  Saving rewrites only the
 * pages that carry a replaced packet: their packets, with the replacement in
 * place and the packets that shared those pages kept, are laid out again on
 * one page, or split over pages of at most 8160 bytes of body when they need
 * more than 255 lacing values.  Pages on which no packet ends get granule
 * position -1; the last new page on which a packet ends takes the granule
 * position of the old last page.  When the number of pages changes, the
 * rest of the file moves behind the new pages in one pass of large blocks,
 * and on the way the later pages of the stream get new sequence numbers and
 * CRCs (the CRC is mended from the change of the number alone, so a page
 * keeps a CRC that was wrong before); the bytes of their packets are not
 * touched.  Pages of other streams that lay between the rewritten ones
 * follow the new pages unchanged.
 *
 * The file keeps a small record per page read (its offset, sizes and
 * flags), not the page; the bytes read for a packet are dropped once the
 * packet is handed out.
 *
 * Every write is checked: save() is false when the file is read-only or the
 * stream refused a write.
 */
class ORVALO_EXPORT File : public Orvalo::File
{
public:
  ~File() override;

  //! Packet \a i, joined from all pages it spans, or its pending
  //! replacement; empty when the file does not hold it.
  ByteVector packet(unsigned int i);
  //! Records \a p as the replacement of packet \a i for the next save();
  //! nothing happens when the file does not hold packet \a i.
  void setPacket(unsigned int i, const ByteVector &p);

  //! The header of the file's first page, or null.
  const PageHeader *firstPageHeader();
  //! The header of the last page of the first stream, looked for backwards
  //! from the end over a bounded distance, or null.
  const PageHeader *lastPageHeader();

  //! Writes the pending packets.
  bool save() override;

protected:
  //! Opens \a file; for the subclasses of each codec.
  explicit File(const char *file);
  //! Works on \a stream, which is borrowed and must outlive the file.
  explicit File(IOStream *stream);

  //! The byte length of packet \a i from the page headers alone, without
  //! reading its bytes; 0 when the file does not hold it.
  unsigned int packetSize(unsigned int i);

  //! The offset just behind the page on which packet \a i ends, or -1.
  /*!
   * Behind the last header packet this is where the audio pages begin, so
   * the bytes from there to the end stay the same whatever size a saved
   * comment has.
   */
  long packetEndOffset(unsigned int i);
  //! The bytes behind the page on which the last header packet \a i ends;
  //! the file length less the header packets when that page is not found.
  long long audioBytes(unsigned int lastHeaderPacket);

private:
  bool readPages(unsigned int i);
  bool writePacket(unsigned int i, const ByteVector &packet);
  bool replaceAndRenumber(const ByteVector &data, long start, long replaced, int delta);

  class FilePrivate;
  FilePrivate *d;
};

} // namespace Ogg
} // namespace Orvalo

#endif
