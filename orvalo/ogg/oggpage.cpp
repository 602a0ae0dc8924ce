/*
 * Lays packets out on Ogg pages, renders pages to bytes and reads the packets of a page back from
 * a file. A page takes its body from the list it was built with or, when that list is empty, from
 * the file range behind its header. paginate() picks the layout and creates the pages, the header
 * derives the segment table from the packet sizes, and render() joins header and body before
 * filling in the checksum. The first packet index has to be set before containsPacket() can give a
 * meaningful answer.
 */
#include "orvalo/ogg/oggpage.h"

#include "orvalo/ogg/oggfile.h"

using namespace Orvalo;
using namespace Ogg;

class Ogg::Page::PagePrivate
{
public:
  PagePrivate(File *f = nullptr, long offset = -1) : file(f), fileOffset(offset), header(f, offset)
  {}

  File *file;
  long fileOffset;
  PageHeader header;
  int firstPacketIndex = -1;
  // Empty for a page read from a file; packets() and render() go by this to decide whether they
  // need the file.
  ByteVectorList packets;
};

namespace {

// 32 lacing values of 255: every piece but the last of a split packet.
const unsigned int splitSize = 32 * 255;
// The header stores the segment count in a single byte.
const unsigned int maxSegments = 255;
// Before the CRC come 4 bytes of capture pattern, 1 of version, 1 of flags, 8 of granule position,
// 4 of serial number and 4 of sequence number.
const unsigned int crcOffset = 22;

} // namespace

Page::Page(File *file, long pageOffset) : d(new PagePrivate(file, pageOffset)) {}

Page::Page(const ByteVectorList &packets, unsigned int streamSerialNumber, int pageNumber,
           bool firstPacketContinued, bool lastPacketCompleted, bool containsLastPacket) :
  d(new PagePrivate)
{
  PageHeader &h = d->header;
  h.setFirstPageOfStream(pageNumber == 0 && !firstPacketContinued);
  h.setLastPageOfStream(containsLastPacket);
  h.setFirstPacketContinued(firstPacketContinued);
  h.setLastPacketCompleted(lastPacketCompleted);
  h.setStreamSerialNumber(streamSerialNumber);
  h.setPageSequenceNumber(pageNumber);

  List<int> sizes;
  for(const ByteVector &p : packets)
    sizes.append(static_cast<int>(p.size()));
  h.setPacketSizes(sizes);
  // With two or more packets the first one ends here even if the last does not, so only a lone
  // unfinished piece gets -1.
  if(!lastPacketCompleted && packets.size() < 2)
    h.setAbsoluteGranularPosition(-1);

  d->packets = packets;
}

Page::~Page() { delete d; }

long Page::fileOffset() const { return d->fileOffset; }

const PageHeader *Page::header() const { return &d->header; }

PageHeader *Page::header() { return &d->header; }

int Page::pageSequenceNumber() const { return d->header.pageSequenceNumber(); }

void Page::setPageSequenceNumber(int sequenceNumber)
{
  d->header.setPageSequenceNumber(sequenceNumber);
}

int Page::firstPacketIndex() const { return d->firstPacketIndex; }

void Page::setFirstPacketIndex(int index) { d->firstPacketIndex = index; }

Page::PacketPlacement Page::containsPacket(int index) const
{
  const int count = static_cast<int>(packetCount());
  const int first = d->firstPacketIndex;
  // With first index 5 and three packets the page covers 5 to 7: 7 is LastOnPage and 8 is not
  // contained.
  const int last = first + count - 1;
  if(count == 0 || index < first || index > last)
    return NotContained;

  PacketPlacement flags = NotContained;
  if(index == first)
    flags |= FirstOnPage;
  if(index == last)
    flags |= LastOnPage;

  const bool continued = d->header.firstPacketContinued();
  const bool completed = d->header.lastPacketCompleted();
  // A lone packet touches both ends of the page and is whole only if it neither continues nor is
  // continued. Among several, the first depends only on the start, the last only on the end, and
  // those between are whole.
  if(count == 1) {
    if(!continued && completed)
      flags |= WholePacket;
  }
  else if((index == first && !continued) || (index == last && completed) ||
          (index != first && index != last)) {
    flags |= WholePacket;
  }
  return flags;
}

unsigned int Page::packetCount() const { return d->header.packetSizes().size(); }

ByteVectorList Page::packets() const
{
  if(!d->packets.isEmpty())
    return d->packets;

  ByteVectorList list;
  if(!d->file || !d->header.isValid())
    return list;

  // One read for the whole body; the packets are slices of it.
  d->file->seek(d->fileOffset + d->header.size());
  const ByteVector body = d->file->readBlock(static_cast<unsigned long>(d->header.dataSize()));
  unsigned int pos = 0;
  for(int size : d->header.packetSizes()) {
    const unsigned int n = static_cast<unsigned int>(size);
    // After a short read the missing packets come out empty, so positions in the list still match
    // packetSizes().
    list.append(pos < body.size() ? body.mid(pos, n) : ByteVector());
    pos += n;
  }
  return list;
}

int Page::size() const { return d->header.size() + d->header.dataSize(); }

ByteVector Page::render() const
{
  ByteVector data = d->header.render();

  if(d->packets.isEmpty()) {
    if(d->file && d->header.isValid()) {
      d->file->seek(d->fileOffset + d->header.size());
      data.append(d->file->readBlock(static_cast<unsigned long>(d->header.dataSize())));
    }
  }
  else {
    for(const ByteVector &p : d->packets)
      data.append(p);
  }

  // The checksum covers the whole page with the CRC field still zero, as the header renders it, so
  // it must be taken before these four bytes are patched in.
  const ByteVector crc = ByteVector::fromUInt(data.checksum(), false);
  for(unsigned int i = 0; i < 4; ++i)
    data[static_cast<int>(crcOffset + i)] = crc[static_cast<int>(i)];
  return data;
}

List<Page *> Page::paginate(const ByteVectorList &packets, PaginationStrategy strategy,
                            unsigned int streamSerialNumber, int firstPage,
                            bool firstPacketContinued, bool lastPacketCompleted,
                            bool containsLastPacket)
{
  List<Page *> pages;

  if(strategy == OnePage) {
    unsigned long long segments = 0;
    // Each full 255 bytes take one lacing value and a closing value follows: 254 bytes need 1, 255
    // bytes need 2 (255 and 0).
    for(const ByteVector &p : packets)
      segments += p.size() / 255 + 1;
    if(segments > maxSegments)
      strategy = SplitPackets;
  }

  if(strategy == OnePage) {
    pages.append(new Page(packets, streamSerialNumber, firstPage, firstPacketContinued,
                          lastPacketCompleted, containsLastPacket));
    return pages;
  }

  int pageNumber = firstPage;
  unsigned int index = 0;
  const unsigned int count = packets.size();
  for(const ByteVector &packet : packets) {
    ++index;
    const bool lastInList = index == count;
    bool continued = firstPacketContinued && index == 1;
    // An empty packet still needs its page (one lacing value of 0): without
    // it every later packet would move to a lower index.
    unsigned int pos = 0;
    // A packet of 20000 bytes gives pieces of 8160, 8160 and 3680. The first two are marked as not
    // completed, the last two as continued.
    do {
      const bool lastSplit = packet.size() - pos <= splitSize;
      ByteVectorList piece;
      piece.append(packet.mid(pos, splitSize));
      pages.append(new Page(piece, streamSerialNumber, pageNumber, continued,
                            lastSplit && (lastInList ? lastPacketCompleted : true),
                            lastSplit && containsLastPacket && lastInList));
      ++pageNumber;
      continued = true;
      pos += splitSize;
    } while(pos < packet.size());
  }
  return pages;
}

Page *Page::getCopyWithNewPageSequenceNumber(int) { return nullptr; }
