// Open arbitrary bytes as one of the formats of apefamily_fuzzer (chosen the
// same way), set the title, save twice into the stream and read the result
// again.  A save that reports success must keep the audio: every byte in
// front of the end tags where the file starts with its audio, the audio
// properties where an ID3v2 tag in front of it may move it.  The title must
// read back, and stripping every tag and saving must succeed too.  Anything
// else aborts.
#include "orvalo/ape/apefile.h"
#include "orvalo/ape/apefooter.h"
#include "orvalo/ape/apeproperties.h"
#include "orvalo/ape/apetag.h"
#include "orvalo/core/audioproperties.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/tag.h"
#include "orvalo/mpc/mpcfile.h"
#include "orvalo/mpc/mpcproperties.h"
#include "orvalo/trueaudio/trueaudiofile.h"
#include "orvalo/trueaudio/trueaudioproperties.h"
#include "orvalo/wavpack/wavpackfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <tuple>

using namespace Orvalo;

namespace {

enum Kind {
  WavPackKind,
  TrueAudioKind,
  MPCKind,
  MonkeysAudioKind,
  Kinds
};

Kind kindOf(const ByteVector &bytes)
{
  if(bytes.startsWith("wvpk"))
    return WavPackKind;
  if(bytes.startsWith("TTA") || bytes.startsWith("ID3"))
    return TrueAudioKind;
  if(bytes.startsWith("MPCK") || bytes.startsWith("MP+"))
    return MPCKind;
  if(bytes.startsWith("MAC "))
    return MonkeysAudioKind;
  return static_cast<Kind>(bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes[0]) % Kinds);
}

std::unique_ptr<File> open(Kind kind, IOStream *stream)
{
  switch(kind) {
  case WavPackKind:
    return std::make_unique<WavPack::File>(stream);
  case TrueAudioKind:
    return std::make_unique<TrueAudio::File>(stream);
  case MPCKind:
    return std::make_unique<MPC::File>(stream);
  case MonkeysAudioKind:
    return std::make_unique<APE::File>(stream);
  case Kinds:
    break;
  }
  return nullptr;
}

void stripAll(File *file)
{
  if(auto *wv = dynamic_cast<WavPack::File *>(file))
    wv->strip();
  if(auto *tta = dynamic_cast<TrueAudio::File *>(file))
    tta->strip();
  if(auto *mpc = dynamic_cast<MPC::File *>(file))
    mpc->strip();
  if(auto *ape = dynamic_cast<APE::File *>(file))
    ape->strip();
}

auto propertiesOf(const File *file)
{
  const AudioProperties *p = file->audioProperties();
  if(!p)
    return std::make_tuple(0, 0, 0, 0);
  return std::make_tuple(p->lengthInMilliseconds(), p->bitrate(), p->sampleRate(), p->channels());
}

// The bytes in front of the tags the file found at its end, which a save
// must keep.
template <class F>
long long keptBytes(F *file, long long length)
{
  long long kept = length;
  if(file->hasID3v1Tag())
    kept -= 128;
  if(file->hasAPETag() && file->APETag())
    kept -= file->APETag()->footer()->completeTagSize();
  return kept;
}

long long keptBytes(File *file, long long length)
{
  if(auto *wv = dynamic_cast<WavPack::File *>(file))
    return keptBytes(wv, length);
  // A leading ID3v2 tag stays unless stripped, so the bytes in front of the
  // end tags stay too.
  if(auto *mpc = dynamic_cast<MPC::File *>(file))
    return keptBytes(mpc, length);
  if(auto *ape = dynamic_cast<APE::File *>(file))
    return keptBytes(ape, length);
  return 0; // the audio starts behind a tag that may move
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const ByteVector bytes(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size));
  const Kind kind = kindOf(bytes);
  const String title("fuzz title");

  ByteVectorStream stream(bytes);
  std::unique_ptr<File> file = open(kind, &stream);
  if(!file || !file->isValid())
    return 0;
  const long long kept = keptBytes(file.get(), bytes.size());
  if(kept < 0)
    abort();
  const auto before = propertiesOf(file.get());
  file->tag()->setTitle(title);
  if(!file->save())
    return 0;
  file->tag()->setTitle(title);
  if(!file->save())
    abort();
  file.reset();

  const ByteVector saved = *stream.data();
  const auto n = static_cast<unsigned int>(kept);
  if(saved.size() < n || saved.mid(0, n) != bytes.mid(0, n))
    abort();
  ByteVectorStream reread(saved);
  std::unique_ptr<File> again = open(kind, &reread);
  // A block that claims bytes past the end of the file reads the tags
  // written there, so only a file with its audio behind a tag compares them.
  const bool sameAudio = kind != TrueAudioKind || propertiesOf(again.get()) == before;
  if(!again->isValid() || again->tag()->title() != title || !sameAudio)
    abort();
  stripAll(again.get());
  if(!again->save())
    abort();
  return 0;
}
