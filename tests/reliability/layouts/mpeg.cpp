// MPEG audio: the first frame header behind the leading tags, and its Xing,
// Info or VBRI header.
#include "tests/reliability/layouts/layout.h"

namespace Layouts {
namespace {

void scanMPEG(const std::string &b, Layout &l)
{
  const size_t from = l.audioStart;
  for(size_t p = from; p + 4 <= b.size() && p < from + 4096; ++p) {
    if(static_cast<unsigned char>(b[p]) != 0xff ||
       (static_cast<unsigned char>(b[p + 1]) & 0xe0) != 0xe0)
      continue;
    l.boundaries.push_back({ p + 4, "first MPEG frame header end" });
    l.headers.push_back({ p, 4 });
    for(const char *id : { "Xing", "Info", "VBRI" }) {
      const size_t x = b.find(id, p);
      if(x != std::string::npos && x < p + 64 && x + 16 <= b.size()) {
        l.headers.push_back({ x, 16 });
        l.sizeFields.push_back({ x + 8, Field::BigEndian32, std::string(id) + " frame count" });
      }
    }
    return;
  }
}

const LayoutRegistration registration({ "MPEG", Stage::Audio, &scanMPEG });

} // namespace
} // namespace Layouts
