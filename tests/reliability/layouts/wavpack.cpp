// WavPack: the block headers from the start of the file (at most a few), and
// the first metadata sub-block of each.
#include "support/bytes.h"
#include "tests/reliability/layouts/layout.h"

namespace Layouts {
namespace {

using TestUtil::readLE32;

void scanWavPack(const std::string &b, Layout &l)
{
  size_t p = 0;
  for(int n = 0; n < 8 && p + 32 <= b.size() && b.compare(p, 4, "wvpk") == 0; ++n) {
    const size_t size = readLE32(b, p + 4);
    l.headers.push_back({ p, 32 });
    l.boundaries.push_back({ p + 32, "WavPack block header end" });
    l.sizeFields.push_back({ p + 4, Field::LittleEndian32, "WavPack block size" });
    l.sizeFields.push_back({ p + 12, Field::LittleEndian32, "WavPack total samples" });
    l.sizeFields.push_back({ p + 20, Field::LittleEndian32, "WavPack block samples" });
    if(p + 34 <= b.size()) {
      l.headers.push_back({ p + 32, 2 });
      l.boundaries.push_back({ p + 34, "first WavPack sub-block header" });
    }
    p += 8 + size;
    if(p <= b.size())
      l.boundaries.push_back({ p, "WavPack block end" });
  }
}

const LayoutRegistration registration({ "WavPack", Stage::Audio, &scanWavPack });

} // namespace
} // namespace Layouts
