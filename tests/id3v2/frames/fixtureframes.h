#ifndef ORVALO_TESTS_ID3V2_FIXTUREFRAMES_H
#define ORVALO_TESTS_ID3V2_FIXTUREFRAMES_H

// Helpers of the frame tests that read the real files of
// tests/data/id3v2-frames: the tag of a fixture, and its frames as the raw
// bytes the writing tool produced.

#include <string>
#include <vector>

#include "orvalo/core/bytevector.h"
#include "orvalo/id3v2/id3v2frame.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2synchdata.h"
#include "orvalo/id3v2/id3v2tag.h"

#include "id3v2/id3v2tagtestutil.h"
#include "support/testutil.h"

namespace FixtureFrames {

using namespace Orvalo;

inline String utf8(const char *s) { return String(s, String::UTF8); }

inline ByteVector fileBytes(const std::string &name)
{
  const std::string s = TestUtil::readFile(TestUtil::dataPath("id3v2-frames/" + name));
  return ByteVector(s.data(), static_cast<unsigned int>(s.size()));
}

// The tag at the start of a fixture, read the way a file class reads it.
struct FixtureTag
{
  explicit FixtureTag(const std::string &name) :
    bytes(fileBytes(name)), file(bytes), tag(&file, 0, ID3v2::FrameFactory::instance())
  {}
  ByteVector bytes;
  ID3v2TagTest::MemoryFile file;
  ID3v2::Tag tag;
};

// The properties a tag keeps when written as the given version: RVA2 has no
// 2.3 form and is left out.
inline PropertyMap propertiesWritten(const PropertyMap &properties, ID3v2::Version version)
{
  PropertyMap result = properties;
  if(version == ID3v2::Version3) {
    StringList &unsupported = result.unsupportedData();
    for(auto it = unsupported.find("RVA2"); it != unsupported.end(); it = unsupported.find("RVA2"))
      unsupported.erase(it);
  }
  return result;
}

// The frames of a version 2.3 or 2.4 tag without unsynchronisation, as
// stored: header and body of each, up to the padding.
inline std::vector<ByteVector> rawFrames(const ByteVector &file)
{
  std::vector<ByteVector> frames;
  const unsigned int version = static_cast<unsigned char>(file.at(3));
  const unsigned int end = 10 + ID3v2::SynchData::toUInt(file.mid(6, 4));
  unsigned int pos = 10;
  while(pos + 10 <= end && file.at(pos) != '\0') {
    const ByteVector sizeBytes = file.mid(pos + 4, 4);
    const unsigned int size =
        version == 4 ? ID3v2::SynchData::toUInt(sizeBytes) : sizeBytes.toUInt(true);
    frames.push_back(file.mid(pos, 10 + size));
    pos += 10 + size;
  }
  return frames;
}

// The stored bytes of the n-th frame with this identifier.
inline ByteVector rawFrame(const ByteVector &file, const char *id, unsigned int n = 0)
{
  for(const ByteVector &frame : rawFrames(file)) {
    if(frame.startsWith(id) && n-- == 0)
      return frame;
  }
  return ByteVector();
}

} // namespace FixtureFrames

#endif
