#include "orvalo/ogg/oggfile.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/bytevectorlist.h"
#include "orvalo/core/list.h"
#include "orvalo/ogg/oggpage.h"

#include <algorithm>
#include <map>
#include <vector>

using namespace Orvalo;
using namespace Ogg;

class Ogg::File::FilePrivate
{
public:
  ~FilePrivate()
  {
    clearPages();
    delete firstPageHeader;
    delete lastPageHeader;
  }

  void clearPages()
  {
    for(Page *p : pages)
      delete p;
    pages.clear();
    endReached = false;
    fileLength = -1;
  }

  // The cached pages of the followed stream, in file order.
  std::vector<Page *> pages;
  // No further page of the stream: the last one was read, or the next one is
  // missing or damaged.
  bool endReached = false;
  long fileLength = -1;
  bool serialKnown = false;
  unsigned int serial = 0;

  PageHeader *firstPageHeader = nullptr;
  bool firstSearched = false;
  PageHeader *lastPageHeader = nullptr;
  bool lastSearched = false;

  std::map<unsigned int, ByteVector> pending;
};

namespace {

const unsigned int fixedHeaderSize = 27;
const unsigned int sequenceOffset = 18;
const unsigned int crcOffset = 22;

// The backward search for the last page reads blocks of this size and gives
// up after this many bytes: a page is at most 65307 bytes, and the pages of
// another stream may come after the last page of the followed one.
const long lastPageBlockSize = 4096;
const long lastPageSearchLimit = 256 * 1024;

// The index of the first packet that begins on the page after this one.
long long nextPacketIndex(const Page *page)
{
  long long next = static_cast<long long>(page->firstPacketIndex()) + page->packetCount();
  if(!page->header()->lastPacketCompleted())
    --next;
  return next;
}

long long lastPacketIndex(const Page *page)
{
  return static_cast<long long>(page->firstPacketIndex()) + page->packetCount() - 1;
}

// The granule position of the page of the given serial number whose header
// starts at pos of data, when the whole page lies in data and is followed by
// another page, by the end of the file, or by bytes without a capture
// pattern (a tag appended to the stream); -2 otherwise.  The CRC is not
// asked: a save rewrites pages with new CRCs, and what the file reports must
// not change with that.
long long granuleOfPageAt(const ByteVector &data, unsigned int pos, unsigned int serial)
{
  ByteReader r(data, pos);
  if(!r.expect("OggS"))
    return -2;
  r.skip(2); // version, flags
  const long long granule = static_cast<long long>(r.u64le());
  const unsigned int pageSerial = r.u32le();
  r.skip(8); // sequence number, CRC
  const unsigned int segments = r.u8();
  const ByteVector table = r.bytes(segments);
  if(!r.ok() || segments == 0 || pageSerial != serial)
    return -2;
  unsigned int bodySize = 0;
  for(unsigned int i = 0; i < segments; ++i)
    bodySize += static_cast<unsigned char>(table[i]);
  if(!r.has(bodySize))
    return -2;
  const unsigned int end = pos + fixedHeaderSize + segments + bodySize;
  if(end != data.size() && !data.containsAt("OggS", end) && data.find("OggS", end) >= 0)
    return -2;
  return granule;
}

} // namespace

Ogg::File::File(const char *file) : Orvalo::File(file), d(new FilePrivate) {}

Ogg::File::File(IOStream *stream) : Orvalo::File(stream), d(new FilePrivate) {}

Ogg::File::~File() { delete d; }

ByteVector Ogg::File::packet(unsigned int i)
{
  const auto pending = d->pending.find(i);
  if(pending != d->pending.end())
    return pending->second;

  if(!readPages(i))
    return ByteVector();

  auto it =
      std::lower_bound(d->pages.begin(), d->pages.end(), i, [](const Page *p, unsigned int index) {
        return lastPacketIndex(p) < static_cast<long long>(index);
      });
  if(it == d->pages.end() || (*it)->containsPacket(static_cast<int>(i)) == Page::NotContained)
    return ByteVector();

  const ByteVectorList first = (*it)->packets();
  ByteVector result = first[i - static_cast<unsigned int>((*it)->firstPacketIndex())];
  while(static_cast<long long>(i) >= nextPacketIndex(*it)) {
    if(++it == d->pages.end())
      return ByteVector();
    const ByteVectorList next = (*it)->packets();
    if(!next.isEmpty())
      result.append(next.front());
  }
  return result;
}

unsigned int Ogg::File::packetSize(unsigned int i)
{
  const auto pending = d->pending.find(i);
  if(pending != d->pending.end())
    return pending->second.size();

  if(!readPages(i))
    return 0;

  auto it =
      std::lower_bound(d->pages.begin(), d->pages.end(), i, [](const Page *p, unsigned int index) {
        return lastPacketIndex(p) < static_cast<long long>(index);
      });
  if(it == d->pages.end() || (*it)->containsPacket(static_cast<int>(i)) == Page::NotContained)
    return 0;

  const List<int> sizes = (*it)->header()->packetSizes();
  unsigned long long size =
      static_cast<unsigned int>(sizes[i - static_cast<unsigned int>((*it)->firstPacketIndex())]);
  while(static_cast<long long>(i) >= nextPacketIndex(*it)) {
    if(++it == d->pages.end())
      return 0;
    size += static_cast<unsigned int>((*it)->header()->packetSizes().front());
  }
  return size > 0xFFFFFFFFULL ? 0xFFFFFFFFU : static_cast<unsigned int>(size);
}

long Ogg::File::packetEndOffset(unsigned int i)
{
  if(!readPages(i))
    return -1;
  auto it =
      std::lower_bound(d->pages.begin(), d->pages.end(), i, [](const Page *p, unsigned int index) {
        return lastPacketIndex(p) < static_cast<long long>(index);
      });
  if(it == d->pages.end() || (*it)->containsPacket(static_cast<int>(i)) == Page::NotContained)
    return -1;
  while(static_cast<long long>(i) >= nextPacketIndex(*it)) {
    if(++it == d->pages.end())
      return -1;
  }
  return (*it)->fileOffset() + (*it)->size();
}

long long Ogg::File::audioBytes(unsigned int lastHeaderPacket)
{
  const long end = packetEndOffset(lastHeaderPacket);
  if(end >= 0)
    return length() - end;
  long long headers = 0;
  for(unsigned int i = 0; i <= lastHeaderPacket; ++i)
    headers += packetSize(i);
  return length() - headers;
}

void Ogg::File::setPacket(unsigned int i, const ByteVector &p)
{
  if(readPages(i))
    d->pending[i] = p;
}

const PageHeader *Ogg::File::firstPageHeader()
{
  if(!d->firstSearched) {
    d->firstSearched = true;
    const long offset = find("OggS");
    if(offset >= 0)
      d->firstPageHeader = new PageHeader(this, offset);
  }
  return d->firstPageHeader && d->firstPageHeader->isValid() ? d->firstPageHeader : nullptr;
}

const PageHeader *Ogg::File::lastPageHeader()
{
  if(d->lastSearched)
    return d->lastPageHeader && d->lastPageHeader->isValid() ? d->lastPageHeader : nullptr;
  d->lastSearched = true;

  const PageHeader *first = firstPageHeader();
  if(!first)
    return nullptr;
  const unsigned int serial = first->streamSerialNumber();

  // Blocks are read backwards from the end and joined, so every candidate
  // page can be checked whole: a capture pattern inside packet data is not
  // taken for a page.
  std::vector<long> knownStarts;
  for(const Page *p : d->pages)
    knownStarts.push_back(p->fileOffset());
  const long knownEnd =
      d->pages.empty() ? 0 : d->pages.back()->fileOffset() + d->pages.back()->size();

  const long fileLength = length();
  ByteVector tail;
  long tailStart = fileLength;
  while(tailStart > 0 && fileLength - tailStart < lastPageSearchLimit) {
    const long blockStart = std::max(0L, tailStart - lastPageBlockSize);
    seek(blockStart);
    const ByteVector block = readBlock(static_cast<unsigned long>(tailStart - blockStart));
    if(static_cast<long>(block.size()) != tailStart - blockStart)
      break;
    tail = block + tail;
    tailStart = blockStart;

    // Candidates that start in the new block, the last first.
    std::vector<unsigned int> candidates;
    for(int pos = tail.find("OggS"); pos >= 0 && static_cast<unsigned int>(pos) < block.size();
        pos = tail.find("OggS", static_cast<unsigned int>(pos) + 1)) {
      candidates.push_back(static_cast<unsigned int>(pos));
    }
    // A page on which no packet ends (granule position -1) tells no position.
    // Within the pages already read, only their own starts are pages: a
    // capture pattern inside a header packet is not, and would go when the
    // packet is saved.
    for(auto c = candidates.rbegin(); c != candidates.rend(); ++c) {
      const long offset = tailStart + static_cast<long>(*c);
      if(offset < knownEnd && !std::binary_search(knownStarts.begin(), knownStarts.end(), offset))
        continue;
      if(granuleOfPageAt(tail, *c, serial) >= 0) {
        d->lastPageHeader = new PageHeader(this, offset);
        return d->lastPageHeader->isValid() ? d->lastPageHeader : nullptr;
      }
    }
  }
  return nullptr;
}

bool Ogg::File::save()
{
  if(readOnly())
    return false;

  while(!d->pending.empty()) {
    const auto it = d->pending.begin();
    if(!writePacket(it->first, it->second))
      return false;
    d->pending.erase(it);
  }
  return true;
}

bool Ogg::File::readPages(unsigned int i)
{
  for(;;) {
    long offset = 0;
    long long firstIndex = 0;
    if(d->pages.empty()) {
      if(d->endReached)
        return false;
      offset = find("OggS");
      if(offset < 0) {
        d->endReached = true;
        return false;
      }
    }
    else {
      const Page *last = d->pages.back();
      firstIndex = nextPacketIndex(last);
      if(firstIndex > static_cast<long long>(i))
        return true;
      if(d->endReached)
        return false;
      offset = last->fileOffset() + last->size();
    }

    if(d->fileLength < 0)
      d->fileLength = length();

    // The next page of the followed stream; pages of other streams are
    // passed over.
    Page *page = nullptr;
    for(;;) {
      page = new Page(this, offset);
      const PageHeader *h = page->header();
      if(!h->isValid() || offset + page->size() > d->fileLength) {
        delete page;
        d->endReached = true;
        return false;
      }
      if(!d->serialKnown) {
        d->serial = h->streamSerialNumber();
        d->serialKnown = true;
      }
      if(h->streamSerialNumber() == d->serial)
        break;
      offset += page->size();
      delete page;
    }

    page->setFirstPacketIndex(static_cast<int>(firstIndex));
    d->pages.push_back(page);

    if(page->header()->lastPageOfStream()) {
      d->endReached = true;
      return nextPacketIndex(page) > static_cast<long long>(i);
    }
  }
}

bool Ogg::File::writePacket(unsigned int i, const ByteVector &packet)
{
  if(!readPages(i))
    return false;

  auto firstIt =
      std::lower_bound(d->pages.begin(), d->pages.end(), i, [](const Page *p, unsigned int index) {
        return lastPacketIndex(p) < static_cast<long long>(index);
      });
  if(firstIt == d->pages.end() ||
     (*firstIt)->containsPacket(static_cast<int>(i)) == Page::NotContained) {
    return false;
  }
  auto lastIt = firstIt;
  while(static_cast<long long>(i) >= nextPacketIndex(*lastIt)) {
    if(lastIt + 1 == d->pages.end())
      return false;
    ++lastIt;
  }
  const Page *firstPage = *firstIt;
  const Page *lastPage = *lastIt;

  ByteVectorList packets;
  unsigned int index = static_cast<unsigned int>(firstPage->firstPacketIndex());
  for(const ByteVector &p : firstPage->packets()) {
    packets.append(index == i ? packet : p);
    ++index;
  }
  if(firstPage != lastPage && lastPage->packetCount() >= 2) {
    const ByteVectorList rest = lastPage->packets();
    for(auto it = ++rest.begin(); it != rest.end(); ++it)
      packets.append(*it);
  }

  // Pages of other streams between the rewritten ones go behind the new pages.
  ByteVector foreign;
  for(auto it = firstIt; it != lastIt; ++it) {
    const long gapStart = (*it)->fileOffset() + (*it)->size();
    const long gapEnd = (*(it + 1))->fileOffset();
    if(gapEnd > gapStart) {
      seek(gapStart);
      const ByteVector gap = readBlock(static_cast<unsigned long>(gapEnd - gapStart));
      if(static_cast<long>(gap.size()) != gapEnd - gapStart)
        return false;
      foreign.append(gap);
    }
  }

  List<Page *> pages = Page::paginate(
      packets, Page::OnePage, firstPage->header()->streamSerialNumber(),
      firstPage->pageSequenceNumber(), firstPage->header()->firstPacketContinued(),
      lastPage->header()->lastPacketCompleted(), lastPage->header()->lastPageOfStream());
  pages.setAutoDelete(true);

  // The last packet that ended on the old last page ends on the last new
  // page where any packet ends: that page takes over its granule position.
  Page *newLast = pages.back();
  for(auto it = pages.end(); it != pages.begin();) {
    Page *p = *--it;
    if(p->header()->lastPacketCompleted() || p->packetCount() >= 2) {
      p->header()->setAbsoluteGranularPosition(lastPage->header()->absoluteGranularPosition());
      break;
    }
  }

  ByteVector block;
  for(const Page *p : pages)
    block.append(p->render());
  block.append(foreign);

  const long start = firstPage->fileOffset();
  const long replaced = lastPage->fileOffset() + lastPage->size() - start;
  const int delta = static_cast<int>(static_cast<unsigned int>(newLast->pageSequenceNumber()) -
                                     static_cast<unsigned int>(lastPage->pageSequenceNumber()));

  const bool written =
      insert(block, static_cast<unsigned long>(start), static_cast<unsigned long>(replaced));
  d->clearPages();
  if(!written)
    return false;
  return delta == 0 || renumberPages(start + static_cast<long>(block.size()), delta);
}

bool Ogg::File::renumberPages(long offset, int delta)
{
  const long fileLength = length();
  while(offset < fileLength) {
    seek(offset);
    const ByteVector fixed = readBlock(fixedHeaderSize);
    ByteReader r(fixed);
    if(!r.expect("OggS"))
      break;
    r.skip(1);
    const unsigned char flags = r.u8();
    r.skip(8);
    const unsigned int serial = r.u32le();
    const unsigned int sequence = r.u32le();
    r.skip(4);
    const unsigned int segments = r.u8();
    if(!r.ok() || segments == 0)
      break;
    const ByteVector table = readBlock(segments);
    if(table.size() != segments)
      break;
    unsigned long bodySize = 0;
    for(unsigned int k = 0; k < segments; ++k)
      bodySize += static_cast<unsigned char>(table[k]);
    const long size = static_cast<long>(fixedHeaderSize + segments + bodySize);
    if(offset + size > fileLength)
      break;

    if(serial == d->serial) {
      const ByteVector body = readBlock(bodySize);
      if(body.size() != bodySize)
        break;
      ByteVector page = fixed + table + body;
      const ByteVector newSequence =
          ByteVector::fromUInt(sequence + static_cast<unsigned int>(delta), false);
      for(unsigned int k = 0; k < 4; ++k) {
        page[static_cast<int>(sequenceOffset + k)] = newSequence[static_cast<int>(k)];
        page[static_cast<int>(crcOffset + k)] = 0;
      }
      const ByteVector crc = ByteVector::fromUInt(page.checksum(), false);
      seek(offset + static_cast<long>(sequenceOffset));
      if(!writeBlock(newSequence + crc))
        return false;
      if(flags & 0x04)
        break;
    }
    offset += size;
  }
  return true;
}
