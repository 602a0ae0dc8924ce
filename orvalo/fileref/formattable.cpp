#include "orvalo/fileref/formattable_p.h"

#include "orvalo/ape/apefile.h"
#include "orvalo/asf/asffile.h"
#include "orvalo/core/string.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/flac/flacfile.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/mod/it/itfile.h"
#include "orvalo/mod/modfile.h"
#include "orvalo/mod/s3m/s3mfile.h"
#include "orvalo/mod/xm/xmfile.h"
#include "orvalo/mp4/mp4file.h"
#include "orvalo/mpc/mpcfile.h"
#include "orvalo/mpeg/mpegfile.h"
#include "orvalo/ogg/flac/oggflacfile.h"
#include "orvalo/ogg/opus/opusfile.h"
#include "orvalo/ogg/speex/speexfile.h"
#include "orvalo/ogg/vorbis/vorbisfile.h"
#include "orvalo/riff/aiff/aifffile.h"
#include "orvalo/riff/wav/wavfile.h"
#include "orvalo/trueaudio/trueaudiofile.h"
#include "orvalo/wavpack/wavpackfile.h"

#include <algorithm>
#include <iterator>

using namespace Orvalo;
using namespace Orvalo::Formats;

namespace {

enum FrameFactoryUse {
  NoFrameFactory,
  // The class also takes the shared ID3v2 frame factory, as its second
  // argument (MPEG and FLAC).
  WithFrameFactory
};

template <class F, FrameFactoryUse factory>
struct Open
{
  static File *path(const char *fileName, bool readProperties, ReadStyle style)
  {
    if constexpr(factory == WithFrameFactory)
      return new F(fileName, ID3v2::FrameFactory::instance(), readProperties, style);
    else
      return new F(fileName, readProperties, style);
  }
  static File *stream(IOStream *stream, bool readProperties, ReadStyle style)
  {
    if constexpr(factory == WithFrameFactory)
      return new F(stream, ID3v2::FrameFactory::instance(), readProperties, style);
    else
      return new F(stream, readProperties, style);
  }
};

template <class F, FrameFactoryUse factory = NoFrameFactory>
constexpr Opener opener()
{
  return { &Open<F, factory>::path, &Open<F, factory>::stream };
}

// Builds First; when that does not accept the file, Second.  For an
// extension that two formats share.
template <class First, class Second, FrameFactoryUse firstFactory = NoFrameFactory,
          FrameFactoryUse secondFactory = NoFrameFactory>
struct OpenEither
{
  static File *path(const char *fileName, bool readProperties, ReadStyle style)
  {
    File *file = Open<First, firstFactory>::path(fileName, readProperties, style);
    if(file->isValid())
      return file;
    delete file;
    return Open<Second, secondFactory>::path(fileName, readProperties, style);
  }
  static File *stream(IOStream *stream, bool readProperties, ReadStyle style)
  {
    File *file = Open<First, firstFactory>::stream(stream, readProperties, style);
    if(file->isValid())
      return file;
    delete file;
    return Open<Second, secondFactory>::stream(stream, readProperties, style);
  }
};

template <class First, class Second>
constexpr Opener openerEither()
{
  return { &OpenEither<First, Second>::path, &OpenEither<First, Second>::stream };
}

// One row per format, in the order of the content probes.  A row whose
// opener is unset ({}) names a format that is not built yet: its extensions
// are listed by defaultFileExtensions() but choose nothing, and its probe is
// not asked.  A format fills in its row (and includes its file header above);
// the columns, with MPEG as the example:
//
//   "MPEG"                        its name
//   { { "mp3" } }                 its extensions, lower case, in the order
//                                 defaultFileExtensions() lists them.  An
//                                 entry { "oga", CreateOnly, openerEither<
//                                 Ogg::FLAC::File, Vorbis::File>() } is seen by
//                                 create() alone, which builds the first class
//                                 or, when that does not accept the file, the
//                                 second; the FileRef constructors leave such
//                                 a file to the content probes.  An entry
//                                 { "mp2", Everywhere, {}, 19 } has a place
//                                 of its own in defaultFileExtensions().
//   5                             the place of its extensions in
//                                 defaultFileExtensions()
//   0                             its Orvalo_File_Type value, or noCType
//   &MPEG::File::isSupported      its content probe, or nullptr when it is
//                                 never chosen by content
//   opener<MPEG::File, WithFrameFactory>()
//                                 how the class is built on a path and on a
//                                 stream: opener<F>() for (source,
//                                 readProperties, style), WithFrameFactory
//                                 when the class also takes the shared ID3v2
//                                 frame factory
//
// clang-format off
const Format table[] = {
  // MP2 and MP1 came after the first 31 extensions and are listed last.
  { "MPEG",            { { "mp3" }, { "mp2", Everywhere, {}, 19 },
                         { "mp1", Everywhere, {}, 20 } },                       5,  0,       &MPEG::File::isSupported, opener<MPEG::File, WithFrameFactory>() },
  { "Ogg Vorbis",      { { "ogg" } },                                           1,  1,       &Vorbis::File::isSupported, opener<Vorbis::File>() },
  { "Ogg FLAC",        { { "oga", CreateOnly, openerEither<Ogg::FLAC::File, Vorbis::File>() } },
                                                                                3,  4,       &Ogg::FLAC::File::isSupported, opener<Ogg::FLAC::File>() },
  { "FLAC",            { { "flac" } },                                          2,  2,       &FLAC::File::isSupported, opener<FLAC::File, WithFrameFactory>() },
  { "Musepack",        { { "mpc" } },                                           6,  3,       &MPC::File::isSupported, opener<MPC::File>() },
  { "WavPack",         { { "wv" } },                                            7,  5,       &WavPack::File::isSupported, opener<WavPack::File>() },
  { "Ogg Speex",       { { "spx" } },                                           8,  6,       &Ogg::Speex::File::isSupported, opener<Ogg::Speex::File>() },
  { "Ogg Opus",        { { "opus" } },                                          4,  noCType, &Ogg::Opus::File::isSupported, opener<Ogg::Opus::File>() },
  { "TrueAudio",       { { "tta" } },                                           9,  7,       &TrueAudio::File::isSupported, opener<TrueAudio::File, WithFrameFactory>() },
  { "MP4",             { { "m4a" }, { "m4r" }, { "m4b" }, { "m4p" }, { "3g2" },
                         { "mp4" }, { "m4v" } },                                10, 8,       &MP4::File::isSupported, opener<MP4::File>() },
  { "ASF",             { { "wma" }, { "asf" } },                                11, 9,       &ASF::File::isSupported, opener<ASF::File>() },
  { "AIFF",            { { "aif" }, { "aiff" }, { "afc" }, { "aifc" } },        12, noCType, &RIFF::AIFF::File::isSupported, opener<RIFF::AIFF::File>() },
  { "WAV",             { { "wav" } },                                           13, noCType, &RIFF::WAV::File::isSupported, opener<RIFF::WAV::File>() },
  { "Monkey's Audio",  { { "ape" } },                                           14, noCType, &APE::File::isSupported, opener<APE::File>() },
  // Tracker modules are chosen by their extension only.
  { "MOD",             { { "mod" }, { "module" }, { "nst" }, { "wow" } },       15, noCType, nullptr, opener<Mod::File>() },
  { "S3M",             { { "s3m" } },                                           16, noCType, nullptr, opener<S3M::File>() },
  { "IT",              { { "it" } },                                            17, noCType, nullptr, opener<IT::File>() },
  { "XM",              { { "xm" } },                                            18, noCType, nullptr, opener<XM::File>() },
};
// clang-format on

// Whether the upper-case \a extension is the lower-case ASCII \a name.
bool sameExtension(const String &extension, const char *name)
{
  unsigned int i = 0;
  for(; name[i]; ++i) {
    const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 32) : name[i];
    if(i >= extension.size() || extension[i] != static_cast<wchar_t>(c))
      return false;
  }
  return i == extension.size();
}

} // namespace

Rows Formats::rows() { return { std::begin(table), std::end(table) }; }

const Format *Formats::byExtension(const String &extension, bool forCreate, const Extension **entry)
{
  if(extension.isEmpty())
    return nullptr;
  for(const Format &format : table) {
    if(!format.open.isSet())
      continue;
    for(const Extension &e : format.extensions) {
      if(!e.name)
        break;
      if((e.use == Everywhere || forCreate) && sameExtension(extension, e.name)) {
        if(entry)
          *entry = &e;
        return &format;
      }
    }
  }
  return nullptr;
}

const Format *Formats::byCType(int cType)
{
  if(cType == noCType)
    return nullptr;
  for(const Format &format : table) {
    if(format.cType == cType)
      return format.open.isSet() ? &format : nullptr;
  }
  return nullptr;
}

StringList Formats::listedExtensions()
{
  const auto placeOf = [](const Format &format, const Extension &e) {
    return e.listOrder >= 0 ? e.listOrder : format.listOrder;
  };
  int lastPlace = 0;
  for(const Format &format : table) {
    for(const Extension &e : format.extensions) {
      if(!e.name)
        break;
      lastPlace = std::max(lastPlace, placeOf(format, e));
    }
  }
  // Place by place, in table order within one place.
  StringList list;
  for(int place = 0; place <= lastPlace; ++place) {
    for(const Format &format : table) {
      for(const Extension &e : format.extensions) {
        if(!e.name)
          break;
        if(placeOf(format, e) == place)
          list.append(String(e.name));
      }
    }
  }
  return list;
}
