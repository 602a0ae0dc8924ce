// Open arbitrary bytes as an ASF file and read everything it offers: the
// content description, every attribute, the pictures, the property map and
// the audio properties.  The bytes are also handed to the properties reader
// directly and parsed as a picture payload.  Only crashes, hangs and
// sanitizer findings count.
#include "orvalo/asf/asffile.h"
#include "orvalo/asf/asfpicture.h"
#include "orvalo/asf/asfproperties.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorlist.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"

#include <cstddef>
#include <cstdint>

using namespace Orvalo;

namespace {

void readProperties(const ASF::Properties *p)
{
  if(!p)
    return;
  p->lengthInMilliseconds();
  p->bitrate();
  p->sampleRate();
  p->channels();
  p->bitsPerSample();
  p->codec();
  p->codecName();
  p->codecDescription();
  p->isEncrypted();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const ByteVector bytes(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size));

  const ASF::Properties direct(bytes, ByteVectorList({ bytes }), bytes, false);
  readProperties(&direct);
  ASF::Picture picture;
  picture.parse(bytes);
  picture.render();

  ByteVectorStream stream(bytes);
  ASF::File file(&stream);
  readProperties(file.audioProperties());
  const ASF::Tag *tag = file.tag();
  tag->title();
  tag->rating();
  tag->year();
  tag->track();
  for(const auto &entry : tag->attributeListMap()) {
    for(const ASF::Attribute &a : entry.second) {
      a.toString();
      a.toByteVector();
      a.toULongLong();
      a.dataSize();
      a.toPicture().picture();
      a.render(entry.first, ASF::Attribute::MetadataLibraryRecord);
    }
  }
  file.properties();
  file.pictures();
  return 0;
}
