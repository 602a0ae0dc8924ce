// ID3v2 at the start of a file: its header, extended header and first frame.
#include "support/bytes.h"
#include "tests/reliability/layouts/layout.h"

namespace Layouts {
namespace {

using TestUtil::readBE;
using TestUtil::readSynchSafe;

void scanID3v2(const std::string &b, Layout &l)
{
  if(b.size() < 10 || b.compare(0, 3, "ID3") != 0)
    return;
  const int version = static_cast<unsigned char>(b[3]);
  const unsigned char flags = static_cast<unsigned char>(b[5]);
  // The stored size leaves out the 10-byte header and the optional 10-byte footer, which flag 0x10
  // announces. Size bytes 00 00 02 01 mean 2 * 128 + 1 = 257, so without a footer the tag ends at
  // 267.
  const size_t end = 10 + readSynchSafe(b, 6) + ((flags & 0x10) ? 10 : 0);
  l.boundaries.push_back({ 10, "ID3v2 header end" });
  l.boundaries.push_back({ end, "ID3v2 tag end" });
  l.sizeFields.push_back({ 6, Field::Synchsafe32, "ID3v2 tag size" });
  l.headers.push_back({ 0, 10 });
  // Not checked against the file size, so an audio scan must do that before it reads there.
  l.audioStart = end;

  size_t frame = 10;
  // In version 2.2 the bit 0x40 means compression, not an extended header.
  if((flags & 0x40) && version >= 3 && b.size() >= 14) {
    l.sizeFields.push_back({ 10, version == 4 ? Field::Synchsafe32 : Field::BigEndian32,
                             "ID3v2 extended header size" });
    // The version 2.4 size includes its own four bytes and the 2.3 size does not: a 2.3 size of 6
    // puts the first frame at 10 + 4 + 6 = 20.
    frame += version == 4 ? readSynchSafe(b, 10) : 4 + readBE(b, 10, 4);
  }
  // Version 2.2 frames have a 3-byte identifier and a 3-byte size; later ones have four bytes of
  // each and two flag bytes.
  const size_t headerSize = version == 2 ? 6 : 10;
  if(frame + headerSize > b.size() || frame + headerSize > end)
    return;
  const size_t sizeAt = frame + (version == 2 ? 3 : 4);
  const unsigned int size = version == 2   ? readBE(b, sizeAt, 3)
                            : version == 4 ? readSynchSafe(b, sizeAt)
                                           : readBE(b, sizeAt, 4);
  // The frame size is taken as stored, so these points may lie past the end; damage() drops such
  // cuts.
  l.boundaries.push_back({ frame + headerSize, "first frame header end" });
  l.boundaries.push_back({ frame + headerSize + size, "first frame end" });
  l.boundaries.push_back({ frame + headerSize + size / 2, "middle of the first frame" });
  l.sizeFields.push_back({ sizeAt,
                           version == 2   ? Field::BigEndian24
                           : version == 4 ? Field::Synchsafe32
                                          : Field::BigEndian32,
                           "first frame size" });
  l.headers.push_back({ frame, headerSize });
}

const LayoutRegistration registration({ "ID3v2", Stage::Tags, &scanID3v2 });

} // namespace
} // namespace Layouts
