#include "orvalo/mpeg/xingheader.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/poolallocator.h"
#include "orvalo/core/recordpool_p.h"

using namespace Orvalo;
using namespace MPEG;

class MPEG::XingHeader::XingHeaderPrivate : public PooledRecord
{
public:
  unsigned int frames = 0;
  unsigned int size = 0;
  HeaderType type = Invalid;
};

namespace {

// VBRI: identifier, version, delay, quality, byte count, frame count and the
// table description take 26 bytes; the header counts only when 32 are there.
const unsigned int vbriMinimumSize = 32;

const unsigned char xingFramesFlag = 0x01;
const unsigned char xingBytesFlag = 0x02;

} // namespace

XingHeader::XingHeader(const ByteVector &data) : d(new XingHeaderPrivate) { parse(data); }

XingHeader::~XingHeader() { delete d; }

void *XingHeader::operator new(std::size_t size) { return allocatePooled(size); }

void XingHeader::operator delete(void *block, std::size_t size) noexcept
{
  releasePooled(block, size);
}

bool XingHeader::isValid() const { return d->type != Invalid && d->frames > 0 && d->size > 0; }

unsigned int XingHeader::totalFrames() const { return d->frames; }

unsigned int XingHeader::totalSize() const { return d->size; }

XingHeader::HeaderType XingHeader::type() const { return d->type; }

int XingHeader::xingHeaderOffset(Header::Version, Header::ChannelMode) { return 0; }

void XingHeader::parse(const ByteVector &data)
{
  // Made once: every file's first frame is searched for them.
  static const ByteVector xing("Xing", 4);
  static const ByteVector info("Info", 4);
  static const ByteVector vbri("VBRI", 4);

  int offset = data.find(xing);
  if(offset < 0)
    offset = data.find(info);

  if(offset >= 0) {
    // Identifier, flags, frame count and byte count.
    ByteReader r(data, offset);
    r.skip(4); // "Xing" or "Info"
    const uint32_t flags = r.u32be();
    const uint32_t frames = r.u32be();
    const uint32_t size = r.u32be();
    // Only the frame and byte counts matter here, and both must be present.
    if(!r.ok() || !(flags & xingFramesFlag) || !(flags & xingBytesFlag))
      return;
    d->frames = frames;
    d->size = size;
    d->type = Xing;
    return;
  }

  offset = data.find(vbri);
  if(offset < 0)
    return;
  ByteReader r(data, offset);
  if(!r.has(vbriMinimumSize))
    return;
  r.skip(4 + 2 + 2 + 2); // "VBRI", version, delay, quality
  const uint32_t size = r.u32be();
  const uint32_t frames = r.u32be();
  d->size = size;
  d->frames = frames;
  d->type = VBRI;
}
