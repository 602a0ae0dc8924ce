// Open arbitrary bytes as one of the formats that keep APE and ID3 tags
// around their own audio headers (WavPack, TrueAudio, Musepack, Monkey's Audio), chosen by
// the identifier at the start or, without one, by the first byte, and read
// everything they offer: the tags, the property maps, the pictures and the
// audio properties.  Only crashes, hangs and sanitizer findings count.
#include "orvalo/ape/apefile.h"
#include "orvalo/ape/apeproperties.h"
#include "orvalo/ape/apetag.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/picture.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tag.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/mpc/mpcfile.h"
#include "orvalo/mpc/mpcproperties.h"
#include "orvalo/trueaudio/trueaudiofile.h"
#include "orvalo/wavpack/wavpackfile.h"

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

void readFile(File &file)
{
  readTag(file.tag());
  file.properties();
  file.pictures();
  if(AudioProperties *p = file.audioProperties()) {
    p->lengthInMilliseconds();
    p->bitrate();
    p->sampleRate();
    p->channels();
  }
}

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const ByteVector bytes(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size));
  ByteVectorStream stream(bytes);
  switch(kindOf(bytes)) {
  case WavPackKind: {
    WavPack::File file(&stream);
    readFile(file);
    readTag(file.APETag());
    readTag(file.ID3v1Tag());
    if(const WavPack::Properties *p = file.audioProperties()) {
      p->version();
      p->bitsPerSample();
      p->sampleFrames();
      p->isLossless();
    }
    break;
  }
  case TrueAudioKind: {
    TrueAudio::File file(&stream);
    readFile(file);
    readTag(file.ID3v2Tag());
    readTag(file.ID3v1Tag());
    if(const TrueAudio::Properties *p = file.audioProperties()) {
      p->ttaVersion();
      p->bitsPerSample();
      p->sampleFrames();
    }
    break;
  }
  case MPCKind: {
    MPC::File file(&stream);
    readFile(file);
    readTag(file.APETag());
    readTag(file.ID3v1Tag());
    if(const MPC::Properties *p = file.audioProperties()) {
      p->mpcVersion();
      p->sampleFrames();
      p->trackGain();
      p->albumPeak();
    }
    break;
  }
  case MonkeysAudioKind: {
    APE::File file(&stream);
    readFile(file);
    readTag(file.APETag());
    readTag(file.ID3v1Tag());
    if(const APE::Properties *p = file.audioProperties()) {
      p->version();
      p->bitsPerSample();
      p->sampleFrames();
    }
    break;
  }
  case Kinds:
    break;
  }
  return 0;
}
