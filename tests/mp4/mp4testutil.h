#ifndef ORVALO_TESTS_MP4TESTUTIL_H
#define ORVALO_TESTS_MP4TESTUTIL_H

#include <string>
#include <vector>

#include "orvalo/core/bytevector.h"

// An atom walker of the tests' own, so that what a save did is checked
// without the library's parser.
namespace Mp4Test {

inline Orvalo::ByteVector bytes(const std::string &s)
{
  return Orvalo::ByteVector(s.data(), static_cast<unsigned int>(s.size()));
}

inline std::string str(const Orvalo::ByteVector &v)
{
  return std::string(v.data() ? v.data() : "", v.size());
}

// 0 for a field that the bytes do not hold (the fuzz targets use this walker
// on any input).
inline unsigned long long be(const std::string &b, size_t at, int width)
{
  if(at > b.size() || b.size() - at < static_cast<size_t>(width))
    return 0;
  unsigned long long v = 0;
  for(int i = 0; i < width; ++i)
    v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

inline std::string be32(unsigned int v)
{
  return std::string{ static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                      static_cast<char>(v >> 8), static_cast<char>(v) };
}

// An atom: size, type, then content; size 1 takes a 64-bit size.
inline std::string atom(const std::string &type, const std::string &content)
{
  return be32(static_cast<unsigned int>(content.size() + 8)) + type + content;
}

struct Box
{
  std::string type;
  size_t offset;
  size_t size;
  size_t header;
};

// The children of the byte range [begin, end); an impossible size ends the list.
inline std::vector<Box> boxes(const std::string &b, size_t begin, size_t end)
{
  std::vector<Box> result;
  size_t p = begin;
  while(p + 8 <= end && p + 8 <= b.size()) {
    unsigned long long size = be(b, p, 4);
    size_t header = 8;
    if(size == 1 && p + 16 <= b.size()) {
      size = be(b, p + 8, 8);
      header = 16;
    }
    else if(size == 0)
      size = end - p;
    if(size < header || size > end - p)
      break;
    result.push_back({ b.substr(p + 4, 4), p, static_cast<size_t>(size), header });
    p += size;
  }
  return result;
}

inline size_t contentStart(const std::string &b, const Box &box)
{
  size_t start = box.offset + box.header;
  if(box.type == "meta" && (start + 8 > b.size() || b.compare(start + 4, 4, "hdlr") != 0))
    start += 4;
  if(box.type == "stsd")
    start += 8;
  return start;
}

// Every atom of the given path (types separated by '/'), at any place where
// the path leads, for example "moov/trak/mdia/minf/stbl/stco".
inline std::vector<Box> find(const std::string &b, const std::string &path)
{
  std::vector<Box> level = boxes(b, 0, b.size());
  std::vector<Box> result;
  size_t from = 0;
  std::vector<Box> current = level;
  while(true) {
    const size_t slash = path.find('/', from);
    const std::string name =
        path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    std::vector<Box> matched;
    for(const Box &box : current) {
      if(box.type == name)
        matched.push_back(box);
    }
    if(slash == std::string::npos)
      return matched;
    current.clear();
    for(const Box &box : matched) {
      for(const Box &child : boxes(b, contentStart(b, box), box.offset + box.size))
        current.push_back(child);
    }
    from = slash + 1;
  }
}

// Every offset into the media that the file records: each chunk offset of
// every track, each fragment's data (tfhd base data offset plus trun data
// offset) and each moof that the tfra index names.
inline std::vector<unsigned long long> mediaOffsets(const std::string &b)
{
  std::vector<unsigned long long> result;
  for(const char *kind : { "stco", "co64" }) {
    const int width = kind[1] == 't' ? 4 : 8;
    for(const Box &box : find(b, std::string("moov/trak/mdia/minf/stbl/") + kind)) {
      const unsigned long long count = be(b, box.offset + 12, 4);
      for(unsigned long long i = 0; i < count && 16 + (i + 1) * width <= box.size; ++i)
        result.push_back(be(b, box.offset + 16 + i * width, width));
    }
  }
  // Without an explicit base data offset a fragment's data is addressed from
  // its moof (taken for every traf: the rule for later trafs only shifts all
  // of a moof's offsets alike), so it moves with the moof.
  for(const Box &moof : find(b, "moof")) {
    for(const Box &traf : boxes(b, moof.offset + 8, moof.offset + moof.size)) {
      if(traf.type != "traf")
        continue;
      unsigned long long base = moof.offset;
      for(const Box &child : boxes(b, traf.offset + 8, traf.offset + traf.size)) {
        const unsigned int flags = static_cast<unsigned int>(be(b, child.offset + 9, 3));
        if(child.type == "tfhd" && (flags & 1) && child.size >= 24)
          base = be(b, child.offset + 16, 8);
        if(child.type == "trun" && (flags & 1) && child.size >= 20)
          result.push_back(base + static_cast<int>(be(b, child.offset + 16, 4)));
      }
    }
  }
  for(const Box &tfra : find(b, "mfra/tfra")) {
    const bool v1 = be(b, tfra.offset + 8, 1) == 1;
    const unsigned int lengths = static_cast<unsigned int>(be(b, tfra.offset + 16, 4));
    const size_t entrySize =
        (v1 ? 16 : 8) + ((lengths >> 4) & 3) + ((lengths >> 2) & 3) + (lengths & 3) + 3;
    const unsigned long long count = be(b, tfra.offset + 20, 4);
    for(unsigned long long i = 0; i < count && 24 + (i + 1) * entrySize <= tfra.size; ++i) {
      const size_t e = tfra.offset + 24 + static_cast<size_t>(i) * entrySize + (v1 ? 8 : 4);
      result.push_back(be(b, e, v1 ? 8 : 4));
    }
  }
  return result;
}

// The bytes at each of mediaOffsets(); a save must leave this list exactly
// as it was.
inline std::vector<std::string> mediaFingerprint(const std::string &b)
{
  const size_t probe = 12;
  std::vector<std::string> result;
  for(unsigned long long offset : mediaOffsets(b)) {
    result.push_back(offset <= b.size() && b.size() - offset >= probe
                         ? b.substr(static_cast<size_t>(offset), probe)
                         : std::string("<outside>"));
  }
  return result;
}

// The content of every mdat, in order.
inline std::string mediaData(const std::string &b)
{
  std::string result;
  for(const Box &box : boxes(b, 0, b.size())) {
    if(box.type == "mdat")
      result += b.substr(box.offset + box.header, box.size - box.header);
  }
  return result;
}

} // namespace Mp4Test

#endif
