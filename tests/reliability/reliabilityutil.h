#ifndef ORVALO_TESTS_RELIABILITY_RELIABILITYUTIL_H
#define ORVALO_TESTS_RELIABILITY_RELIABILITYUTIL_H

#include <string>
#include <vector>

#include "orvalo/ape/apetag.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/file.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/string.h"
#include "orvalo/core/tagutils_p.h"
#include "orvalo/id3v1/id3v1tag.h"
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
  std::vector<Orvalo::String::Type> types = {Orvalo::String::UTF8, Orvalo::String::UTF16LE,
                                             Orvalo::String::UTF16BE};
  if(value.isLatin1())
    types.push_back(Orvalo::String::Latin1);
  for(Orvalo::String::Type t : types) {
    if(haystack.find(value.data(t)) >= 0)
      return true;
  }
  return false;
}

// A file class for the tag probes: the tags are read by hand.
class BareFile : public Orvalo::File
{
public:
  explicit BareFile(Orvalo::IOStream *stream) : Orvalo::File(stream) {}
  Orvalo::Tag *tag() const override { return nullptr; }
  Orvalo::AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

struct Reading {
  bool opened = false;
  std::vector<Orvalo::String> values;
};

inline void collect(const Orvalo::Tag &tag, Reading &r)
{
  const Orvalo::PropertyMap properties = tag.properties();
  for(const auto &entry : properties) {
    for(const Orvalo::String &v : entry.second)
      r.values.push_back(v);
  }
  for(const Orvalo::String &v : {tag.title(), tag.artist(), tag.album(), tag.comment(), tag.genre()})
    r.values.push_back(v);
}

// Opens the bytes as the file the name says and reads everything a caller
// would: the tags, their property map and the audio properties.
inline Reading readThrough(const std::string &bytes, const std::string &name)
{
  Reading r;
  TestUtil::FailingStream stream(toBytes(bytes), baseName(name));
  BareFile file(&stream);
  const long id3v1 = Orvalo::Utils::findID3v1(&file);
  if(id3v1 >= 0) {
    Orvalo::ID3v1::Tag tag(&file, id3v1);
    collect(tag, r);
    r.opened = true;
  }
  const long ape = Orvalo::Utils::findAPE(&file, id3v1);
  if(ape >= 0) {
    Orvalo::APE::Tag tag(&file, ape);
    collect(tag, r);
    r.opened = true;
  }
  return r;
}

} // namespace Reliability

#endif
