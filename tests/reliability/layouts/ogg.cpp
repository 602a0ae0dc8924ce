// Ogg: the page headers and segment tables of the first pages and of the
// last page, the comment packet's vendor length and field count, and in Ogg
// FLAC the 24-bit lengths of the metadata blocks.
#include "tests/reliability/layouts/layout.h"

namespace Layouts {
namespace {

struct Page
{
  size_t offset;
  size_t headerSize;
  size_t size;
};

std::vector<Page> pages(const std::string &b)
{
  std::vector<Page> out;
  size_t p = 0;
  while(p + 27 <= b.size() && b.compare(p, 4, "OggS") == 0) {
    const size_t n = static_cast<unsigned char>(b[p + 26]);
    if(p + 27 + n > b.size())
      break;
    size_t body = 0;
    for(size_t i = 0; i < n; ++i)
      body += static_cast<unsigned char>(b[p + 27 + i]);
    out.push_back({ p, 27 + n, 27 + n + body });
    p += 27 + n + body;
  }
  return out;
}

void scanOgg(const std::string &b, Layout &l)
{
  if(b.compare(0, 4, "OggS") != 0)
    return;
  const std::vector<Page> all = pages(b);
  for(size_t i = 0; i < all.size(); ++i) {
    if(i >= 4 && i + 1 != all.size())
      continue;
    const Page &p = all[i];
    l.boundaries.push_back({ p.offset + 27, "page fixed header end" });
    l.boundaries.push_back({ p.offset + p.headerSize, "segment table end" });
    l.boundaries.push_back({ p.offset + p.size, "page end" });
    l.headers.push_back({ p.offset, 27 });
    l.headers.push_back({ p.offset + 27, p.headerSize - 27 < 4 ? p.headerSize - 27 : 4 });
  }

  // The first field lengths of a comment that lies on one page: after
  // "\x03vorbis", "OpusTags", or a FLAC block header of type 4.
  for(const char *id : { "\x03vorbis", "OpusTags" }) {
    const size_t at = b.find(id);
    if(at != std::string::npos && at + 12 + 8 <= b.size()) {
      const size_t vendor = at + std::char_traits<char>::length(id);
      l.sizeFields.push_back({ vendor, Field::LittleEndian32, "comment vendor length" });
      const size_t vendorLength =
          static_cast<unsigned char>(b[vendor]) | static_cast<unsigned char>(b[vendor + 1]) << 8;
      if(vendor + 4 + vendorLength + 8 <= b.size()) {
        l.sizeFields.push_back(
            { vendor + 4 + vendorLength, Field::LittleEndian32, "comment field count" });
        l.sizeFields.push_back(
            { vendor + 8 + vendorLength, Field::LittleEndian32, "first field length" });
      }
    }
  }
  if(all.size() > 1 && b.find("fLaC") != std::string::npos) {
    // Each metadata block starts a page body in the files of `flac --ogg`.
    for(size_t i = 1; i < all.size() && i < 5; ++i) {
      const size_t body = all[i].offset + all[i].headerSize;
      if(body + 4 <= b.size())
        l.sizeFields.push_back({ body + 1, Field::BigEndian24, "FLAC block length" });
    }
  }
}

const LayoutRegistration registration({ "Ogg", Stage::Audio, &scanOgg });

} // namespace
} // namespace Layouts
