#ifndef ORVALO_TESTS_OGGTESTUTIL_H
#define ORVALO_TESTS_OGGTESTUTIL_H

#include <string>
#include <vector>

#include "orvalo/core/bytevector.h"
#include "orvalo/core/iostream.h"
#include "orvalo/ogg/oggfile.h"

namespace OggTest {

// Ogg::File is abstract and its constructors protected; this opens any
// stream as a bare packet sequence.
class PlainFile : public Orvalo::Ogg::File
{
public:
  explicit PlainFile(Orvalo::IOStream *stream) : Orvalo::Ogg::File(stream) {}
  explicit PlainFile(const char *path) : Orvalo::Ogg::File(path) {}
  Orvalo::Tag *tag() const override { return nullptr; }
  Orvalo::AudioProperties *audioProperties() const override { return nullptr; }
  using Orvalo::Ogg::File::packetSize;
};

// A page as an independent reader sees it, for checking what a save wrote.
struct RawPage
{
  long offset = 0;
  unsigned char flags = 0;
  long long granule = 0;
  unsigned int serial = 0;
  unsigned int sequence = 0;
  bool crcOk = false;
  std::vector<unsigned char> lacing;
  std::string body;
};

inline unsigned int le32(const std::string &s, size_t pos)
{
  return static_cast<unsigned int>(static_cast<unsigned char>(s[pos])) |
         static_cast<unsigned int>(static_cast<unsigned char>(s[pos + 1])) << 8 |
         static_cast<unsigned int>(static_cast<unsigned char>(s[pos + 2])) << 16 |
         static_cast<unsigned int>(static_cast<unsigned char>(s[pos + 3])) << 24;
}

// Every page from the start; stops at the first byte that does not begin a
// whole page (ok is then false unless that is the end).
inline std::vector<RawPage> walkPages(const std::string &file, bool *ok = nullptr)
{
  std::vector<RawPage> pages;
  size_t pos = 0;
  if(ok)
    *ok = true;
  while(pos < file.size()) {
    if(file.size() - pos < 27 || file.compare(pos, 4, "OggS") != 0) {
      if(ok)
        *ok = false;
      break;
    }
    RawPage p;
    p.offset = static_cast<long>(pos);
    p.flags = static_cast<unsigned char>(file[pos + 5]);
    p.granule = static_cast<long long>(le32(file, pos + 6)) |
                static_cast<long long>(le32(file, pos + 10)) << 32;
    p.serial = le32(file, pos + 14);
    p.sequence = le32(file, pos + 18);
    const unsigned int n = static_cast<unsigned char>(file[pos + 26]);
    if(file.size() - pos < 27 + n) {
      if(ok)
        *ok = false;
      break;
    }
    size_t body = 0;
    for(unsigned int i = 0; i < n; ++i) {
      p.lacing.push_back(static_cast<unsigned char>(file[pos + 27 + i]));
      body += p.lacing.back();
    }
    const size_t size = 27 + n + body;
    if(file.size() - pos < size) {
      if(ok)
        *ok = false;
      break;
    }
    p.body = file.substr(pos + 27 + n, body);
    std::string page = file.substr(pos, size);
    page.replace(22, 4, 4, '\0');
    const Orvalo::ByteVector bytes(page.data(), static_cast<unsigned int>(page.size()));
    p.crcOk = bytes.checksum() == le32(file, pos + 22);
    pages.push_back(p);
    pos += size;
  }
  return pages;
}

// The packets of one logical stream; a packet still open at the end is
// dropped.
inline std::vector<std::string> packetsOf(const std::vector<RawPage> &pages, unsigned int serial)
{
  std::vector<std::string> packets;
  std::string current;
  for(const RawPage &p : pages) {
    if(p.serial != serial)
      continue;
    size_t pos = 0;
    for(unsigned char v : p.lacing) {
      current.append(p.body, pos, v);
      pos += v;
      if(v < 255) {
        packets.push_back(current);
        current.clear();
      }
    }
  }
  return packets;
}

// Checks what every writer of the stream must keep: valid CRCs, consecutive
// sequence numbers from 0, granule -1 exactly where no packet ends.
inline std::string streamProblems(const std::vector<RawPage> &pages, unsigned int serial)
{
  unsigned int expected = 0;
  for(const RawPage &p : pages) {
    if(p.serial != serial)
      continue;
    const std::string where = "page " + std::to_string(expected) + ": ";
    if(!p.crcOk)
      return where + "bad CRC";
    if(p.sequence != expected)
      return where + "sequence " + std::to_string(p.sequence);
    bool packetEnds = false;
    for(unsigned char v : p.lacing)
      packetEnds = packetEnds || v < 255;
    if(!packetEnds && p.granule != -1)
      return where + "granule should be -1";
    if(packetEnds && p.granule == -1)
      return where + "granule -1 on a page where a packet ends";
    if(((p.flags & 0x02) != 0) != (expected == 0))
      return where + "first-page flag";
    ++expected;
  }
  return expected == 0 ? "no pages" : "";
}

} // namespace OggTest

#endif
