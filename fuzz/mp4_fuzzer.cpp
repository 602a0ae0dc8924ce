// Open arbitrary bytes as an MP4 file and read everything it offers: the atom
// tree, every item, the pictures, the property map and the audio
// properties.  The bytes are also handed to the properties reader directly
// as an "mdhd" and an "stsd" atom.  Only crashes, hangs and sanitizer
// findings count.
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/mp4/mp4atoms.h"
#include "orvalo/mp4/mp4file.h"
#include "orvalo/mp4/mp4properties.h"

#include <cstddef>
#include <cstdint>

using namespace Orvalo;

namespace {

void readProperties(const MP4::Properties *p)
{
  if(!p)
    return;
  p->lengthInMilliseconds();
  p->bitrate();
  p->sampleRate();
  p->channels();
  p->bitsPerSample();
  p->isEncrypted();
  p->codec();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const ByteVector bytes(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size));

  const MP4::Properties direct(bytes.mid(0, 44), bytes, static_cast<long long>(size));
  readProperties(&direct);

  ByteVectorStream stream(bytes);
  MP4::File file(&stream);
  readProperties(file.audioProperties());
  const MP4::Tag *tag = file.tag();
  tag->title();
  tag->artist();
  tag->year();
  tag->track();
  for(const auto &entry : tag->itemMap()) {
    const MP4::Item &item = entry.second;
    item.toStringList();
    item.toByteVectorList();
    item.toCoverArtList();
    item.toIntPair();
    item.toLongLong();
  }
  file.properties();
  file.pictures();
  file.hasMP4Tag();
  return 0;
}
