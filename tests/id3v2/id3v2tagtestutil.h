#ifndef ORVALO_TESTS_ID3V2TAGTESTUTIL_H
#define ORVALO_TESTS_ID3V2TAGTESTUTIL_H

// Helpers of the ID3v2 tag tests: a file class over bytes in memory, and
// builders for hand-made tags of the few shapes the tests are about.

#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/file.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/id3v2/id3v2synchdata.h"

#include "support/bytes.h"
#include "support/testutil.h"

#include <initializer_list>
#include <string>

namespace ID3v2TagTest {

using namespace Orvalo;

struct StreamHolder
{
  explicit StreamHolder(const ByteVector &data) : memory(data) {}
  ByteVectorStream memory;
};

// The smallest file class: bytes, no tag of its own, no audio properties.
class MemoryFile : private StreamHolder, public File
{
public:
  explicit MemoryFile(const ByteVector &data) : StreamHolder(data), File(&memory) {}
  Orvalo::Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
  ByteVector bytes() { return *memory.data(); }
};

using TestUtil::bytes;

inline ByteVector fixture(const std::string &name)
{
  return bytes(TestUtil::readFile(TestUtil::dataPath("id3v2/" + name)));
}

inline StringList strings(std::initializer_list<const char *> items)
{
  StringList list;
  for(const char *s : items)
    list.append(String(s, String::UTF8));
  return list;
}

inline String utf8(const char *s) { return String(s, String::UTF8); }

// A version 2.3 frame: plain 32-bit size.
inline ByteVector frame23(const char *id, const ByteVector &body, unsigned short flags = 0)
{
  return ByteVector(id, 4) + bytes(TestUtil::be32(body.size())) + bytes(TestUtil::be16(flags)) +
         body;
}

// A version 2.4 frame: synch-safe size.
inline ByteVector frame24(const char *id, const ByteVector &body, unsigned short flags = 0)
{
  return ByteVector(id, 4) + bytes(TestUtil::synchSafe(body.size())) +
         bytes(TestUtil::be16(flags)) + body;
}

// A version 2.2 frame: 3-byte identifier and size.
inline ByteVector frame22(const char *id, const ByteVector &body)
{
  return ByteVector(id, 3) + bytes(TestUtil::be24(body.size())) + body;
}

// A whole tag: header, then the body as given (frames and padding).
inline ByteVector tag(unsigned char version, const ByteVector &body, unsigned char flags = 0)
{
  ByteVector header("ID3", 3);
  header.append(static_cast<char>(version));
  header.append('\0');
  header.append(static_cast<char>(flags));
  return header + bytes(TestUtil::synchSafe(body.size())) + body;
}

inline ByteVector latin1Text(const char *text) { return ByteVector('\0') + ByteVector(text); }

} // namespace ID3v2TagTest

#endif
