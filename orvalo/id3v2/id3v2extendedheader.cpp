/*
 * Works out how many bytes a reader must skip to get past the extended header. setData() stores
 * the tag version and then parse() reads the size field in the form that version uses.
 */
#include "orvalo/id3v2/id3v2extendedheader.h"

#include "orvalo/core/recordpool_p.h"
#include "orvalo/id3v2/id3v2synchdata.h"

namespace Orvalo {
namespace ID3v2 {

namespace {

constexpr unsigned int sizeFieldSize = 4;

} // namespace

class ExtendedHeader::ExtendedHeaderPrivate : public PooledRecord
{
public:
  unsigned int size = 0;
  unsigned int majorVersion = 4;
};

ExtendedHeader::ExtendedHeader() : d(new ExtendedHeaderPrivate()) {}

ExtendedHeader::~ExtendedHeader() { delete d; }

unsigned int ExtendedHeader::size() const { return d->size; }

void ExtendedHeader::setData(const ByteVector &data) { setData(data, 4); }

void ExtendedHeader::setData(const ByteVector &data, unsigned int majorVersion)
{
  // Must be set before parse(), which picks the size format by it.
  d->majorVersion = majorVersion;
  parse(data);
}

void ExtendedHeader::parse(const ByteVector &data)
{
  if(d->majorVersion >= 4) {
    d->size = SynchData::toUInt(data.mid(0, sizeFieldSize));
    return;
  }

  // Version 2.3: a plain integer that does not count its own four bytes.
  if(data.size() < sizeFieldSize) {
    d->size = 0;
    return;
  }
  const unsigned int stored = data.toUInt(0U, true);
  const unsigned int maximum = 0xFFFFFFFFU;
  // A stored 6 gives 10. Near the top of the range the sum would wrap to a tiny size, so it stays
  // at the maximum instead.
  d->size = stored > maximum - sizeFieldSize ? maximum : stored + sizeFieldSize;
}

} // namespace ID3v2
} // namespace Orvalo
