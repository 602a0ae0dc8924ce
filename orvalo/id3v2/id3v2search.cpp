#include "orvalo/id3v2/id3v2search_p.h"

#include "orvalo/core/bytevector.h"
#include "orvalo/core/file.h"
#include "orvalo/id3v2/id3v2header.h"

#include <algorithm>
#include <cstring>

using namespace Orvalo;

namespace {

// Blocks start small (a tag or the audio is usually found at once) and grow
// while nothing is found, so that long runs of junk cost few reads.
const unsigned int firstScanLength = 1024;
const unsigned int maxScanLength = 65536;

unsigned int grown(unsigned int scanLength)
{
  return scanLength < maxScanLength ? scanLength * 2 : maxScanLength;
}

} // namespace

long ID3v2::findTag(File *file, long window, const AudioStart &audio)
{
  if(!file || !file->isValid())
    return -1;

  const ByteVector identifier = Header::fileIdentifier();

  file->seek(0);
  if(file->readBlock(3) == identifier)
    return 0;

  if(audio.startsAt(file, ByteVector(), 0, 0))
    return -1;

  // Each block is read from two bytes back, so that a start of audio or an
  // identifier that straddles two blocks is seen whole.
  const unsigned char a0 = audio.firstByte();
  const auto i0 = static_cast<unsigned char>(identifier[0]);
  const auto i1 = static_cast<unsigned char>(identifier[1]);
  const auto i2 = static_cast<unsigned char>(identifier[2]);
  long position = 0;
  for(unsigned int scanLength = firstScanLength; window < 0 || position < window;
      scanLength = grown(scanLength)) {
    const long back = position < 2 ? position : 2;
    const long base = position - back;
    file->seek(base);
    const ByteVector buffer =
        file->readBlock(static_cast<unsigned long>(back) + scanLength + audio.lookahead());
    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.data());
    const unsigned int size = buffer.size();
    if(size <= static_cast<unsigned int>(back))
      return -1;

    const long end = std::min(static_cast<long>(size), back + static_cast<long>(scanLength));
    // Only the audio's first byte can start the audio and only the
    // identifier's first byte a tag; jump from one to the next, in the order
    // the bytes come.
    auto next = [&](unsigned char c, long from, long to) -> long {
      if(from >= to)
        return -1;
      const void *p = std::memchr(bytes + from, c, static_cast<size_t>(to - from));
      return p ? static_cast<const unsigned char *>(p) - bytes : -1;
    };
    const long first = back > 1 ? back : 1;
    long start = next(a0, first - 1, end - 1);
    long tag = next(i0, first > 2 ? first - 2 : 0, end - 2);
    while(start >= 0 || tag >= 0) {
      // Audio at k is seen at byte k + 1, a tag at m at byte m + 2; audio seen
      // at the same byte comes first.
      if(start >= 0 && (tag < 0 || start + 1 <= tag + 2)) {
        if(audio.startsAt(file, buffer, static_cast<unsigned int>(start), base))
          return -1;
        start = next(a0, start + 1, end - 1);
      }
      else {
        if(window >= 0 && base + tag >= window)
          return -1;
        if(bytes[tag + 1] == i1 && bytes[tag + 2] == i2)
          return base + tag;
        tag = next(i0, tag + 1, end - 2);
      }
    }
    position = base + static_cast<long>(end);
  }
  return -1;
}
