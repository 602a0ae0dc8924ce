// FLAC::File on arbitrary bytes: the ID3 tags, the metadata block chain, the
// pictures and the properties, with and without reading the properties.
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tag.h"
#include "orvalo/flac/flacfile.h"
#include "orvalo/id3v2/id3v2framefactory.h"

#include <cstddef>
#include <cstdint>

using namespace Orvalo;

// Parses the same bytes in two passes, with and without audio properties, and then probes them for
// the format. Results are dropped, not compared, so a fault shows only as a crash, hang or
// sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const ByteVector bytes(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size));

  for(bool readProperties : { true, false }) {
    ByteVectorStream stream(bytes);
    FLAC::File file(&stream, ID3v2::FrameFactory::instance(), readProperties);
    // Goes on to the next pass instead of returning, so rejected input still reaches isSupported
    // below.
    if(!file.isValid())
      continue;

    (void)file.tag()->title();
    (void)file.properties().toString();
    for(const Picture &p : file.pictures())
      (void)p.data().size();
    for(const FLAC::MetadataBlock *block : file.metadataBlocks())
      (void)block->render().size();
    if(const FLAC::Properties *p = file.audioProperties()) {
      (void)p->lengthInMilliseconds();
      (void)p->bitrate();
      (void)p->signature();
    }
    (void)file.hasXiphComment();
    (void)file.hasID3v2Tag();
    (void)file.hasID3v1Tag();
  }

  // The streams of the loop are gone by now; a new one lets the probe start from unread bytes.
  ByteVectorStream stream(bytes);
  (void)FLAC::File::isSupported(&stream);
  return 0;
}
