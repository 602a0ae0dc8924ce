// MPEG::File on arbitrary bytes: tag search at both ends, frame searches and
// the audio properties, with and without reading the properties.
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tag.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/mpeg/mpegfile.h"
#include "orvalo/mpeg/xingheader.h"

#include <cstddef>
#include <cstdint>

using namespace Orvalo;

// Each pass builds its own stream and file over the same bytes, so the second starts with no
// parsing state left by the first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const ByteVector bytes(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size));

  for(bool readProperties : { true, false }) {
    ByteVectorStream stream(bytes);
    MPEG::File file(&stream, ID3v2::FrameFactory::instance(), readProperties);
    // An invalid file ends only this pass; the remaining pass and the support check after the loop
    // still run.
    if(!file.isValid())
      continue;

    const Tag *tag = file.tag();
    (void)tag->title();
    (void)tag->year();
    (void)file.properties().toString();

    // When there are no properties to read, the else branch calls the frame searches directly.
    if(const MPEG::Properties *p = file.audioProperties()) {
      (void)p->lengthInMilliseconds();
      (void)p->bitrate();
      if(const MPEG::XingHeader *x = p->xingHeader())
        (void)x->totalFrames();
    }
    else {
      (void)file.firstFrameOffset();
      (void)file.lastFrameOffset();
    }
    (void)file.hasID3v2Tag();
    (void)file.hasAPETag();
    (void)file.hasID3v1Tag();
  }

  // The streams of the loop are gone by now, so the check gets a new one that no earlier read has
  // moved.
  ByteVectorStream stream(bytes);
  (void)MPEG::File::isSupported(&stream);
  return 0;
}
