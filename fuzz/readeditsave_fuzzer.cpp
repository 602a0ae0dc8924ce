// Read, edit, save, read again.  The first byte picks the stream's name among
// the known extensions (or none); the rest is the file.  Title, artist and
// album are set through the property map, year and track through the tag;
// after a save into the stream the saved bytes are opened again and must
// give back every edited field the format stored, the pictures as they were
// in memory after giving the file its own pictures back, the same bitrate,
// sample rate and channels, and, for MPEG, every byte of the frames.
// Anything else aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "fuzzutil.h"
#include "orvalo/ape/apefooter.h"
#include "orvalo/ape/apetag.h"
#include "orvalo/core/audioproperties.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/file.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/fileref/formattable_p.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/mod/modfilebase.h"
#include "orvalo/mpeg/mpegfile.h"
#include "orvalo/mpeg/mpegheader.h"
#include "orvalo/ogg/oggfile.h"

using namespace Orvalo;

namespace {

// The length is left out: with a tag that hides where the audio ends (a
// frame header in front of it whose successor check reads tag bytes), the
// estimate may change when the tag does.
struct Audio
{
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  bool operator!=(const Audio &o) const
  {
    return bitrate != o.bitrate || sampleRate != o.sampleRate || channels != o.channels;
  }
};

Audio audioOf(const FileRef &ref)
{
  Audio a;
  if(const AudioProperties *p = ref.audioProperties()) {
    p->lengthInMilliseconds();
    a.bitrate = p->bitrate();
    a.sampleRate = p->sampleRate();
    a.channels = p->channels();
  }
  return a;
}

// The saved bytes are opened by the class that opened the original: by
// name and content they could go elsewhere (a misnamed file found by the
// content probes may grow a tag beyond what the probes look at).
FileRef reopen(const File *model, IOStream *stream)
{
  if(dynamic_cast<const MPEG::File *>(model))
    return FileRef(new MPEG::File(stream, ID3v2::FrameFactory::instance()));
  FileRef ref(stream);
  if(!ref.isNull() && typeid(*ref.file()) == typeid(*model))
    return ref;
  // The content probes ask MPEG first, whose frame search may take another
  // format's first block (an Ogg stream whose comment shrank bares audio
  // bytes that look like a frame header there); then the class that saved
  // the file opens it.
  for(const Formats::Format &format : Formats::rows()) {
    if(!format.open.isSet())
      continue;
    File *file = format.open.stream(stream, true, AudioProperties::Average);
    if(file && file->isValid() && typeid(*file) == typeid(*model))
      return FileRef(file);
    delete file;
  }
  return ref;
}

// The MPEG frames of a file, from the first frame to the end of the last.
// False when a frame lies in or runs into the end tags: then which bytes are
// audio is not clear.  A frame counts as valid when the four bytes behind it
// look like a frame header; where those lie in the end tags or beyond the
// end, the save rewrites or completes them (a frame cut short by a tag
// leaves the tag the overlap; one whose successor the end of the bytes cuts
// short counts once a tag is appended).
bool mpegAudio(MPEG::File *file, const ByteVector &bytes, ByteVector *frames)
{
  const long first = file->firstFrameOffset();
  const long end = file->lastFrameOffset();
  long tail = static_cast<long>(bytes.size());
  if(file->hasID3v1Tag())
    tail -= 128;
  if(file->hasAPETag())
    tail -= static_cast<long>(file->APETag()->footer()->completeTagSize());
  if(end > tail || first >= tail)
    return false;
  if(end >= 0 && end + 4 > tail)
    return false;
  if(first >= 0) {
    const MPEG::Header header(file, first, false);
    if(header.isValid() && first + static_cast<long>(header.frameLength()) + 4 > tail)
      return false;
  }
  for(long i = std::max(0L, tail - 3); i + 1 < tail; ++i) {
    if(static_cast<unsigned char>(bytes[i]) == 0xFF &&
       static_cast<unsigned char>(bytes[i + 1]) >= 0xE0)
      return false;
  }
  if(first >= 0 && end > first)
    *frames = bytes.mid(static_cast<unsigned int>(first), static_cast<unsigned int>(end - first));
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if(size < 2 || size > (1U << 20))
    return 0;

  const std::string name = FuzzUtil::nameFor(data[0]);
  FuzzUtil::NamedStream stream(
      ByteVector(reinterpret_cast<const char *>(data) + 1, static_cast<unsigned int>(size - 1)),
      name);
  FileRef ref(&stream);
  if(ref.isNull() || !ref.tag())
    return 0;
  FuzzUtil::readTag(ref);
  const Audio audio = audioOf(ref);
  MPEG::File *mpeg = dynamic_cast<MPEG::File *>(ref.file());
  ByteVector frames;
  const bool clearAudio = !mpeg || mpegAudio(mpeg, *stream.data(), &frames);
  const bool id3v2BehindJunk = mpeg && mpeg->hasID3v2Tag() && !stream.data()->startsWith("ID3");

  // The edit: text beyond Latin-1, and numbers from the input.
  const String title("Fuzz title \xc3\xa9\xe4\xb8\xad", String::UTF8);
  const String artist("Fuzz artist", String::Latin1);
  const String album("Fuzz album \xce\xa9", String::UTF8);
  const unsigned int year = 1900 + data[size - 1] % 200;
  const unsigned int track = 1 + data[size / 2] % 99;

  PropertyMap edit = ref.properties();
  edit.replace("TITLE", StringList(title));
  edit.replace("ARTIST", StringList(artist));
  edit.replace("ALBUM", StringList(album));
  const PropertyMap rejected = ref.setProperties(edit);
  ref.tag()->setYear(year);
  ref.tag()->setTrack(track);
  ref.setPictures(ref.pictures());
  const PictureList pictures = ref.pictures();

  // A healthy memory stream takes every write.  Only an Ogg stream with no
  // packet for the comment (Ogg FLAC without a VORBIS_COMMENT block, Speex
  // that ends after its header) and a module, whose text fields hold Latin-1
  // only and so refuse the edit's title, refuse, and then write nothing.
  const ByteVector before = *stream.data();
  if(!ref.save()) {
    const bool mayRefuse = dynamic_cast<const Ogg::File *>(ref.file()) ||
                           dynamic_cast<const Mod::FileBase *>(ref.file());
    if(!mayRefuse || *stream.data() != before)
      abort();
    return 0;
  }

  FuzzUtil::NamedStream savedStream(*stream.data(), name);
  const FileRef saved = reopen(ref.file(), &savedStream);
  if(saved.isNull() || !saved.tag())
    abort();
  // An ID3v2 tag behind leading junk is found only while no frame comes
  // first, and the rewritten tag can complete a frame in the junk whose
  // successor lies inside it: then the tag is not found again.
  const MPEG::File *savedMpeg = dynamic_cast<const MPEG::File *>(saved.file());
  if(id3v2BehindJunk && savedMpeg && !savedMpeg->hasID3v2Tag())
    return 0;
  const PropertyMap reread = saved.properties();
  const struct
  {
    const char *key;
    String value;
  } fields[] = { { "TITLE", title }, { "ARTIST", artist }, { "ALBUM", album } };
  for(const auto &f : fields) {
    if(!rejected.contains(f.key) && reread.value(f.key) != StringList(f.value))
      abort();
  }
  if((!rejected.contains("TITLE") && saved.tag()->title() != title) ||
     saved.tag()->year() != year || saved.tag()->track() != track)
    abort();
  // Not one byte of audio may change, nor what the first frame says.
  if(!clearAudio)
    return 0;
  if(audioOf(saved) != audio)
    abort();
  if(!frames.isEmpty() && savedStream.data()->find(frames) < 0)
    abort();
  return 0;
}
