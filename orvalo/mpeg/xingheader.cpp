#include "orvalo/mpeg/xingheader.h"

#include "orvalo/core/bytevector.h"

using namespace Orvalo;
using namespace MPEG;

class MPEG::XingHeader::XingHeaderPrivate
{
public:
  unsigned int frames = 0;
  unsigned int size = 0;
  HeaderType type = Invalid;
};

namespace {

// Identifier, flags, frame count and byte count.
const unsigned int xingMinimumSize = 16;
// VBRI: identifier, version, delay, quality, byte count, frame count, then the
// table description; the fixed part is 32 bytes.
const unsigned int vbriMinimumSize = 32;

const unsigned char xingFramesFlag = 0x01;
const unsigned char xingBytesFlag = 0x02;

} // namespace

XingHeader::XingHeader(const ByteVector &data) : d(new XingHeaderPrivate) { parse(data); }

XingHeader::~XingHeader() { delete d; }

bool XingHeader::isValid() const { return d->type != Invalid && d->frames > 0 && d->size > 0; }

unsigned int XingHeader::totalFrames() const { return d->frames; }

unsigned int XingHeader::totalSize() const { return d->size; }

XingHeader::HeaderType XingHeader::type() const { return d->type; }

int XingHeader::xingHeaderOffset(Header::Version, Header::ChannelMode) { return 0; }

void XingHeader::parse(const ByteVector &data)
{
  int offset = data.find("Xing");
  if(offset < 0)
    offset = data.find("Info");

  if(offset >= 0) {
    const auto x = static_cast<unsigned int>(offset);
    if(data.size() - x < xingMinimumSize)
      return;
    // Only the frame and byte counts matter here, and both must be present.
    const auto flags = static_cast<unsigned char>(data[x + 7]);
    if(!(flags & xingFramesFlag) || !(flags & xingBytesFlag))
      return;
    d->frames = data.toUInt(x + 8, true);
    d->size = data.toUInt(x + 12, true);
    d->type = Xing;
    return;
  }

  offset = data.find("VBRI");
  if(offset < 0)
    return;
  const auto x = static_cast<unsigned int>(offset);
  if(data.size() - x < vbriMinimumSize)
    return;
  d->size = data.toUInt(x + 10, true);
  d->frames = data.toUInt(x + 14, true);
  d->type = VBRI;
}
