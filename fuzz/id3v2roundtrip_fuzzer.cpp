// Parses a tag, renders it, and parses the result again, several times:
// the rendered bytes must settle, as repeated saves must not keep changing
// a tag.  The first renders may still normalise: they drop frames that
// cannot be written, fields that do not decode or pair up, and then the
// encoding byte of a text frame left without fields (a one-byte body is read
// as no body).  From the third render on nothing may change.
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/file.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2tag.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Orvalo;

namespace {

class BytesFile : public File
{
public:
  explicit BytesFile(IOStream *stream) : File(stream) {}
  Orvalo::Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

ByteVector reparse(const ByteVector &bytes, ID3v2::Version version, PropertyMap *properties)
{
  ByteVectorStream stream(bytes);
  BytesFile file(&stream);
  ID3v2::Tag tag(&file, 0, ID3v2::FrameFactory::instance());
  *properties = tag.properties();
  return tag.render(version);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if(size < 1)
    return 0;
  // The first byte picks the version to write.
  const ID3v2::Version version = (data[0] & 1) ? ID3v2::Version3 : ID3v2::Version4;
  const ByteVector input(reinterpret_cast<const char *>(data + 1),
                         static_cast<unsigned int>(size - 1));

  PropertyMap properties;
  const ByteVector once = reparse(input, version, &properties);
  const ByteVector twice = reparse(once, version, &properties);
  const ByteVector thrice = reparse(twice, version, &properties);
  const ByteVector fourth = reparse(thrice, version, &properties);

  if(thrice != fourth)
    std::abort();
  return 0;
}
