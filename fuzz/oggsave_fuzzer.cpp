// Arbitrary bytes opened as one of the Ogg codecs (the first byte picks
// which), the comment grown by a cover of a size the second byte picks (up
// to several pages), saved, and read again: a Vorbis or Opus file that
// opened must save, and the saved file must open with the new title and
// the same packets behind the comment.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "orvalo/core/bytevectorstream.h"
#include "orvalo/ogg/flac/oggflacfile.h"
#include "orvalo/ogg/opus/opusfile.h"
#include "orvalo/ogg/speex/speexfile.h"
#include "orvalo/ogg/vorbis/vorbisfile.h"

using namespace Orvalo;

namespace {

// Exposes the packets of the codec classes.
template <class F>
class Opened : public F
{
public:
  explicit Opened(IOStream *stream) : F(stream, true) {}
};

Ogg::File *open(int codec, IOStream *stream)
{
  switch(codec) {
  case 0:
    return new Opened<Vorbis::File>(stream);
  case 1:
    return new Opened<Ogg::Opus::File>(stream);
  case 2:
    return new Opened<Ogg::Speex::File>(stream);
  default:
    return new Opened<Ogg::FLAC::File>(stream);
  }
}

const unsigned int packetsCompared = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if(size < 2 || size > (1U << 20))
    return 0;
  const int codec = data[0] & 3;
  const unsigned int coverSize = static_cast<unsigned int>(data[1]) * 512;
  const ByteVector bytes(reinterpret_cast<const char *>(data + 2),
                         static_cast<unsigned int>(size - 2));

  ByteVectorStream stream(bytes);
  ByteVectorList before;
  unsigned int commentPacket = 1;
  {
    std::unique_ptr<Ogg::File> file(open(codec, &stream));
    if(!file->isValid() || !file->tag())
      return 0;
    if(file->audioProperties())
      file->audioProperties()->lengthInMilliseconds();
    for(unsigned int i = 0; i < packetsCompared; ++i)
      before.append(file->packet(i));
    // The comment packet is 1; in Ogg FLAC the first VORBIS_COMMENT block
    // behind packet 0.
    if(codec == 3) {
      commentPacket = packetsCompared;
      for(unsigned int i = 1; i < packetsCompared; ++i) {
        if(!before[i].isEmpty() && (before[i][0] & 0x7F) == 4) {
          commentPacket = i;
          break;
        }
      }
    }

    auto *comment = static_cast<Ogg::XiphComment *>(file->tag());
    comment->setTitle("fuzz title");
    auto *cover = new FLAC::Picture;
    cover->setData(ByteVector(coverSize, 'c'));
    comment->addPicture(cover);
    const bool saved = file->save();
    if(!saved && codec < 2)
      abort();
    if(!saved)
      return 0;
  }

  std::unique_ptr<Ogg::File> file(open(codec, &stream));
  if(!file->isValid() || !file->tag() || file->tag()->title() != "fuzz title")
    abort();
  unsigned int i = 0;
  for(const ByteVector &packet : before) {
    if(i != commentPacket && file->packet(i) != packet)
      abort();
    ++i;
  }
  return 0;
}
