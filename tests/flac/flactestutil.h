/*
 * Splits a FLAC file held in memory into its metadata blocks and audio without using the library,
 * so that tests can hold the library's output against a second reading. parseFLAC() fills a
 * RawFile from front to back and sets ok as its last step; after an early return the struct holds
 * whatever was read up to then.
 */
#ifndef ORVALO_TESTS_FLACTESTUTIL_H
#define ORVALO_TESTS_FLACTESTUTIL_H

#include <string>
#include <vector>

namespace FLACTest {

struct RawBlock
{
  int type = 0;
  bool last = false;
  std::string data;
};

// A native FLAC file as an independent reader sees it: the bytes in front of
// "fLaC", the block chain, and the audio up to an ID3v1 tag.
struct RawFile
{
  bool ok = false;
  size_t marker = 0;
  std::vector<RawBlock> blocks;
  size_t audioStart = 0;
  std::string audio;
  bool id3v1 = false;

  // The blocks other than PADDING, VORBIS_COMMENT and PICTURE, in order.
  std::vector<RawBlock> uninterpreted() const
  {
    std::vector<RawBlock> list;
    for(const RawBlock &b : blocks) {
      if(b.type != 1 && b.type != 4 && b.type != 6)
        list.push_back(b);
    }
    return list;
  }
  // The pointer leads into blocks, so it lasts no longer than this RawFile or the vector's next
  // change.
  const RawBlock *first(int type) const
  {
    for(const RawBlock &b : blocks) {
      if(b.type == type)
        return &b;
    }
    return nullptr;
  }
  int count(int type) const
  {
    int n = 0;
    for(const RawBlock &b : blocks)
      n += b.type == type;
    return n;
  }
};

inline RawFile parseFLAC(const std::string &file)
{
  RawFile raw;
  size_t pos = 0;
  if(file.compare(0, 3, "ID3") == 0 && file.size() >= 10) {
    const auto b = [&](size_t i) {
      return static_cast<size_t>(static_cast<unsigned char>(file[i]));
    };
    // The tag size has seven bits per byte: 00 00 02 01 gives 2 * 128 + 1 = 257, so the search
    // starts at 267. Skipping the tag keeps an "fLaC" inside it from being taken for the marker.
    pos = 10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9));
  }
  const size_t marker = file.find("fLaC", pos);
  if(marker == std::string::npos)
    return raw;
  raw.marker = marker;
  pos = marker + 4;
  for(;;) {
    if(pos + 4 > file.size())
      return raw;
    RawBlock block;
    const auto first = static_cast<unsigned char>(file[pos]);
    block.type = first & 0x7F;
    block.last = first & 0x80;
    const size_t length = static_cast<size_t>(static_cast<unsigned char>(file[pos + 1])) << 16 |
                          static_cast<size_t>(static_cast<unsigned char>(file[pos + 2])) << 8 |
                          static_cast<size_t>(static_cast<unsigned char>(file[pos + 3]));
    if(pos + 4 + length > file.size())
      return raw;
    block.data = file.substr(pos + 4, length);
    raw.blocks.push_back(block);
    pos += 4 + length;
    if(block.last)
      break;
  }
  raw.audioStart = pos;
  size_t end = file.size();
  // Asking for 128 bytes after the last block keeps metadata that happens to hold "TAG" from being
  // taken for a tag.
  if(end >= pos + 128 && file.compare(end - 128, 3, "TAG") == 0) {
    raw.id3v1 = true;
    end -= 128;
  }
  raw.audio = file.substr(pos, end - pos);
  raw.ok = true;
  return raw;
}

} // namespace FLACTest

#endif
