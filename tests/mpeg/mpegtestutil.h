#ifndef ORVALO_TESTS_MPEGTESTUTIL_H
#define ORVALO_TESTS_MPEGTESTUTIL_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/file.h"

#include <gtest/gtest.h>

#include "support/bytes.h"

#include <string>
#include <vector>

namespace MpegTest {

// A bare File over a stream, for the classes that read through a File.
class StreamFile : public Orvalo::File
{
public:
  explicit StreamFile(Orvalo::IOStream *stream) : Orvalo::File(stream) {}
  Orvalo::Tag *tag() const override { return nullptr; }
  Orvalo::AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

// Where the audio lies between the tags, found without the library: an
// ID3v2 tag at the start, then from the end an ID3v1 block and an APE tag.
struct Layout
{
  size_t audioBegin = 0;
  size_t audioEnd = 0;
  bool id3v2 = false;
  bool ape = false;
  bool id3v1 = false;
};

inline Layout layoutOf(const std::string &s, size_t id3v2At = 0)
{
  Layout l;
  l.audioEnd = s.size();
  if(s.compare(id3v2At, 3, "ID3") == 0 && s.size() >= id3v2At + 10) {
    auto b = [&](size_t i) {
      return static_cast<unsigned int>(static_cast<unsigned char>(s[id3v2At + i]));
    };
    const size_t size = b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9);
    l.audioBegin = id3v2At + 10 + size + ((b(5) & 0x10) ? 10 : 0);
    l.id3v2 = true;
  }
  if(s.size() >= 128 && s.compare(s.size() - 128, 3, "TAG") == 0 &&
     (s.size() < 131 || s.compare(s.size() - 131, 8, "APETAGEX") != 0)) {
    l.audioEnd -= 128;
    l.id3v1 = true;
  }
  if(l.audioEnd >= 32 && s.compare(l.audioEnd - 32, 8, "APETAGEX") == 0) {
    const size_t size = TestUtil::readLE32(s, l.audioEnd - 20);
    const bool header = (TestUtil::readLE32(s, l.audioEnd - 12) & 0x80000000u) != 0;
    l.audioEnd -= size + (header ? 32 : 0);
    l.ape = true;
  }
  return l;
}

inline std::string audioOf(const std::string &s, size_t id3v2At = 0)
{
  const Layout l = layoutOf(s, id3v2At);
  return s.substr(l.audioBegin, l.audioEnd - l.audioBegin);
}

// Byte equality that reports where two large blocks part, not their bytes.
inline ::testing::AssertionResult sameBytes(const std::string &expected, const std::string &actual)
{
  if(expected == actual)
    return ::testing::AssertionSuccess();
  size_t i = 0;
  while(i < expected.size() && i < actual.size() && expected[i] == actual[i])
    ++i;
  return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size()
                                       << ", first difference at " << i;
}

// Records every rewrite, so a test can see what a save replaced.
class RecordingStream : public Orvalo::ByteVectorStream
{
public:
  struct Insert
  {
    unsigned long start;
    unsigned long replace;
    unsigned int size;
  };

  explicit RecordingStream(const Orvalo::ByteVector &data) : Orvalo::ByteVectorStream(data) {}

  bool insert(const Orvalo::ByteVector &data, unsigned long start, unsigned long replace) override
  {
    inserts.push_back({ start, replace, data.size() });
    return Orvalo::ByteVectorStream::insert(data, start, replace);
  }

  bool removeBlock(unsigned long start, unsigned long length) override
  {
    ++removals;
    return Orvalo::ByteVectorStream::removeBlock(start, length);
  }

  std::vector<Insert> inserts;
  int removals = 0;
};

} // namespace MpegTest

#endif
