// Monkey's Audio: the "MAC " header behind the leading ID3v2 tag, with its
// descriptor size and frame counts.
#include "tests/reliability/layouts/layout.h"

namespace Layouts {
namespace {

// Adds the header's range, boundaries and size fields to the layout, at offsets chosen by the
// stored version; adds nothing without 32 bytes and the magic at audioStart.
void scanMonkeysAudio(const std::string &b, Layout &l)
{
  const size_t p = l.audioStart;
  // The length test comes first, since compare() throws when p lies past the end.
  if(p + 32 > b.size() || b.compare(p, 4, "MAC ") != 0)
    return;
  l.headers.push_back({ p, 32 });
  l.boundaries.push_back({ p + 6, "Monkey's Audio version end" });
  // Low byte first: 0x8C 0x0F gives 3980.
  const unsigned int version =
      static_cast<unsigned char>(b[p + 4]) | static_cast<unsigned char>(b[p + 5]) << 8;
  if(version >= 3980) {
    l.sizeFields.push_back({ p + 8, Field::LittleEndian32, "Monkey's Audio descriptor size" });
    // The frame count at p + 64 ends at p + 68, inside this bound.
    if(p + 76 <= b.size()) {
      l.boundaries.push_back({ p + 52, "Monkey's Audio descriptor end" });
      l.sizeFields.push_back({ p + 52 + 12, Field::LittleEndian32, "Monkey's Audio total frames" });
    }
  }
  else
    l.sizeFields.push_back({ p + 6 + 18, Field::LittleEndian32, "Monkey's Audio total frames" });
}

const LayoutRegistration registration({ "Monkey's Audio", Stage::Audio, &scanMonkeysAudio });

} // namespace
} // namespace Layouts
