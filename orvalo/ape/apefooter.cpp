/*
 * Converts between the 32-byte APE header or footer block and its fields. parse() fills the fields
 * and render() writes them back, with a flag bit telling header from footer. Item count and tag
 * size have to be set before rendering, since nothing here computes them.
 */
#include "orvalo/ape/apefooter.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/recordpool_p.h"

using namespace Orvalo;
using namespace APE;

namespace {
const unsigned int footerSize = 32;
const unsigned int writtenVersion = 2000;
const unsigned int flagHasHeader = 1U << 31;
const unsigned int flagHasNoFooter = 1U << 30;
const unsigned int flagIsHeader = 1U << 29;
} // namespace

class APE::Footer::FooterPrivate : public PooledRecord
{
public:
  unsigned int version = 0;
  // True by default because the flag bit marks a missing footer, not a present one.
  bool footerPresent = true;
  bool headerPresent = false;
  bool isHeader = false;
  unsigned int itemCount = 0;
  unsigned int tagSize = 0;
};

Footer::Footer() : d(new FooterPrivate) {}

Footer::Footer(const ByteVector &data) : d(new FooterPrivate) { parse(data); }

Footer::~Footer() { delete d; }

unsigned int Footer::version() const { return d->version; }
bool Footer::headerPresent() const { return d->headerPresent; }
bool Footer::footerPresent() const { return d->footerPresent; }
bool Footer::isHeader() const { return d->isHeader; }

// Can be const because it changes the record behind d, not the pointer itself.
void Footer::setHeaderPresent(bool b) const { d->headerPresent = b; }

unsigned int Footer::itemCount() const { return d->itemCount; }
void Footer::setItemCount(unsigned int s) { d->itemCount = s; }
unsigned int Footer::tagSize() const { return d->tagSize; }
void Footer::setTagSize(unsigned int size) { d->tagSize = size; }

unsigned int Footer::completeTagSize() const
{
  if(!d->headerPresent)
    return d->tagSize;
  // A hostile size must not wrap around to a small one.
  if(d->tagSize > 0xFFFFFFFFU - footerSize)
    return 0xFFFFFFFFU;
  // A tag size of 200 with a header gives 232. Without the check above, 0xFFFFFFF0 would wrap
  // around to 16.
  return d->tagSize + footerSize;
}

unsigned int Footer::size() { return footerSize; }

// Made once: every file's end is compared against it.
ByteVector Footer::fileIdentifier()
{
  static const ByteVector id("APETAGEX", 8);
  return id;
}

void Footer::setData(const ByteVector &data) { parse(data); }

ByteVector Footer::renderFooter() const { return render(false); }

ByteVector Footer::renderHeader() const
{
  if(!d->headerPresent)
    return ByteVector();
  return render(true);
}

void Footer::parse(const ByteVector &data)
{
  // Everything is read into locals and checked once at the end, so a block that is too short
  // leaves all the fields as they were.
  ByteReader r(data);
  r.skip(8); // "APETAGEX", matched where the footer was found
  const uint32_t version = r.u32le();
  const uint32_t tagSize = r.u32le();
  const uint32_t itemCount = r.u32le();
  const uint32_t flags = r.u32le();
  r.skip(8); // reserved
  if(!r.ok())
    return;

  d->version = version;
  d->tagSize = tagSize;
  d->itemCount = itemCount;
  // Flags of 0xA0000000 have bits 31 and 29 set: the tag has a header, this block is that header,
  // and a footer is present because bit 30 is clear.
  d->headerPresent = (flags & flagHasHeader) != 0;
  d->footerPresent = (flags & flagHasNoFooter) == 0;
  d->isHeader = (flags & flagIsHeader) != 0;
}

ByteVector Footer::render(bool isHeader) const
{
  ByteVector v;
  v.append(fileIdentifier());
  v.append(ByteVector::fromUInt(writtenVersion, false));
  v.append(ByteVector::fromUInt(d->tagSize, false));
  v.append(ByteVector::fromUInt(d->itemCount, false));

  unsigned int flags = 0;
  if(d->headerPresent)
    flags |= flagHasHeader;
  // Header and footer of one tag differ in this bit alone; the size and the count are the same in
  // both.
  if(isHeader)
    flags |= flagIsHeader;
  v.append(ByteVector::fromUInt(flags, false));

  // The 8 reserved bytes bring the 8 of the identifier and the four 4-byte numbers to the 32 that
  // size() reports.
  v.append(ByteVector(8, '\0'));
  return v;
}
