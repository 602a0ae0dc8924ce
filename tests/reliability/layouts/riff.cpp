// RIFF (WAV) and IFF FORM (AIFF, AIFC) files: the container header, every
// chunk header and its end, and the first field of an INFO list.
#include "tests/reliability/layouts/layout.h"

namespace Layouts {
namespace {

unsigned int read32(const std::string &b, size_t at, bool bigEndian)
{
  unsigned int v = 0;
  for(int i = 0; i < 4; ++i)
    v |= static_cast<unsigned int>(static_cast<unsigned char>(b[at + (bigEndian ? 3 - i : i)]))
         << (8 * i);
  return v;
}

// Enough chunks for every fixture's tags and audio; a file of thousands of
// tiny chunks would otherwise give thousands of cases.
const int maxChunks = 12;

void scanRIFF(const std::string &b, Layout &l)
{
  if(b.size() < 12)
    return;
  const bool bigEndian = b.compare(0, 4, "FORM") == 0;
  if(!bigEndian && b.compare(0, 4, "RIFF") != 0)
    return;
  const Field kind = bigEndian ? Field::BigEndian32 : Field::LittleEndian32;
  l.headers.push_back({ 0, 12 });
  l.sizeFields.push_back({ 4, kind, "global size" });
  l.boundaries.push_back({ 12, "container header end" });

  size_t p = 12;
  for(int n = 0; n < maxChunks && p + 8 <= b.size(); ++n) {
    const std::string name = b.substr(p, 4);
    const unsigned int size = read32(b, p + 4, bigEndian);
    const size_t end = p + 8 + size;
    l.headers.push_back({ p, 8 });
    l.sizeFields.push_back({ p + 4, kind, "\"" + name + "\" chunk size" });
    l.boundaries.push_back({ p + 8, "\"" + name + "\" chunk header end" });
    l.boundaries.push_back({ end, "\"" + name + "\" chunk end" });
    if(name == "LIST" && size >= 12 && b.compare(p + 8, 4, "INFO") == 0) {
      l.sizeFields.push_back({ p + 16, Field::LittleEndian32, "first INFO field size" });
      l.boundaries.push_back({ p + 20, "first INFO field header end" });
    }
    p = end + (size & 1);
  }
}

const LayoutRegistration registration({ "RIFF", Stage::Tags, &scanRIFF });

} // namespace
} // namespace Layouts
