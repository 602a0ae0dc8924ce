// ASF: the header object, its objects, and the objects nested in the header
// extension.  Object sizes are 64-bit; their low 32 bits are the field.
#include "tests/reliability/layouts/layout.h"

namespace Layouts {
namespace {

const unsigned char headerGuid[16] = { 0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                       0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
const unsigned char extensionGuid[16] = { 0xB5, 0x03, 0xBF, 0x5F, 0x2E, 0xA9, 0xCF, 0x11,
                                          0x8E, 0xE3, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65 };

// Goes from the highest byte down, so 2C 01 gives 0x012C = 300. There is no bounds check: the
// caller must know that all the bytes exist.
unsigned long long le(const std::string &b, size_t at, int width)
{
  unsigned long long v = 0;
  for(int i = width - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

bool is(const std::string &b, size_t at, const unsigned char *guid)
{
  return b.compare(at, 16, reinterpret_cast<const char *>(guid), 16) == 0;
}

// Walks the sibling objects in [begin, end), where end must not pass the end of the bytes. Each
// object's size, header included, leads to the next one.
void scanObjects(const std::string &b, size_t begin, size_t end, int depth, Layout &l)
{
  size_t p = begin;
  while(p + 24 <= end) {
    const unsigned long long size = le(b, p + 16, 8);
    // A size below 24 does not even cover the object's own header, and 0 would keep the loop on
    // one spot. The loop condition keeps end - p from wrapping.
    if(size < 24 || size > end - p)
      return;
    const std::string at = std::to_string(p);
    l.boundaries.push_back({ p + 24, "object header end at " + at });
    l.boundaries.push_back({ p + size / 2, "middle of object at " + at });
    l.sizeFields.push_back({ p + 16, Field::LittleEndian32, "object size at " + at });
    l.headers.push_back({ p, 24 });
    // The extension's own fields take 46 bytes: the 24-byte header, 18 more, then the 4-byte data
    // size at 42. Its nested objects follow, and the depth test limits the recursion to one level.
    if(depth == 0 && is(b, p, extensionGuid) && size >= 46) {
      l.sizeFields.push_back({ p + 42, Field::LittleEndian32, "extension data size at " + at });
      scanObjects(b, p + 46, p + size, depth + 1, l);
    }
    p += size;
  }
}

void scanASF(const std::string &b, Layout &l)
{
  if(b.size() < 30 || !is(b, 0, headerGuid))
    return;
  const unsigned long long size = le(b, 16, 8);
  // This bound is what lets scanObjects read up to its end without checking the file size.
  if(size < 30 || size > b.size())
    return;
  l.headers.push_back({ 0, 30 });
  l.sizeFields.push_back({ 16, Field::LittleEndian32, "header size" });
  l.sizeFields.push_back({ 24, Field::LittleEndian32, "header object count" });
  l.boundaries.push_back({ static_cast<size_t>(size), "header end" });
  scanObjects(b, 30, static_cast<size_t>(size), 0, l);
}

const LayoutRegistration registration({ "ASF", Stage::Audio, &scanASF });

} // namespace
} // namespace Layouts
