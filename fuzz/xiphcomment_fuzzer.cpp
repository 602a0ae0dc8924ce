// Ogg::XiphComment parsed from arbitrary bytes (as the body of a comment
// packet), rendered and parsed again: the second parse must give back every
// field and picture, and render the same bytes.  The bytes are also read as
// a FLAC PICTURE block.
#include <cstddef>
#include <cstdint>

#include "orvalo/core/propertymap.h"
#include "orvalo/flac/flacpicture.h"
#include "orvalo/ogg/xiphcomment.h"

using namespace Orvalo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if(size > (1U << 22))
    return 0;
  const ByteVector bytes(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size));

  FLAC::Picture picture;
  if(picture.parse(bytes) && FLAC::Picture(picture.render()).data() != picture.data())
    __builtin_trap();

  Ogg::XiphComment comment(bytes);
  comment.title();
  comment.comment();
  comment.year();
  comment.track();
  const PropertyMap properties = comment.properties();

  const ByteVector rendered = comment.render(false);
  Ogg::XiphComment reread(rendered);
  if(reread.fieldCount() != comment.fieldCount() ||
     reread.pictureList().size() != comment.pictureList().size() ||
     reread.vendorID() != comment.vendorID() || reread.render(false) != rendered)
    __builtin_trap();

  Ogg::XiphComment edited;
  if(!edited.setProperties(properties).isEmpty())
    __builtin_trap();
  edited.render(true);
  return 0;
}
