/*
 * Converts between the bytes of an Ogg page header and its fields. Reading goes from read(), which
 * fetches the fixed part and then the segment table, to parse(), which sums the lacing values into
 * packet sizes. Rendering goes the other way: lacingValues() breaks the stored sizes up again, so
 * the table is rebuilt and not kept. Both directions depend on lastPacketCompleted, since a table
 * ending in 255 means that the last packet goes on.
 */
#include "orvalo/ogg/oggpageheader.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/ogg/oggfile.h"

using namespace Orvalo;
using namespace Ogg;

class Ogg::PageHeader::PageHeaderPrivate
{
public:
  bool isValid = false;
  List<int> packetSizes;
  bool firstPacketContinued = false;
  bool lastPacketCompleted = false;
  bool firstPageOfStream = false;
  bool lastPageOfStream = false;
  long long absoluteGranularPosition = 0;
  unsigned int streamSerialNumber = 0;
  int pageSequenceNumber = -1;
  int size = 0;
  // parse() adds to this value without resetting it, so a header object is meant to be parsed
  // once.
  int dataSize = 0;
};

namespace {

const unsigned int fixedHeaderSize = 27;
const unsigned char continuedFlag = 0x01;
const unsigned char firstPageFlag = 0x02;
const unsigned char lastPageFlag = 0x04;
const int maxLacingValue = 255;

} // namespace

PageHeader::PageHeader(File *file, long pageOffset) : d(new PageHeaderPrivate)
{
  if(file && pageOffset >= 0)
    read(file, pageOffset);
}

PageHeader::~PageHeader() { delete d; }

bool PageHeader::isValid() const { return d->isValid; }

List<int> PageHeader::packetSizes() const { return d->packetSizes; }

void PageHeader::setPacketSizes(const List<int> &sizes) { d->packetSizes = sizes; }

bool PageHeader::firstPacketContinued() const { return d->firstPacketContinued; }

void PageHeader::setFirstPacketContinued(bool continued) { d->firstPacketContinued = continued; }

bool PageHeader::lastPacketCompleted() const { return d->lastPacketCompleted; }

void PageHeader::setLastPacketCompleted(bool completed) { d->lastPacketCompleted = completed; }

bool PageHeader::firstPageOfStream() const { return d->firstPageOfStream; }

void PageHeader::setFirstPageOfStream(bool first) { d->firstPageOfStream = first; }

bool PageHeader::lastPageOfStream() const { return d->lastPageOfStream; }

void PageHeader::setLastPageOfStream(bool last) { d->lastPageOfStream = last; }

long long PageHeader::absoluteGranularPosition() const { return d->absoluteGranularPosition; }

void PageHeader::setAbsoluteGranularPosition(long long position)
{
  d->absoluteGranularPosition = position;
}

int PageHeader::pageSequenceNumber() const { return d->pageSequenceNumber; }

void PageHeader::setPageSequenceNumber(int sequenceNumber)
{
  d->pageSequenceNumber = sequenceNumber;
}

unsigned int PageHeader::streamSerialNumber() const { return d->streamSerialNumber; }

void PageHeader::setStreamSerialNumber(unsigned int serialNumber)
{
  d->streamSerialNumber = serialNumber;
}

int PageHeader::size() const { return d->size; }

int PageHeader::dataSize() const { return d->dataSize; }

ByteVector PageHeader::render() const
{
  ByteVector data("OggS");
  data.append(static_cast<char>(0));

  unsigned char flags = 0;
  if(d->firstPacketContinued)
    flags |= continuedFlag;
  // Follows the sequence number, so renumbering a page to or from 0 changes the flag without a
  // further call.
  if(d->pageSequenceNumber == 0)
    flags |= firstPageFlag;
  if(d->lastPageOfStream)
    flags |= lastPageFlag;
  data.append(static_cast<char>(flags));

  data.append(ByteVector::fromLongLong(d->absoluteGranularPosition, false));
  data.append(ByteVector::fromUInt(d->streamSerialNumber, false));
  data.append(ByteVector::fromUInt(static_cast<unsigned int>(d->pageSequenceNumber), false));
  // Left zero because the checksum needs the page body too; Page::render() fills it in.
  data.append(ByteVector(4, 0));

  const ByteVector table = lacingValues();
  // One byte holds the count, so the sizes must not need more than 255 lacing values; paginate()
  // checks this before it puts everything on one page.
  data.append(static_cast<char>(static_cast<unsigned char>(table.size())));
  data.append(table);
  return data;
}

// A completed packet of 520 bytes becomes 255, 255, 10 and one of 510 bytes becomes 255, 255, 0.
// The closing 0 is needed, or the next packet would be joined to it.
ByteVector PageHeader::lacingValues() const
{
  ByteVector table;
  unsigned int index = 0;
  const unsigned int count = d->packetSizes.size();
  for(int size : d->packetSizes) {
    ++index;
    if(size < 0)
      size = 0;
    table.resize(table.size() + static_cast<unsigned int>(size / maxLacingValue),
                 static_cast<char>(0xFF));
    // An unfinished last piece gets no closing value. Its size must be a multiple of 255, as the
    // pieces from paginate() are, because a remainder would not appear in the table.
    if(index < count || d->lastPacketCompleted)
      table.append(static_cast<char>(static_cast<unsigned char>(size % maxLacingValue)));
  }
  return table;
}

void PageHeader::read(File *file, long pageOffset)
{
  file->seek(pageOffset);
  ByteVector data = file->readBlock(fixedHeaderSize);
  if(data.size() == fixedHeaderSize && data.startsWith("OggS")) {
    // The last fixed byte is the segment count. The cast keeps counts above 127 from turning
    // negative where char is signed.
    const unsigned int segments = static_cast<unsigned char>(data[fixedHeaderSize - 1]);
    if(segments > 0)
      data.append(file->readBlock(segments));
  }
  parse(data);
}

void PageHeader::parse(const ByteVector &data)
{
  ByteReader r(data);
  if(!r.expect("OggS"))
    return;
  r.skip(1); // structure version
  const unsigned char flags = r.u8();
  const long long granule = static_cast<long long>(r.u64le());
  const unsigned int serial = r.u32le();
  const unsigned int sequence = r.u32le();
  r.skip(4); // CRC
  const unsigned int segments = r.u8();
  // The values are held in locals up to here, so a truncated header leaves the fields at their
  // defaults.
  if(!r.ok())
    return;

  d->firstPacketContinued = flags & continuedFlag;
  d->firstPageOfStream = flags & firstPageFlag;
  d->lastPageOfStream = flags & lastPageFlag;
  d->absoluteGranularPosition = granule;
  d->streamSerialNumber = serial;
  d->pageSequenceNumber = static_cast<int>(sequence);

  // The fields above stay set even when the table is empty or cut short, but the header remains
  // invalid and reports no sizes.
  if(segments == 0 || !r.has(segments))
    return;
  const unsigned char *table =
      reinterpret_cast<const unsigned char *>(data.data()) + fixedHeaderSize;

  d->size = static_cast<int>(fixedHeaderSize + segments);
  int packetSize = 0;
  // The table 255, 10, 255 gives packet sizes 265 and 255, a data size of 520 and an unfinished
  // last packet.
  for(unsigned int i = 0; i < segments; ++i) {
    const int value = table[i];
    d->dataSize += value;
    packetSize += value;
    if(value < maxLacingValue) {
      d->packetSizes.append(packetSize);
      packetSize = 0;
    }
  }
  // Any value below 255 resets the running size, even a closing 0, so a remainder here can only
  // come from trailing 255s.
  d->lastPacketCompleted = packetSize == 0;
  if(packetSize > 0)
    d->packetSizes.append(packetSize);

  d->isValid = true;
}
