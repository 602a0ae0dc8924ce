// An ID3v1 block in the last 128 bytes.
#include "tests/reliability/layouts/layout.h"

namespace Layouts {
namespace {

void scanID3v1(const std::string &b, Layout &l)
{
  if(b.size() >= 128 && b.compare(b.size() - 128, 3, "TAG") == 0) {
    l.boundaries.push_back({ b.size() - 128, "ID3v1 start" });
    l.boundaries.push_back({ b.size() - 125, "ID3v1 identifier end" });
    l.headers.push_back({ b.size() - 128, 3 });
  }
}

const LayoutRegistration registration({ "ID3v1", Stage::Tags, &scanID3v1 });

} // namespace
} // namespace Layouts
