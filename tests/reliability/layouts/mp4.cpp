// MP4: the atoms on the way to the item list, the sample descriptions and
// chunk offsets, and the fragments with their index.
#include "tests/reliability/layouts/layout.h"

namespace Layouts {
namespace {

unsigned long long be(const std::string &b, size_t at, int width)
{
  unsigned long long v = 0;
  for(int i = 0; i < width; ++i)
    v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

bool isContainer(const std::string &type)
{
  for(const char *c : { "moov", "udta", "meta", "ilst", "trak", "mdia", "minf", "stbl", "stsd",
                        "moof", "traf", "mfra" }) {
    if(type == c)
      return true;
  }
  return false;
}

// Atoms whose header bytes are flipped one by one; the others get their
// boundaries and size fields only.
bool isKeyAtom(const std::string &type)
{
  for(const char *c : { "moov", "udta", "meta", "ilst", "stsd", "stco", "co64", "mdhd", "tfhd",
                        "tfra", "covr", "----" }) {
    if(type == c)
      return true;
  }
  return false;
}

void scanAtoms(const std::string &b, size_t begin, size_t end, int depth, const std::string &parent,
               Layout &l)
{
  size_t p = begin;
  int items = 0;
  while(p + 8 <= end && depth < 8) {
    unsigned long long size = be(b, p, 4);
    size_t header = 8;
    if(size == 1 && p + 16 <= end) {
      size = be(b, p + 8, 8);
      header = 16;
    }
    else if(size == 0)
      size = end - p;
    if(size < header || size > end - p)
      return;
    const std::string type = b.substr(p + 4, 4);
    // Of the items of a list only the first few.
    if(parent != "ilst" || items++ < 4) {
      l.boundaries.push_back({ p + header, type + " header end" });
      l.boundaries.push_back({ p + size / 2, "middle of " + type });
      l.sizeFields.push_back({ p, Field::BigEndian32, type + " size" });
      if(isKeyAtom(type))
        l.headers.push_back({ p, header });
    }
    if(isContainer(type)) {
      size_t content = p + header;
      if(type == "meta" && b.compare(content + 4, 4, "hdlr") != 0)
        content += 4;
      if(type == "stsd")
        content += 8;
      scanAtoms(b, content, p + size, depth + 1, type, l);
    }
    p += size;
  }
}

void scanMP4(const std::string &b, Layout &l)
{
  if(b.size() < 16 || b.compare(4, 4, "ftyp") != 0)
    return;
  scanAtoms(b, 0, b.size(), 0, std::string(), l);
}

const LayoutRegistration registration({ "MP4", Stage::Audio, &scanMP4 });

} // namespace
} // namespace Layouts
