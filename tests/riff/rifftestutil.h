#ifndef ORVALO_TESTS_RIFFTESTUTIL_H
#define ORVALO_TESTS_RIFFTESTUTIL_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/riff/rifffile.h"

#include "support/testutil.h"

#include <string>
#include <vector>

namespace RiffTest {

inline Orvalo::ByteVector bytes(const std::string &s)
{
  return Orvalo::ByteVector(s.data(), static_cast<unsigned int>(s.size()));
}

inline std::string str(const Orvalo::ByteVector &v)
{
  return std::string(v.data() ? v.data() : "", v.size());
}

inline std::string fixture(const std::string &name)
{
  return TestUtil::readFile(TestUtil::dataPath("riff/" + name));
}

inline std::string u32(unsigned int v, bool bigEndian)
{
  std::string s(4, '\0');
  for(int i = 0; i < 4; ++i)
    s[bigEndian ? 3 - i : i] = static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}

inline unsigned int readU32(const std::string &b, size_t at, bool bigEndian)
{
  unsigned int v = 0;
  for(int i = 0; i < 4; ++i)
    v |= static_cast<unsigned int>(static_cast<unsigned char>(b[at + (bigEndian ? 3 - i : i)]))
         << (8 * i);
  return v;
}

// A chunk as its writer lays it out: name, size, data, pad byte when odd.
inline std::string chunk(const std::string &name, const std::string &data, bool bigEndian = false)
{
  std::string c = name + u32(static_cast<unsigned int>(data.size()), bigEndian) + data;
  if(data.size() & 1)
    c += '\0';
  return c;
}

inline std::string container(const std::string &chunks, bool bigEndian = false,
                             const std::string &form = "WAVE")
{
  return (bigEndian ? "FORM" : "RIFF") +
         u32(static_cast<unsigned int>(chunks.size() + 4), bigEndian) + form + chunks;
}

// The chunks of a file found by walking its bytes, without the library:
// every chunk starts at an even offset behind its predecessor's pad byte.
struct Chunk
{
  std::string name;
  size_t offset; // of the data
  std::string data;
};

inline std::vector<Chunk> walk(const std::string &b, bool bigEndian = false)
{
  std::vector<Chunk> chunks;
  size_t p = 12;
  while(p + 8 <= b.size()) {
    const unsigned int size = readU32(b, p + 4, bigEndian);
    if(p + 8 + size > b.size())
      break;
    chunks.push_back({ b.substr(p, 4), p + 8, b.substr(p + 8, size) });
    p += 8 + size + (size & 1);
  }
  return chunks;
}

inline const Chunk *find(const std::vector<Chunk> &chunks, const std::string &name)
{
  for(const Chunk &c : chunks) {
    if(c.name == name)
      return &c;
  }
  return nullptr;
}

// Every chunk of a well-formed file starts at an even offset, the last one
// (with its pad byte) ends the file, and the global size is the file less 8.
inline bool isWellFormed(const std::string &b, bool bigEndian = false)
{
  if(b.size() < 12 || readU32(b, 4, bigEndian) != b.size() - 8)
    return false;
  size_t p = 12;
  while(p + 8 <= b.size()) {
    const unsigned int size = readU32(b, p + 4, bigEndian);
    p += 8 + size + (size & 1);
  }
  return p == b.size();
}

// The chunk interface that file classes use, opened on a stream.
class ChunkFile : public Orvalo::RIFF::File
{
public:
  ChunkFile(Orvalo::IOStream *stream, bool bigEndian) :
    Orvalo::RIFF::File(stream, bigEndian ? BigEndian : LittleEndian)
  {}
  Orvalo::Tag *tag() const override { return nullptr; }
  Orvalo::AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }

  using Orvalo::RIFF::File::removeChunk;
  using Orvalo::RIFF::File::setChunkData;
};

} // namespace RiffTest

#endif
