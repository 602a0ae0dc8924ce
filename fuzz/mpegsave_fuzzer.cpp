// Open arbitrary bytes as MPEG, change a field in every tag, save into the
// stream, and read the result again: the field must come back, and a second
// save and a strip must not misplace anything.
#include "orvalo/ape/apetag.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/tag.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/mpeg/mpegfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Orvalo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const ByteVector bytes(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size));
  // Use the first byte to pick which tag types are saved.
  const int tags = size > 0 ? (data[0] & 0x07) : MPEG::File::AllTags;
  const String title("fuzz title");

  // The titles the tags hold when saved; a tag may refuse a title (an ID3v2
  // "TIT2" that is no text frame keeps its bytes), so these are what must
  // come back, not the string that was set.
  String id3v2Title, apeTitle, id3v1Title;

  ByteVectorStream stream(bytes);
  {
    MPEG::File file(&stream, ID3v2::FrameFactory::instance(), false);
    if(!file.isValid())
      return 0;
    if(tags & MPEG::File::APE)
      file.APETag(true);
    file.tag()->setTitle(title);
    if(!file.save(tags, File::StripOthers, ID3v2::Version4, File::Duplicate))
      abort();
    // Saving again through the same object uses the positions it keeps.
    file.tag()->setTitle(title);
    if(!file.save(tags, File::StripOthers, ID3v2::Version3, File::Duplicate))
      abort();
    id3v2Title = file.ID3v2Tag() ? file.ID3v2Tag()->title() : String();
    apeTitle = file.APETag() ? file.APETag()->title() : String();
    id3v1Title = file.ID3v1Tag() ? file.ID3v1Tag()->title() : String();
  }

  const ByteVector saved = *stream.data();
  ByteVectorStream reread(saved);
  MPEG::File file(&reread, ID3v2::FrameFactory::instance(), true);
  // Each tag written is found again where the file keeps it.  Tags not
  // written may still turn up: stripping an ID3v2 tag found behind junk can
  // bare an older "ID3" block, whose made-up size then decides the APE tag.
  if(tags & MPEG::File::ID3v1) {
    if(!file.hasID3v1Tag() || file.ID3v1Tag()->title() != id3v1Title)
      abort();
  }
  const bool baredID3v2 = !(tags & MPEG::File::ID3v2) && file.hasID3v2Tag();
  if((tags & MPEG::File::APE) && !baredID3v2) {
    if(!file.hasAPETag() || file.APETag()->title() != apeTitle)
      abort();
  }
  if(tags & MPEG::File::ID3v2) {
    if(!file.hasID3v2Tag() || file.ID3v2Tag()->title() != id3v2Title)
      abort();
  }
  if(!file.strip())
    abort();
  return 0;
}
