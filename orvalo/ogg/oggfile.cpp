#include "orvalo/ogg/oggfile.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/bytevector_p.h"
#include "orvalo/core/bytevectorlist.h"
#include "orvalo/core/list.h"
#include "orvalo/ogg/oggpage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

using namespace Orvalo;
using namespace Ogg;

namespace {

const unsigned int fixedHeaderSize = 27;
const unsigned int maxHeaderSize = fixedHeaderSize + 255;
const unsigned int serialOffset = 14;
const unsigned int sequenceOffset = 18;
const unsigned int crcOffset = 22;
const unsigned int segmentCountOffset = 26;
const unsigned char continuedFlag = 0x01;
const unsigned char lastPageFlag = 0x04;
// Not a header flag: the page's last piece ends its packet.
const unsigned char completedFlag = 0x80;
const unsigned int maxLacingValue = 255;

// The walk over the pages reads this much beyond what it needs, so that a
// packet spread over pages of 4 KiB takes a read per three pages; behind the
// page that ends the packet asked for nothing is read ahead, so a reader of
// the header packets reads little more than they hold.
const long readAhead = 16384;

// The rest of the file moves in blocks of this size when a save changes the
// number of pages.
const long moveBlockSize = 4 * 1024 * 1024;

// The backward search for the last page reads blocks of this size and gives
// up after this many bytes: a page is at most 65307 bytes, and the pages of
// another stream may come after the last page of the followed one.
const long lastPageBlockSize = 4096;
const long lastPageSearchLimit = 256 * 1024;

// What the file keeps of a page of the followed stream.
struct PageEntry
{
  long offset;
  int firstPacketIndex;
  unsigned short dataSize;
  unsigned char segments;
  unsigned char flags;
  // Packets and packet pieces on the page.
  unsigned char pieces;

  long size() const { return static_cast<long>(fixedHeaderSize + segments + dataSize); }
  bool completed() const { return flags & completedFlag; }
  // The index of the first packet that begins on the page after this one.
  long long nextPacketIndex() const
  {
    return static_cast<long long>(firstPacketIndex) + pieces - (completed() ? 0 : 1);
  }
  long long lastPacketIndex() const
  {
    return static_cast<long long>(firstPacketIndex) + pieces - 1;
  }
  bool containsPacket(unsigned int i) const
  {
    return pieces > 0 && static_cast<long long>(i) >= firstPacketIndex &&
           static_cast<long long>(i) <= lastPacketIndex();
  }
};

unsigned int le32(const unsigned char *p)
{
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned int>(p[3]) << 24;
}

void putLe32(unsigned char *p, unsigned int v)
{
  for(int k = 0; k < 4; ++k)
    p[k] = static_cast<unsigned char>(v >> (8 * k));
}

// The page CRC (polynomial 0x04C11DB7, most significant bit first, no
// reflection, initial value 0, no final XOR) is linear in the page's bytes.
const unsigned int crcPolynomial = 0x04C11DB7;

// One bit more of a register: times x modulo the polynomial.
unsigned int crcTimesX(unsigned int r)
{
  return (r & 0x80000000U) ? (r << 1) ^ crcPolynomial : r << 1;
}

// a times b modulo the CRC polynomial, both as CRC registers; four bits of
// b at a time.
unsigned int crcMultiply(unsigned int a, unsigned int b)
{
  // a times each nibble, and what the four bits shifted out of the top
  // come to.
  unsigned int multiples[16];
  multiples[0] = 0;
  multiples[1] = a;
  for(int k = 2; k < 16; k += 2) {
    multiples[k] = crcTimesX(multiples[k / 2]);
    multiples[k + 1] = multiples[k] ^ a;
  }
  static const struct TopNibble
  {
    unsigned int value[16];
    TopNibble()
    {
      for(unsigned int t = 0; t < 16; ++t) {
        unsigned int r = t << 28;
        for(int bit = 0; bit < 4; ++bit)
          r = crcTimesX(r);
        value[t] = r;
      }
    }
  } top;

  unsigned int r = 0;
  for(int shift = 28; shift >= 0; shift -= 4)
    r = (r << 4) ^ top.value[r >> 28] ^ multiples[(b >> shift) & 0xF];
  return r;
}

// The CRC of a page whose sequence number changed from oldSequence to
// newSequence, with bytesBehind bytes of the page behind the number: the
// change is the CRC of the two numbers' XOR followed by that many zeros.
unsigned int mendedCrc(unsigned int crc, unsigned int oldSequence, unsigned int newSequence,
                       unsigned long bytesBehind)
{
  // x^(8n) modulo the polynomial is what n zero bytes do to a register;
  // n is taken apart into its low and its high byte.
  static const struct ZeroBytes
  {
    unsigned int low[256];
    unsigned int high[256];
    unsigned int wrap;
    ZeroBytes()
    {
      low[0] = high[0] = 1;
      for(int k = 1; k < 256; ++k)
        low[k] = crcMultiply(low[k - 1], 0x100);
      const unsigned int step = crcMultiply(low[255], 0x100);
      for(int k = 1; k < 256; ++k)
        high[k] = crcMultiply(high[k - 1], step);
      wrap = crcMultiply(high[255], step);
    }
  } zeros;

  const unsigned int diff = oldSequence ^ newSequence;
  unsigned int c = 0;
  for(int k = 0; k < 4; ++k) {
    c ^= ((diff >> (8 * k)) & 0xFF) << 24;
    for(int bit = 0; bit < 8; ++bit)
      c = crcTimesX(c);
  }
  for(; bytesBehind >= 65536; bytesBehind -= 65536)
    c = crcMultiply(c, zeros.wrap);
  c = crcMultiply(crcMultiply(c, zeros.low[bytesBehind & 0xFF]), zeros.high[bytesBehind >> 8]);
  return crc ^ c;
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

// A block of bytes the file read: the walk over the pages reads ahead, and
// a packet is put together from what it read.
struct Chunk
{
  long start;
  ByteVector data;
  long end() const { return start + static_cast<long>(data.size()); }
};

} // namespace

class Ogg::File::FilePrivate
{
public:
  ~FilePrivate()
  {
    delete firstPageHeader;
    delete lastPageHeader;
  }

  void clearPages()
  {
    std::vector<PageEntry>().swap(pages);
    chunks.clear();
    endReached = false;
    fileLength = -1;
  }

  long cacheEnd() const { return chunks.empty() ? -1 : chunks.back().end(); }

  // Makes the cache hold [offset, end), reading what it lacks and ahead
  // bytes more (short of the end of the file); false when the file ends
  // first.
  bool fetch(Ogg::File *file, long offset, long end, long ahead)
  {
    if(chunks.empty() || offset < chunks.front().start || offset > cacheEnd())
      chunks.clear();
    const long from = chunks.empty() ? offset : cacheEnd();
    if(end <= from)
      return true;
    long want = end - from + ahead;
    if(want > fileLength - from)
      want = fileLength - from;
    if(want <= 0)
      return false;
    file->seek(from);
    const ByteVector block = file->readBlock(static_cast<unsigned long>(want));
    if(block.isEmpty())
      return false;
    chunks.push_back({ from, block });
    return chunks.back().end() >= end;
  }

  // [offset, offset + n): from the cache when it holds them (a slice when
  // one read did), else from the file; shorter at the end of the file.
  ByteVector bytes(Ogg::File *file, long offset, unsigned int n) const
  {
    if(!chunks.empty() && offset >= chunks.front().start &&
       offset + static_cast<long>(n) <= cacheEnd()) {
      auto it = std::upper_bound(chunks.begin(), chunks.end(), offset,
                                 [](long o, const Chunk &c) { return o < c.start; });
      --it;
      const unsigned int within = static_cast<unsigned int>(offset - it->start);
      if(within + n <= it->data.size())
        return it->data.mid(within, n);
      // The chunks run on without a gap, so the loop writes every byte.
      ByteVector out = unfilledByteVector(n);
      char *p = out.data();
      unsigned int done = 0;
      for(; done < n; ++it) {
        const unsigned int from = done == 0 ? within : 0;
        const unsigned int take = std::min(n - done, it->data.size() - from);
        std::memcpy(p + done, it->data.data() + from, take);
        done += take;
      }
      return out;
    }
    file->seek(offset);
    return file->readBlock(n);
  }

  // The page's header with its segment table, or an empty vector.
  ByteVector header(Ogg::File *file, const PageEntry &page) const
  {
    const unsigned int size = fixedHeaderSize + page.segments;
    const ByteVector h = bytes(file, page.offset, size);
    return h.size() == size && h.startsWith("OggS") ? h : ByteVector();
  }

  // The packets and pieces of a page, slices of one read of its body; empty
  // when the page cannot be read again.
  ByteVectorList packets(Ogg::File *file, const PageEntry &page) const
  {
    ByteVectorList list;
    const ByteVector h = header(file, page);
    if(h.isEmpty())
      return list;
    const ByteVector body = bytes(file, page.offset + static_cast<long>(h.size()), page.dataSize);
    if(body.size() != page.dataSize)
      return list;
    const unsigned char *table =
        reinterpret_cast<const unsigned char *>(h.data()) + fixedHeaderSize;
    unsigned int pos = 0, size = 0;
    for(unsigned int k = 0; k < page.segments; ++k) {
      size += table[k];
      if(table[k] < maxLacingValue || k + 1 == page.segments) {
        list.append(body.mid(pos, size));
        pos += size;
        size = 0;
      }
    }
    return list;
  }

  // Forgets the reads that end before offset.
  void dropBefore(long offset)
  {
    auto it = chunks.begin();
    while(it != chunks.end() && it->end() <= offset)
      ++it;
    chunks.erase(chunks.begin(), it);
  }

  // The offset of the first capture pattern, or -1.
  long firstPageOffset(Ogg::File *file)
  {
    if(fileLength < 0)
      fileLength = file->length();
    if(fileLength > 0 && fetch(file, 0, std::min(fileLength, readAhead), 0) && !chunks.empty() &&
       chunks.front().start == 0) {
      const int pos = chunks.front().data.find("OggS");
      if(pos >= 0)
        return pos;
    }
    return file->find("OggS");
  }

  // Reads the whole page at offset into page and its serial number into
  // serial; false unless a non-empty segment table and the body lie within
  // the file.  The body is read as well, and read-ahead stops behind the
  // page that completes packet target.
  bool readPage(Ogg::File *file, long offset, long long firstIndex, unsigned int target,
                PageEntry &page, unsigned int &serialNumber)
  {
    if(fileLength < 0)
      fileLength = file->length();
    // The header's read brings the longest segment table along; the body's
    // read looks further ahead.
    if(!fetch(file, offset, offset + fixedHeaderSize, maxHeaderSize - fixedHeaderSize))
      return false;
    ByteVector h = bytes(file, offset, fixedHeaderSize);
    if(h.size() != fixedHeaderSize || !h.startsWith("OggS"))
      return false;
    const unsigned int segments = static_cast<unsigned char>(h[segmentCountOffset]);
    if(segments == 0 || !fetch(file, offset, offset + fixedHeaderSize + segments, 0))
      return false;
    h = bytes(file, offset, fixedHeaderSize + segments);
    if(h.size() != fixedHeaderSize + segments)
      return false;
    const unsigned char *raw = reinterpret_cast<const unsigned char *>(h.data());

    unsigned int dataSize = 0, pieces = 0;
    for(unsigned int k = 0; k < segments; ++k) {
      dataSize += raw[fixedHeaderSize + k];
      if(raw[fixedHeaderSize + k] < maxLacingValue)
        ++pieces;
    }
    const bool completed = raw[fixedHeaderSize + segments - 1] < maxLacingValue;
    if(!completed)
      ++pieces;

    page.offset = offset;
    page.firstPacketIndex = static_cast<int>(firstIndex);
    page.dataSize = static_cast<unsigned short>(dataSize);
    page.segments = static_cast<unsigned char>(segments);
    page.flags = static_cast<unsigned char>((raw[5] & (continuedFlag | lastPageFlag)) |
                                            (completed ? completedFlag : 0));
    page.pieces = static_cast<unsigned char>(pieces);
    serialNumber = le32(raw + serialOffset);
    if(offset + page.size() > fileLength)
      return false;

    const bool followed = !serialKnown || serialNumber == serial;
    const bool walkEnds =
        followed && (page.nextPacketIndex() > target || (page.flags & lastPageFlag));
    return fetch(file, offset, offset + page.size(), walkEnds ? 0 : readAhead);
  }

  // The first page of the followed stream on which packet i lies, or end.
  std::vector<PageEntry>::const_iterator pageOf(unsigned int i) const
  {
    auto it =
        std::lower_bound(pages.begin(), pages.end(), i, [](const PageEntry &p, unsigned int index) {
          return p.lastPacketIndex() < static_cast<long long>(index);
        });
    return it != pages.end() && it->containsPacket(i) ? it : pages.end();
  }

  // The cached pages of the followed stream, in file order.
  std::vector<PageEntry> pages;
  // The bytes read last, in file order and without gaps.
  std::vector<Chunk> chunks;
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
  auto it = d->pageOf(i);
  if(it == d->pages.end())
    return ByteVector();

  // The packet's pieces: one on its first page, then the first piece of each
  // page after it while the packet goes on.
  struct Piece
  {
    long offset;
    unsigned int size;
  };
  std::vector<Piece> pieces;
  unsigned long long total = 0;
  for(unsigned int index = i - static_cast<unsigned int>(it->firstPacketIndex);; index = 0) {
    const ByteVector h = d->header(this, *it);
    if(h.isEmpty())
      return ByteVector();
    const unsigned char *table =
        reinterpret_cast<const unsigned char *>(h.data()) + fixedHeaderSize;
    long offset = it->offset + static_cast<long>(h.size());
    unsigned int size = 0, piece = 0;
    for(unsigned int k = 0; k < it->segments; ++k) {
      if(piece < index)
        offset += table[k];
      else
        size += table[k];
      if(table[k] < maxLacingValue) {
        if(piece == index)
          break;
        ++piece;
      }
    }
    pieces.push_back({ offset, size });
    total += size;
    if(static_cast<long long>(i) < it->nextPacketIndex())
      break;
    if(++it == d->pages.end())
      return ByteVector();
  }
  if(total > 0xFFFFFFFFULL)
    return ByteVector();

  ByteVector result;
  if(pieces.size() == 1) {
    result = d->bytes(this, pieces.front().offset, pieces.front().size);
  }
  else {
    // Every byte is copied in below, or the packet is given up.
    result = unfilledByteVector(static_cast<unsigned int>(total));
    char *out = result.data();
    for(const Piece &p : pieces) {
      const ByteVector part = d->bytes(this, p.offset, p.size);
      if(part.size() != p.size)
        return ByteVector();
      std::memcpy(out, part.data(), p.size);
      out += p.size;
    }
  }
  if(result.size() != total)
    return ByteVector();
  d->dropBefore(it->offset + it->size());
  return result;
}

unsigned int Ogg::File::packetSize(unsigned int i)
{
  const auto pending = d->pending.find(i);
  if(pending != d->pending.end())
    return pending->second.size();

  if(!readPages(i))
    return 0;
  auto it = d->pageOf(i);
  if(it == d->pages.end())
    return 0;

  unsigned long long size = 0;
  for(unsigned int index = i - static_cast<unsigned int>(it->firstPacketIndex);; index = 0) {
    const ByteVector h = d->header(this, *it);
    if(h.isEmpty())
      return 0;
    const unsigned char *table =
        reinterpret_cast<const unsigned char *>(h.data()) + fixedHeaderSize;
    unsigned int piece = 0;
    for(unsigned int k = 0; k < it->segments; ++k) {
      if(piece == index)
        size += table[k];
      if(table[k] < maxLacingValue && piece++ == index)
        break;
    }
    if(static_cast<long long>(i) < it->nextPacketIndex())
      break;
    if(++it == d->pages.end())
      return 0;
  }
  return size > 0xFFFFFFFFULL ? 0xFFFFFFFFU : static_cast<unsigned int>(size);
}

long Ogg::File::packetEndOffset(unsigned int i)
{
  if(!readPages(i))
    return -1;
  auto it = d->pageOf(i);
  if(it == d->pages.end())
    return -1;
  while(static_cast<long long>(i) >= it->nextPacketIndex()) {
    if(++it == d->pages.end())
      return -1;
  }
  return it->offset + it->size();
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
    const long offset = d->firstPageOffset(this);
    if(offset >= 0) {
      d->firstPageHeader = new PageHeader;
      d->firstPageHeader->parse(d->bytes(
          this, offset,
          static_cast<unsigned int>(std::min<long>(maxHeaderSize, d->fileLength - offset))));
    }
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
  const long knownEnd = d->pages.empty() ? 0 : d->pages.back().offset + d->pages.back().size();
  const auto isKnownStart = [this](long offset) {
    const auto it = std::lower_bound(d->pages.begin(), d->pages.end(), offset,
                                     [](const PageEntry &p, long o) { return p.offset < o; });
    return it != d->pages.end() && it->offset == offset;
  };

  const long fileLength = length();
  ByteVector tail;
  long tailStart = fileLength;
  while(tailStart > 0 && fileLength - tailStart < lastPageSearchLimit) {
    const long blockStart = std::max(0L, tailStart - lastPageBlockSize);
    seek(blockStart);
    const ByteVector block = readBlock(static_cast<unsigned long>(tailStart - blockStart));
    if(static_cast<long>(block.size()) != tailStart - blockStart)
      break;
    tail = tail.isEmpty() ? block : block + tail;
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
      if(offset < knownEnd && !isKnownStart(offset))
        continue;
      if(granuleOfPageAt(tail, *c, serial) >= 0) {
        d->lastPageHeader = new PageHeader;
        d->lastPageHeader->parse(tail.mid(*c, maxHeaderSize));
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
      offset = d->firstPageOffset(this);
      if(offset < 0) {
        d->endReached = true;
        return false;
      }
    }
    else {
      const PageEntry &last = d->pages.back();
      firstIndex = last.nextPacketIndex();
      if(firstIndex > static_cast<long long>(i))
        return true;
      if(d->endReached)
        return false;
      offset = last.offset + last.size();
    }
    if(firstIndex > INT_MAX) {
      d->endReached = true;
      return false;
    }

    // The next page of the followed stream; pages of other streams are
    // passed over.
    PageEntry page{};
    for(;;) {
      unsigned int serial = 0;
      if(!d->readPage(this, offset, firstIndex, i, page, serial)) {
        d->endReached = true;
        return false;
      }
      if(!d->serialKnown) {
        d->serial = serial;
        d->serialKnown = true;
      }
      if(serial == d->serial)
        break;
      offset += page.size();
      // Only the pages that carry packet i are wanted from the cache; a
      // long walk towards it keeps no more than the read-ahead.
      if(d->pages.empty() || d->pages.back().lastPacketIndex() < static_cast<long long>(i))
        d->dropBefore(offset);
    }
    d->pages.push_back(page);
    if(d->pages.size() == 1 && !d->firstSearched) {
      // The first page's header is at hand now; the codecs ask for it later.
      d->firstSearched = true;
      d->firstPageHeader = new PageHeader;
      d->firstPageHeader->parse(d->header(this, page));
    }
    if(page.lastPacketIndex() < static_cast<long long>(i))
      d->dropBefore(page.offset + page.size());

    if(page.flags & lastPageFlag) {
      d->endReached = true;
      return page.nextPacketIndex() > static_cast<long long>(i);
    }
  }
}

bool Ogg::File::writePacket(unsigned int i, const ByteVector &packet)
{
  if(!readPages(i))
    return false;

  auto firstIt = d->pageOf(i);
  if(firstIt == d->pages.end())
    return false;
  auto lastIt = firstIt;
  while(static_cast<long long>(i) >= lastIt->nextPacketIndex()) {
    if(lastIt + 1 == d->pages.end())
      return false;
    ++lastIt;
  }
  const PageEntry firstPage = *firstIt;
  const PageEntry lastPage = *lastIt;

  const ByteVectorList firstPackets = d->packets(this, firstPage);
  if(firstPackets.size() != firstPage.pieces)
    return false;
  ByteVectorList packets;
  unsigned int index = static_cast<unsigned int>(firstPage.firstPacketIndex);
  for(const ByteVector &p : firstPackets) {
    packets.append(index == i ? packet : p);
    ++index;
  }
  if(firstIt != lastIt && lastPage.pieces >= 2) {
    const ByteVectorList rest = d->packets(this, lastPage);
    if(rest.size() != lastPage.pieces)
      return false;
    for(auto it = ++rest.begin(); it != rest.end(); ++it)
      packets.append(*it);
  }

  // Pages of other streams between the rewritten ones go behind the new pages.
  ByteVector foreign;
  for(auto it = firstIt; it != lastIt; ++it) {
    const long gapStart = it->offset + it->size();
    const long gapEnd = (it + 1)->offset;
    if(gapEnd > gapStart) {
      const ByteVector gap = d->bytes(this, gapStart, static_cast<unsigned int>(gapEnd - gapStart));
      if(static_cast<long>(gap.size()) != gapEnd - gapStart)
        return false;
      foreign.append(gap);
    }
  }

  const ByteVector firstHeader = d->header(this, firstPage);
  const ByteVector lastHeader = d->header(this, lastPage);
  if(firstHeader.isEmpty() || lastHeader.isEmpty())
    return false;
  const int firstSequence = static_cast<int>(firstHeader.toUInt(sequenceOffset, false));
  const unsigned int lastSequence = lastHeader.toUInt(sequenceOffset, false);
  const long long lastGranule = lastHeader.toLongLong(6, false);

  List<Page *> pages = Page::paginate(packets, Page::OnePage, d->serial, firstSequence,
                                      firstPage.flags & continuedFlag, lastPage.completed(),
                                      (lastPage.flags & lastPageFlag) != 0);
  pages.setAutoDelete(true);

  // The last packet that ended on the old last page ends on the last new
  // page where any packet ends: that page takes over its granule position.
  Page *newLast = pages.back();
  for(auto it = pages.end(); it != pages.begin();) {
    Page *p = *--it;
    if(p->header()->lastPacketCompleted() || p->packetCount() >= 2) {
      p->header()->setAbsoluteGranularPosition(lastGranule);
      break;
    }
  }

  ByteVector block;
  for(const Page *p : pages)
    block.append(p->render());
  block.append(foreign);

  const long start = firstPage.offset;
  const long replaced = lastPage.offset + lastPage.size() - start;
  const int delta =
      static_cast<int>(static_cast<unsigned int>(newLast->pageSequenceNumber()) - lastSequence);
  d->clearPages();
  if(delta == 0)
    return insert(block, static_cast<unsigned long>(start), static_cast<unsigned long>(replaced));
  return replaceAndRenumber(block, start, replaced, delta);
}

bool Ogg::File::replaceAndRenumber(const ByteVector &data, long start, long replaced, int delta)
{
  const long fileLength = length();
  const long oldEnd = start + replaced;
  if(fileLength < oldEnd)
    return false;

  // Bytes wait in the queue until the old bytes at their new place have been
  // read: a block is read, its pages are mended, and what may be written is.
  std::deque<ByteVector> queue;
  long queued = 0;
  if(!data.isEmpty()) {
    queue.push_back(data);
    queued = data.size();
  }
  long writePos = start;
  long readPos = oldEnd;
  long nextPage = oldEnd;
  bool renumbering = true;

  while(readPos < fileLength || queued > 0) {
    if(readPos < fileLength) {
      const long n = std::min(moveBlockSize, fileLength - readPos);
      seek(readPos);
      ByteVector block = readBlock(static_cast<unsigned long>(n));
      if(static_cast<long>(block.size()) != n)
        return false;
      unsigned char *raw = reinterpret_cast<unsigned char *>(block.data());
      const bool atEnd = readPos + n == fileLength;
      // A header that runs over the end of the block is read again with the
      // next one.
      long taken = n;
      while(renumbering && nextPage < readPos + n) {
        const long at = nextPage - readPos;
        if(at + static_cast<long>(fixedHeaderSize) > n ||
           at + static_cast<long>(fixedHeaderSize) + raw[at + segmentCountOffset] > n) {
          if(atEnd || at == 0)
            renumbering = false;
          else
            taken = at;
          break;
        }
        unsigned char *h = raw + at;
        const unsigned int segments = h[segmentCountOffset];
        if(std::memcmp(h, "OggS", 4) != 0 || segments == 0) {
          renumbering = false;
          break;
        }
        unsigned long size = fixedHeaderSize + segments;
        for(unsigned int k = 0; k < segments; ++k)
          size += h[fixedHeaderSize + k];
        if(le32(h + serialOffset) == d->serial) {
          const unsigned int oldSequence = le32(h + sequenceOffset);
          const unsigned int newSequence = oldSequence + static_cast<unsigned int>(delta);
          putLe32(h + sequenceOffset, newSequence);
          putLe32(h + crcOffset, mendedCrc(le32(h + crcOffset), oldSequence, newSequence,
                                           size - sequenceOffset - 4));
          if(h[5] & lastPageFlag)
            renumbering = false;
        }
        nextPage += static_cast<long>(size);
      }
      queue.push_back(taken == n ? block : block.mid(0, static_cast<unsigned int>(taken)));
      queued += taken;
      readPos += taken;
    }

    // Everything in front of readPos has been read, so the queue may be
    // written up to there.
    long allowed = readPos >= fileLength ? queued : std::min(queued, readPos - writePos);
    while(allowed > 0) {
      ByteVector &front = queue.front();
      const long take = std::min<long>(allowed, front.size());
      seek(writePos);
      if(!writeBlock(take == static_cast<long>(front.size())
                         ? front
                         : front.mid(0, static_cast<unsigned int>(take))))
        return false;
      writePos += take;
      queued -= take;
      allowed -= take;
      if(take == static_cast<long>(front.size()))
        queue.pop_front();
      else
        front = front.mid(static_cast<unsigned int>(take));
    }
  }
  if(writePos < fileLength)
    return truncate(writePos);
  return true;
}
