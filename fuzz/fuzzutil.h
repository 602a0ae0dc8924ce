// Shared by the FileRef fuzz targets: a memory stream with a name, so that
// FileRef's extension stage runs, and the name picked by the input's first
// byte among the known extensions (or none).
#ifndef ORVALO_FUZZ_FUZZUTIL_H
#define ORVALO_FUZZ_FUZZUTIL_H

#include <cstdint>
#include <string>
#include <vector>

#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/fileref.h"

namespace FuzzUtil {

class NamedStream : public Orvalo::ByteVectorStream
{
public:
  NamedStream(const Orvalo::ByteVector &data, const std::string &name) :
    Orvalo::ByteVectorStream(data), m_name(name)
  {}
  const char *name() const override { return m_name.c_str(); }

private:
  std::string m_name;
};

// "fuzz.<extension>" for a first byte below the number of known
// extensions, plain "fuzz" otherwise, leaving the choice to the content.
inline std::string nameFor(uint8_t selector)
{
  static const std::vector<std::string> extensions = [] {
    std::vector<std::string> list;
    for(const Orvalo::String &e : Orvalo::FileRef::defaultFileExtensions())
      list.push_back(e.to8Bit());
    return list;
  }();
  std::string name = "fuzz";
  if(selector < extensions.size())
    name += "." + extensions[selector];
  return name;
}

// Touches every field of the tag and the property map.
inline void readTag(const Orvalo::FileRef &ref)
{
  if(const Orvalo::Tag *tag = ref.tag()) {
    tag->title();
    tag->artist();
    tag->album();
    tag->comment();
    tag->genre();
    tag->year();
    tag->track();
  }
  ref.properties();
}

} // namespace FuzzUtil

#endif
