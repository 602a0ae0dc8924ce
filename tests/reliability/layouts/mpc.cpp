// Musepack: the first packets of a version 8 stream ("MPCK", key, size
// field), or the fixed header of version 7 ("MP+"), behind a leading ID3v2
// tag.
#include "tests/reliability/layouts/layout.h"

namespace Layouts {
namespace {

void scanMPC(const std::string &b, Layout &l)
{
  const size_t start = l.audioStart;
  if(b.compare(start, 3, "MP+") == 0 && start + 20 <= b.size()) {
    l.headers.push_back({ start, 20 });
    l.boundaries.push_back({ start + 20, "Musepack version 7 header end" });
    l.sizeFields.push_back({ start + 4, Field::LittleEndian32, "Musepack frame count" });
    return;
  }
  if(b.compare(start, 4, "MPCK") != 0)
    return;
  size_t p = start + 4;
  for(int n = 0; n < 6 && p + 3 <= b.size(); ++n) {
    size_t size = 0;
    size_t q = p + 2;
    while(q < b.size() && q < p + 6) {
      const auto c = static_cast<unsigned char>(b[q++]);
      size = size << 7 | (c & 0x7f);
      if(!(c & 0x80))
        break;
    }
    l.headers.push_back({ p, q - p });
    l.boundaries.push_back({ q, "Musepack packet header end" });
    if(b.compare(p, 2, "AP") == 0 || size < 3)
      return;
    p += size;
    if(p <= b.size())
      l.boundaries.push_back({ p, "Musepack packet end" });
  }
}

const LayoutRegistration registration({ "Musepack", Stage::Audio, &scanMPC });

} // namespace
} // namespace Layouts
