#ifndef ORVALO_TESTS_RELIABILITY_RELIABILITYUTIL_H
#define ORVALO_TESTS_RELIABILITY_RELIABILITYUTIL_H

#include <string>
#include <vector>

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/file.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/string.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/mpeg/mpegfile.h"
#include "orvalo/mpeg/mpegheader.h"
#include "support/failingstream.h"

namespace Reliability {

inline Orvalo::ByteVector toBytes(const std::string &s)
{
  return Orvalo::ByteVector(s.data(), static_cast<unsigned int>(s.size()));
}

inline std::string baseName(const std::string &path)
{
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the text lies in the bytes in one of the encodings tags use.
// Values of fewer than four characters match too easily to tell anything.
inline bool storedLiterally(const std::string &bytes, const Orvalo::String &value)
{
  if(value.size() < 4)
    return false;
  const Orvalo::ByteVector haystack = toBytes(bytes);
  std::vector<Orvalo::String::Type> types = { Orvalo::String::UTF8, Orvalo::String::UTF16LE,
                                              Orvalo::String::UTF16BE };
  if(value.isLatin1())
    types.push_back(Orvalo::String::Latin1);
  for(Orvalo::String::Type t : types) {
    if(haystack.find(value.data(t)) >= 0)
      return true;
  }
  return false;
}

// The MPEG frames of a file, from the first to the end of the last, which
// no save may change; empty when there are none.  When no last frame is
// found in front of the end tags (a tag may claim the audio), the first
// frame alone.
inline std::string mpegAudio(const std::string &bytes)
{
  Orvalo::ByteVectorStream stream(toBytes(bytes));
  Orvalo::MPEG::File file(&stream, Orvalo::ID3v2::FrameFactory::instance(), false);
  const long first = file.firstFrameOffset();
  if(first < 0)
    return std::string();
  long end = file.lastFrameOffset();
  if(end <= first)
    end = first + Orvalo::MPEG::Header(&file, first, false).frameLength();
  return bytes.substr(static_cast<size_t>(first), static_cast<size_t>(end - first));
}

struct Reading
{
  bool opened = false;
  std::vector<Orvalo::String> values;
  // A save of an edited title was reported as done, and whether the saved
  // bytes give the title back.
  bool saved = false;
  bool savedTitleReadBack = false;
  std::string savedBytes;
};

inline void collect(const Orvalo::PropertyMap &properties, Reading &r)
{
  for(const auto &entry : properties) {
    for(const Orvalo::String &v : entry.second)
      r.values.push_back(v);
  }
}

inline void collect(const Orvalo::Tag &tag, Reading &r)
{
  collect(tag.properties(), r);
  for(const Orvalo::String &v :
      { tag.title(), tag.artist(), tag.album(), tag.comment(), tag.genre() })
    r.values.push_back(v);
}

inline const Orvalo::String &editedTitle()
{
  static const Orvalo::String title("Edited title \u00e9\u4e2d", Orvalo::String::UTF8);
  return title;
}

// How a test opens a stream: through FileRef, which picks the class by the
// stream's name and content, or as one class.
typedef Orvalo::FileRef (*Opener)(Orvalo::IOStream *stream);

inline Orvalo::FileRef openByName(Orvalo::IOStream *stream)
{
  return Orvalo::FileRef(stream, true, Orvalo::AudioProperties::Average);
}

inline Orvalo::FileRef openAsMpeg(Orvalo::IOStream *stream)
{
  return Orvalo::FileRef(new Orvalo::MPEG::File(stream, Orvalo::ID3v2::FrameFactory::instance()));
}

// Opens the bytes as a file of the given name (the extension counts) and
// reads everything a caller would: the tag, the property maps and the audio
// properties.  With save, the title is then edited and the file saved into
// its stream, and the saved bytes are opened again.
inline Reading readThrough(const std::string &bytes, const std::string &name, bool save = false,
                           Opener open = openByName)
{
  Reading r;
  TestUtil::FailingStream stream(toBytes(bytes), baseName(name));
  Orvalo::FileRef ref = open(&stream);
  if(ref.isNull())
    return r;
  r.opened = true;
  if(Orvalo::Tag *tag = ref.tag())
    collect(*tag, r);
  collect(ref.file()->properties(), r);
  if(const Orvalo::AudioProperties *p = ref.audioProperties()) {
    // Every getter runs; damaged files may report values near INT_MAX.
    volatile long long sink = static_cast<long long>(p->lengthInMilliseconds()) +
                              p->lengthInSeconds() + p->bitrate() + p->sampleRate() + p->channels();
    (void)sink;
  }
  if(!save || !ref.tag())
    return r;

  ref.tag()->setTitle(editedTitle());
  r.saved = ref.save();
  if(r.saved) {
    r.savedBytes = std::string(stream.data().data(), stream.data().size());
    TestUtil::FailingStream again(stream.data(), baseName(name));
    const Orvalo::FileRef reread = open(&again);
    r.savedTitleReadBack =
        !reread.isNull() && reread.tag() && reread.tag()->title() == editedTitle();
  }
  return r;
}

} // namespace Reliability

#endif
