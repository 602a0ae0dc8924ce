// Open arbitrary bytes as a WAV or an AIFF file (by the container
// identifier), set the title, save twice into the stream and read the result
// again.  A save that reports success must leave every chunk that is not a
// tag chunk in place with the same bytes, a global size that matches the
// chunks, and the title readable; a strip must then succeed.  Anything else
// aborts.
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/tag.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/riff/aiff/aifffile.h"
#include "orvalo/riff/info/infotag.h"
#include "orvalo/riff/wav/wavfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Orvalo;

namespace {

struct Chunk
{
  ByteVector name;
  ByteVector data;
  bool operator!=(const Chunk &o) const { return name != o.name || data != o.data; }
};

bool isTagChunk(RIFF::File &file, unsigned int i, bool wav)
{
  const ByteVector name = file.chunkName(i);
  if(name == "ID3 " || name == "id3 ")
    return true;
  return wav && name == "LIST" && file.chunkData(i).startsWith("INFO");
}

std::vector<Chunk> otherChunks(RIFF::File &file, bool wav)
{
  std::vector<Chunk> chunks;
  for(unsigned int i = 0; i < file.chunkCount(); ++i) {
    if(!isTagChunk(file, i, wav))
      chunks.push_back({ file.chunkName(i), file.chunkData(i) });
  }
  return chunks;
}

void expectConsistent(RIFF::File &file)
{
  const unsigned int n = file.chunkCount();
  if(n == 0)
    return;
  const long long end =
      file.chunkOffset(n - 1) + file.chunkDataSize(n - 1) + file.chunkPadding(n - 1);
  if(file.riffSize() != end - file.chunkOffset(0) + 12)
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const ByteVector bytes(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size));
  const bool wav = !bytes.startsWith("FORM");
  // The size picks the WAV tag types saved, so seeds cover each choice.
  const auto tags = static_cast<RIFF::WAV::File::TagTypes>(1 + size % 3);
  const String title("fuzz title");

  ByteVectorStream stream(bytes);
  std::vector<Chunk> before;
  bool saved = false;
  {
    RIFF::File *file = nullptr;
    RIFF::WAV::File *wavFile = nullptr;
    RIFF::AIFF::File *aiffFile = nullptr;
    if(wav)
      file = wavFile = new RIFF::WAV::File(&stream, false);
    else
      file = aiffFile = new RIFF::AIFF::File(&stream, false);
    if(!file->isValid()) {
      delete file;
      return 0;
    }
    before = otherChunks(*file, wav);
    file->tag()->setTitle(title);
    saved = wav ? wavFile->save(tags, File::StripOthers, ID3v2::Version4) : aiffFile->save();
    if(saved) {
      expectConsistent(*file);
      file->tag()->setTitle(title);
      if(!(wav ? wavFile->save(tags, File::StripNone, ID3v2::Version3)
               : aiffFile->save(ID3v2::Version3)))
        abort();
      expectConsistent(*file);
    }
    delete file;
  }
  if(!saved)
    return 0;

  ByteVectorStream reread(*stream.data());
  RIFF::File *file = nullptr;
  String readBack;
  if(wav) {
    auto *f = new RIFF::WAV::File(&reread, false);
    readBack =
        (tags & RIFF::WAV::File::ID3v2Chunk) ? f->ID3v2Tag()->title() : f->InfoTag()->title();
    file = f;
  }
  else {
    auto *f = new RIFF::AIFF::File(&reread, false);
    readBack = f->tag()->title();
    file = f;
  }
  if(!file->isValid() || readBack != title)
    abort();
  const std::vector<Chunk> after = otherChunks(*file, wav);
  if(after.size() != before.size())
    abort();
  for(size_t i = 0; i < after.size(); ++i) {
    if(after[i] != before[i])
      abort();
  }
  expectConsistent(*file);
  const bool stripped = wav ? static_cast<RIFF::WAV::File *>(file)->strip()
                            : static_cast<RIFF::AIFF::File *>(file)->strip();
  if(!stripped)
    abort();
  delete file;
  return 0;
}
