// TrueAudio: the 18-byte "TTA1" header behind the leading ID3v2 tag.
#include "tests/reliability/layouts/layout.h"

namespace Layouts {
namespace {

void scanTrueAudio(const std::string &b, Layout &l)
{
  const size_t p = l.audioStart;
  if(p + 18 > b.size() || b.compare(p, 3, "TTA") != 0)
    return;
  l.headers.push_back({ p, 18 });
  l.boundaries.push_back({ p + 18, "TTA header end" });
  l.sizeFields.push_back({ p + 10, Field::LittleEndian32, "TTA sample rate" });
  l.sizeFields.push_back({ p + 14, Field::LittleEndian32, "TTA total samples" });
}

const LayoutRegistration registration({ "TrueAudio", Stage::Audio, &scanTrueAudio });

} // namespace
} // namespace Layouts
