// Open arbitrary bytes as native FLAC, change the title, save, and read the
// result again: the comment holds the title, the blocks the library does not
// interpret come back byte for byte and in order, and a second save through
// the same object fits into the area the first one wrote, changing nothing.
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/tag.h"
#include "orvalo/flac/flacfile.h"
#include "orvalo/flac/flacunknownmetadatablock.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/ogg/xiphcomment.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Orvalo;

namespace {

// The blocks kept as bytes other than the comment, as (type, data).
std::vector<std::pair<int, ByteVector>> opaqueBlocks(FLAC::File &file)
{
  std::vector<std::pair<int, ByteVector>> list;
  for(const FLAC::MetadataBlock *block : file.metadataBlocks()) {
    if(block->code() != FLAC::MetadataBlock::VorbisComment &&
       block->code() != FLAC::MetadataBlock::Picture)
      list.emplace_back(block->code(), block->render());
  }
  return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const ByteVector bytes(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size));
  // The first byte picks which tags are stripped before the save.
  const int strip = size > 0 ? (data[0] & 0x07) : 0;
  const String title("fuzz title");

  ByteVectorStream stream(bytes);
  std::vector<std::pair<int, ByteVector>> opaque;
  unsigned int pictures = 0;
  bool removedID3v2 = false;
  unsigned int id3v2Size = 0;
  {
    FLAC::File file(&stream, ID3v2::FrameFactory::instance(), false);
    if(!file.isValid())
      return 0;
    file.strip(strip);
    file.tag()->setTitle(title);
    opaque = opaqueBlocks(file);
    pictures = file.pictureList().size();
    const bool hadID3v2 = file.hasID3v2Tag();
    if(!file.save())
      abort();
    removedID3v2 = hadID3v2 && !file.hasID3v2Tag();
    if(file.hasID3v2Tag())
      id3v2Size = file.ID3v2Tag()->render().size();
    const ByteVector once = *stream.data();
    if(!file.save() || *stream.data() != once)
      abort();
  }

  ByteVectorStream reread(*stream.data());
  FLAC::File file(&reread, ID3v2::FrameFactory::instance(), true);
  // Removing an ID3v2 tag found behind junk can bare an older "ID3" block in
  // that junk, whose made-up size then decides where "fLaC" is looked for.
  // Likewise a tag written in front of an "ID3" block left in the junk may
  // read back with that block absorbed.
  if(removedID3v2 && file.hasID3v2Tag())
    return 0;
  if(id3v2Size > 0 && file.ID3v2Tag() && file.ID3v2Tag()->header()->completeTagSize() > id3v2Size)
    return 0;
  // Removing a tag found behind junk joins the junk with the bytes behind
  // the tag, and the two can spell an earlier "fLaC".
  if(removedID3v2) {
    const ByteVector &saved = *stream.data();
    unsigned int same = 0;
    while(same < saved.size() && same < bytes.size() && saved[same] == bytes[same])
      ++same;
    const int marker = saved.find("fLaC");
    if(marker >= 0 && static_cast<unsigned int>(marker) < same &&
       static_cast<unsigned int>(marker) + 4 > same)
      return 0;
  }
  if(!file.isValid() || !file.hasXiphComment() || file.xiphComment()->title() != title)
    abort();
  if(opaqueBlocks(file) != opaque || file.pictureList().size() != pictures)
    abort();
  return 0;
}
