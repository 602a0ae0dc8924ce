// Reads a whole ID3v2 tag from the input bytes through a file on a memory
// stream, then exercises every accessor and both renderings.
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/file.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2tag.h"

#include <cstddef>
#include <cstdint>

using namespace Orvalo;

namespace {

// The smallest file class: the bytes and nothing else.
class BytesFile : public File
{
public:
  explicit BytesFile(IOStream *stream) : File(stream) {}
  Orvalo::Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  ByteVectorStream stream(
      ByteVector(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size)));
  BytesFile file(&stream);
  ID3v2::Tag tag(&file, 0, ID3v2::FrameFactory::instance());

  tag.title();
  tag.artist();
  tag.album();
  tag.comment();
  tag.genre();
  tag.year();
  tag.track();
  tag.header()->completeTagSize();
  for(const ID3v2::Frame *frame : tag.frameList())
    frame->toString();

  const PropertyMap properties = tag.properties();
  tag.render(ID3v2::Version3);
  tag.render(ID3v2::Version4);
  tag.removeUnsupportedProperties(properties.unsupportedData());
  tag.setProperties(properties);
  tag.render();
  return 0;
}
