// Open arbitrary bytes as a WAV or an AIFF file (by the container
// identifier) and read everything they offer: every chunk, both tags, the
// property maps and the audio properties.  The bytes are also parsed as an
// INFO list.  Only crashes, hangs and sanitizer findings count.
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tag.h"
#include "orvalo/riff/aiff/aifffile.h"
#include "orvalo/riff/info/infotag.h"
#include "orvalo/riff/wav/wavfile.h"

#include <cstddef>
#include <cstdint>

using namespace Orvalo;

namespace {

void readTag(const Tag *tag)
{
  if(!tag)
    return;
  tag->title();
  tag->artist();
  tag->album();
  tag->comment();
  tag->genre();
  tag->year();
  tag->track();
  tag->properties();
}

void readChunks(RIFF::File &file)
{
  file.riffSize();
  for(unsigned int i = 0; i < file.chunkCount(); ++i) {
    file.chunkName(i);
    file.chunkOffset(i);
    file.chunkPadding(i);
    file.chunkData(i);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const ByteVector bytes(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size));

  const RIFF::Info::Tag info(bytes);
  readTag(&info);
  info.render();

  ByteVectorStream stream(bytes);
  if(bytes.startsWith("FORM")) {
    RIFF::AIFF::File file(&stream);
    readChunks(file);
    readTag(file.tag());
    file.properties();
    if(const RIFF::AIFF::Properties *p = file.audioProperties()) {
      p->lengthInMilliseconds();
      p->bitrate();
      p->sampleRate();
      p->compressionName();
    }
  }
  else {
    RIFF::WAV::File file(&stream);
    readChunks(file);
    readTag(file.tag());
    readTag(file.ID3v2Tag());
    readTag(file.InfoTag());
    file.properties();
    if(const RIFF::WAV::Properties *p = file.audioProperties()) {
      p->lengthInMilliseconds();
      p->bitrate();
      p->sampleRate();
      p->sampleFrames();
    }
  }
  return 0;
}
