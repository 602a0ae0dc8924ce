/*
 * Reads and writes the ten-byte header at the start of an ID3v2 tag. A constructor or setData()
 * passes the bytes to parse(), which fills the private record behind the getters, and render()
 * builds new bytes from that record. Set the tag size before rendering, because render() writes
 * the stored value. Input that is rejected is reported only through the debug output and the
 * values left in the record.
 */
#include "orvalo/id3v2/id3v2header.h"

#include "orvalo/core/debug_p.h"
#include "orvalo/core/recordpool_p.h"
#include "orvalo/id3v2/id3v2synchdata.h"

namespace Orvalo {
namespace ID3v2 {

namespace {

constexpr unsigned int headerSize = 10;
constexpr unsigned int footerSize = 10;
// Bytes 0 to 2 hold "ID3", followed by version, revision, flags and four size bytes.
constexpr unsigned int versionOffset = 3;
constexpr unsigned int revisionOffset = 4;
constexpr unsigned int flagsOffset = 5;
constexpr unsigned int sizeOffset = 6;

constexpr unsigned char unsynchronisationFlag = 0x80;
constexpr unsigned char extendedHeaderFlag = 0x40;
constexpr unsigned char experimentalFlag = 0x20;
constexpr unsigned char footerFlag = 0x10;

} // namespace

class Header::HeaderPrivate : public PooledRecord
{
public:
  unsigned int majorVersion = 4;
  unsigned int revisionNumber = 0;
  bool unsynchronisation = false;
  bool extendedHeader = false;
  bool experimentalIndicator = false;
  bool footerPresent = false;
  unsigned int tagSize = 0;
};

Header::Header() : d(new HeaderPrivate()) {}

Header::Header(const ByteVector &data) : d(new HeaderPrivate()) { parse(data); }

Header::~Header() { delete d; }

unsigned int Header::majorVersion() const { return d->majorVersion; }

void Header::setMajorVersion(unsigned int version) { d->majorVersion = version; }

unsigned int Header::revisionNumber() const { return d->revisionNumber; }

bool Header::unsynchronisation() const { return d->unsynchronisation; }

bool Header::extendedHeader() const { return d->extendedHeader; }

bool Header::experimentalIndicator() const { return d->experimentalIndicator; }

bool Header::footerPresent() const { return d->footerPresent; }

unsigned int Header::tagSize() const { return d->tagSize; }

void Header::setTagSize(unsigned int size) { d->tagSize = size; }

unsigned int Header::completeTagSize() const
{
  // The stored size leaves out header and footer: 1000 gives 1010, or 1020 when a footer is
  // present.
  return d->tagSize + headerSize + (d->footerPresent ? footerSize : 0);
}

unsigned int Header::size() { return headerSize; }

// Made once: readers compare every header they meet against it.
ByteVector Header::fileIdentifier()
{
  static const ByteVector id("ID3", 3);
  return id;
}

void Header::setData(const ByteVector &data) { parse(data); }

// Although const, this clears three flags in the record, because the tag is written without those
// features. Afterwards completeTagSize() no longer counts a footer. The revision is written as
// zero, but the stored number stays.
ByteVector Header::render() const
{
  d->unsynchronisation = false;
  d->extendedHeader = false;
  d->footerPresent = false;

  ByteVector v = fileIdentifier();
  v.append(static_cast<char>(d->majorVersion & 0xFF));
  v.append(char(0));
  v.append(static_cast<char>(d->experimentalIndicator ? experimentalFlag : 0));
  v.append(SynchData::fromUInt(d->tagSize));
  return v;
}

// Does not compare the first three bytes with fileIdentifier(); that is left to the caller. Too
// few bytes leave the record as it was.
void Header::parse(const ByteVector &data)
{
  if(data.size() < headerSize) {
    ORVALO_DEBUG("ID3v2::Header: ", data.size(), " bytes are too few for a header");
    return;
  }

  const ByteVector sizeData = data.mid(sizeOffset, 4);
  // Each byte of a synch-safe integer has its top bit clear. This is tested before any field is
  // set, so a rejected header changes only the size, to zero.
  for(unsigned int i = 0; i < 4; ++i) {
    if(static_cast<unsigned char>(sizeData[i]) & 0x80) {
      ORVALO_DEBUG("ID3v2::Header: the tag size is not synch-safe; no tag");
      d->tagSize = 0;
      return;
    }
  }

  const unsigned char flags = static_cast<unsigned char>(data[flagsOffset]);
  d->majorVersion = static_cast<unsigned char>(data[versionOffset]);
  d->revisionNumber = static_cast<unsigned char>(data[revisionOffset]);
  d->unsynchronisation = flags & unsynchronisationFlag;
  d->extendedHeader = flags & extendedHeaderFlag;
  d->experimentalIndicator = flags & experimentalFlag;
  d->footerPresent = flags & footerFlag;
  // Each byte adds seven bits: 00 00 02 01 is 2 * 128 + 1 = 257. The largest value is 268435455,
  // so adding header and footer cannot overflow.
  d->tagSize = SynchData::toUInt(sizeData);
}

} // namespace ID3v2
} // namespace Orvalo
