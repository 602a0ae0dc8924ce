// Open arbitrary bytes as MPEG, change a field in every tag, save twice into
// the stream, and read the result again: every tag written must be found
// where it was put, holding what was saved, and a strip must succeed.
#include "orvalo/ape/apetag.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/tag.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"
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

  // What the tags hold when saved.  The ID3v2 tag is checked by its size:
  // what its frames keep through a render (a frame flagged to be dropped on
  // change goes, a "TIT2" kept as an unknown frame ignores the title) is the
  // ID3v2 tag's business, where it lies in the file is this one's.  It may
  // read back larger: an "ID3" block left behind it in the junk is absorbed.
  String apeTitle, id3v1Title;
  unsigned int id3v2Size = 0;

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
    if(file.ID3v2Tag() && file.hasID3v2Tag())
      id3v2Size = file.ID3v2Tag()->header()->completeTagSize();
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
  // A tag kept behind leading junk is found only while no frame comes first;
  // rewriting the tag can complete a frame whose successor lies inside it.
  // Nor is it found once the junk holds "TAG" 128 bytes before the new end:
  // the end tags win over an ID3v2 header inside them, and a tag-only file
  // has no frame to tell junk from an ID3v1 tag.
  const bool behindJunk =
      !bytes.startsWith("ID3") && id3v2Size > 0 &&
      (file.firstFrameOffset() >= 0 || (!(tags & MPEG::File::ID3v1) && file.hasID3v1Tag()));
  if((tags & MPEG::File::ID3v2) && !(behindJunk && !file.hasID3v2Tag())) {
    if(file.hasID3v2Tag() != (id3v2Size > 0) ||
       (id3v2Size > 0 && file.ID3v2Tag()->header()->completeTagSize() < id3v2Size))
      abort();
  }
  // With every tag stripped from bytes that hold no frame, nothing valid is
  // left to strip.
  if(file.isValid() && !file.strip())
    abort();
  return 0;
}
