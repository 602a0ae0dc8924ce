// Native FLAC: the marker, each metadata block header and its 24-bit length,
// the lengths inside the comment and picture blocks, and the first frame.
#include "tests/reliability/layouts/layout.h"

namespace Layouts {
namespace {

size_t be(const std::string &b, size_t at, int width)
{
  size_t v = 0;
  for(int i = 0; i < width; ++i)
    v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would overflow
// an int.
size_t le32(const std::string &b, size_t at)
{
  return static_cast<size_t>(static_cast<unsigned char>(b[at])) |
         static_cast<size_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<size_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<size_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Takes the block's content as [data, end). The vendor string comes first, so its length decides
// where the field count lies: data 100 and length 5 give 100 + 4 + 5 = 109.
void scanComment(const std::string &b, size_t data, size_t end, Layout &l)
{
  if(data + 8 > end)
    return;
  l.sizeFields.push_back({ data, Field::LittleEndian32, "comment vendor length" });
  const size_t count = data + 4 + le32(b, data);
  // Asks for room for both the count and the first field's length, so a block that ends right
  // after its count gets neither entry.
  if(count + 8 > end)
    return;
  l.sizeFields.push_back({ count, Field::LittleEndian32, "comment field count" });
  l.sizeFields.push_back({ count + 4, Field::LittleEndian32, "first comment field length" });
}

void scanPicture(const std::string &b, size_t data, size_t end, Layout &l)
{
  // Even with both strings empty, a picture block has eight 4-byte numbers, 32 bytes in all.
  if(data + 32 > end)
    return;
  l.sizeFields.push_back({ data + 4, Field::BigEndian32, "picture MIME type length" });
  const size_t description = data + 8 + be(b, data + 4, 4);
  if(description + 24 > end)
    return;
  l.sizeFields.push_back({ description, Field::BigEndian32, "picture description length" });
  // The 16 bytes skipped after the description are width, height, colour depth and number of
  // colours.
  const size_t length = description + 4 + be(b, description, 4) + 16;
  if(length + 4 > end)
    return;
  l.sizeFields.push_back({ length, Field::BigEndian32, "picture data length" });
}

void scanFLAC(const std::string &b, Layout &l)
{
  const size_t marker = l.audioStart;
  // audioStart comes from a size stored in the tag and may lie past the end, where compare would
  // throw, so the size test has to come first.
  if(b.size() < marker + 8 || b.compare(marker, 4, "fLaC") != 0)
    return;
  l.headers.push_back({ marker, 4 });
  size_t p = marker + 4;
  for(int blocks = 0; blocks < 16 && p + 4 <= b.size(); ++blocks) {
    const auto first = static_cast<unsigned char>(b[p]);
    const int type = first & 0x7F;
    const size_t length = be(b, p + 1, 3);
    const std::string name = "FLAC block " + std::to_string(type);
    l.boundaries.push_back({ p, name + " start" });
    l.boundaries.push_back({ p + 4, name + " header end" });
    l.headers.push_back({ p, 4 });
    l.sizeFields.push_back({ p + 1, Field::BigEndian24, name + " length" });
    // The length field is already listed at this point, but a block running past the file gives no
    // position for anything behind it.
    if(p + 4 + length > b.size())
      return;
    l.boundaries.push_back({ p + 4 + length / 2, "middle of " + name });
    if(type == 4)
      scanComment(b, p + 4, p + 4 + length, l);
    if(type == 6)
      scanPicture(b, p + 4, p + 4 + length, l);
    p += 4 + length;
    // The top bit marks the last metadata block. It is tested after p has moved on, so that p is
    // then the first frame.
    if(first & 0x80)
      break;
  }
  l.boundaries.push_back({ p, "first FLAC frame" });
  if(p + 4 <= b.size())
    l.headers.push_back({ p, 4 });
}

// The Audio stage matters here: scanFLAC needs the audioStart that the tag scans leave in the
// layout.
const LayoutRegistration registration({ "FLAC", Stage::Audio, &scanFLAC });

} // namespace
} // namespace Layouts
