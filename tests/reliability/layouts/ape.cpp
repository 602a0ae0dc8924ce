// APE tags anywhere: header or footer, tag size, item count, first item.
#include "support/bytes.h"
#include "tests/reliability/layouts/layout.h"

namespace Layouts {
namespace {

using TestUtil::readLE32;

void scanAPE(const std::string &b, Layout &l)
{
  for(size_t p = b.find("APETAGEX"); p != std::string::npos; p = b.find("APETAGEX", p + 1)) {
    // The reads below reach offset 23 of the block, so a match without 32 bytes left is passed
    // over.
    if(p + 32 > b.size())
      continue;
    const unsigned int tagSize = readLE32(b, p + 12);
    // The flags are a little-endian word at offset 20, so bit 29, set in a header and clear in a
    // footer, is 0x20 in byte 23.
    const bool isHeader = (static_cast<unsigned char>(b[p + 23]) & 0x20) != 0;
    l.boundaries.push_back({ p, "APE block start" });
    l.boundaries.push_back({ p + 32, "APE block end" });
    l.sizeFields.push_back({ p + 12, Field::LittleEndian32, "APE tag size" });
    l.sizeFields.push_back({ p + 16, Field::LittleEndian32, "APE item count" });
    l.headers.push_back({ p, 32 });
    // The tag size counts items and footer but not the header: a footer at 200 with size 132 puts
    // the first item at 232 - 132 = 100. A size reaching before the file start gives b.size(),
    // which the next test rejects.
    const size_t items = isHeader ? p + 32 : (tagSize <= p + 32 ? p + 32 - tagSize : b.size());
    if(items + 8 <= b.size() && items != p) {
      l.sizeFields.push_back({ items, Field::LittleEndian32, "first APE item size" });
      l.boundaries.push_back({ items + 8, "first APE item header" });
    }
  }
}

const LayoutRegistration registration({ "APE", Stage::Tags, &scanAPE });

} // namespace
} // namespace Layouts
