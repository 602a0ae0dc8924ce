// Reads an ID3v1 tag from the end of the input, as a file class would, and
// renders it back.
#include <cstddef>
#include <cstdint>

#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/file.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tagutils_p.h"
#include "orvalo/id3v1/id3v1genres.h"
#include "orvalo/id3v1/id3v1tag.h"

using namespace Orvalo;

namespace {

class StreamFile : public File
{
public:
  explicit StreamFile(IOStream *stream) : File(stream) {}
  Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  ByteVectorStream stream(
      ByteVector(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size)));
  StreamFile file(&stream);

  const long offset = Utils::findID3v1(&file);
  ID3v1::Tag tag(&file, offset >= 0 ? offset : 0);
  const ByteVector rendered = tag.render();
  if(rendered.size() != 128)
    __builtin_trap();

  tag.properties();
  ID3v1::genreIndex(tag.title());
  ID3v1::genre(static_cast<int>(tag.genreNumber()));

  // A rendered tag reads back as itself.
  ByteVectorStream again(rendered);
  StreamFile againFile(&again);
  ID3v1::Tag reread(&againFile, 0);
  if(reread.render() != rendered)
    __builtin_trap();
  return 0;
}
