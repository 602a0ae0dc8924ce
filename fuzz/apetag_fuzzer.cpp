// APE::Tag read from arbitrary bytes whose last 32 bytes are taken as the
// footer, then rendered and read back.  Empty trailing text values do not
// survive a round trip (the value bytes carry no empty last piece), so the
// check is on the items, not on the bytes.  The cover items are read as
// pictures and given back, which must not change them.
#include <cstddef>
#include <cstdint>

#include "orvalo/ape/apetag.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/file.h"
#include "orvalo/core/propertymap.h"

using namespace Orvalo;

namespace {

class BareFile : public File
{
public:
  explicit BareFile(IOStream *stream) : File(stream) {}
  Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if(size < 32 || size > (1U << 24))
    return 0;
  ByteVectorStream stream(
      ByteVector(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size)));
  BareFile file(&stream);
  APE::Tag tag(&file, static_cast<long>(size) - 32);

  tag.title();
  tag.artist();
  tag.year();
  tag.track();
  const PropertyMap properties = tag.properties();

  const ByteVector rendered = tag.render();
  if(tag.footer()->completeTagSize() != rendered.size())
    __builtin_trap();

  ByteVectorStream again(rendered);
  BareFile againFile(&again);
  APE::Tag reread(&againFile, static_cast<long>(rendered.size()) - 32);
  // Every item written must be read back.
  if(reread.itemListMap().size() != tag.footer()->itemCount())
    __builtin_trap();

  APE::Tag edited;
  edited.setProperties(properties);
  const PictureList pictures = reread.pictures();
  edited.setPictures(pictures);
  edited.render();
  if(reread.setPictures(pictures).isEmpty() && reread.pictures() != pictures)
    __builtin_trap();
  return 0;
}
