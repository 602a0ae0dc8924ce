#include "orvalo/mpeg/mpegframesearch_p.h"

#include "orvalo/core/bytevector.h"
#include "orvalo/core/file.h"
#include "orvalo/mpeg/mpegheader.h"
#include "orvalo/mpeg/mpegheader_p.h"

#include <algorithm>
#include <cstring>

using namespace Orvalo;

namespace {

// The searches read blocks plus enough to hold the next frame's header, so
// that most candidates are decided in memory.  Blocks start small (a frame is
// usually found at once) and grow while nothing is found, so that long runs
// of junk cost few reads.
const unsigned int firstScanLength = 1024;
const unsigned int maxScanLength = 65536;
const unsigned int lookahead = MPEG::maxFrameLength + 4;

unsigned int grown(unsigned int scanLength)
{
  return scanLength < maxScanLength ? scanLength * 2 : maxScanLength;
}

// The length of the frame whose header is at buffer[i] (file offset base + i)
// when its next frame agrees with it, else 0; what MPEG::Header(file, offset,
// true) answers, reading the stream only when the buffer is too short.
int frameAt(Orvalo::File *file, const ByteVector &buffer, unsigned int i, long base)
{
  const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.data());
  const unsigned int size = buffer.size();
  if(i + 4 <= size) {
    const int length = MPEG::frameLengthOf(bytes + i);
    if(length == 0)
      return 0;
    const unsigned int next = i + static_cast<unsigned int>(length);
    if(next + 4 <= size)
      return MPEG::sameStream(bytes + i, bytes + next) ? length : 0;
  }
  const MPEG::Header header(file, base + static_cast<long>(i), true);
  return header.isValid() ? header.frameLength() : 0;
}

} // namespace

long MPEG::nextFrameOffset(Orvalo::File *file, long position)
{
  // A seek beyond what the stream can reach fails and would leave the reads
  // where the stream happened to be.
  if(position < 0 || position >= file->length())
    return -1;

  for(unsigned int scanLength = firstScanLength;; scanLength = grown(scanLength)) {
    file->seek(position);
    const ByteVector buffer = file->readBlock(scanLength + lookahead);
    if(buffer.isEmpty())
      return -1;

    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.data());
    const unsigned int size = buffer.size();
    const unsigned int end = size < scanLength ? size : scanLength;
    for(unsigned int i = 0; i < end && i + 1 < size; ++i) {
      const void *sync = std::memchr(bytes + i, 0xFF, end - i);
      if(!sync)
        break;
      i = static_cast<unsigned int>(static_cast<const unsigned char *>(sync) - bytes);
      if(i + 1 < size && Header::isFrameSync(bytes[i], bytes[i + 1]) &&
         frameAt(file, buffer, i, position) > 0)
        return position + static_cast<long>(i);
    }
    position += static_cast<long>(end);
  }
}

long MPEG::previousFrameEnd(Orvalo::File *file, long position)
{
  // Nothing lies behind the end; starting there spares a walk through empty
  // blocks and seeks beyond what the stream can reach.
  position = std::min(position, file->length());
  // Both sync bytes lie in front of the starting position; the header check
  // itself may read past it.
  const long limit = position;
  for(unsigned int scanLength = firstScanLength; position > 0; scanLength = grown(scanLength)) {
    const long length =
        position < static_cast<long>(scanLength) ? position : static_cast<long>(scanLength);
    position -= length;
    file->seek(position);
    const ByteVector buffer = file->readBlock(static_cast<unsigned long>(length) + lookahead);
    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.data());
    const long size = static_cast<long>(buffer.size());

    // Candidates: within the block, with the second sync byte in the
    // buffer and in front of the limit.
    const long end = std::min({ length, size - 1, limit - position - 1 });
    for(long i = end - 1; i >= 0; --i) {
      if(!Header::isFrameSync(bytes[i], bytes[i + 1]))
        continue;
      const int frameLength = frameAt(file, buffer, static_cast<unsigned int>(i), position);
      if(frameLength > 0)
        return position + i + frameLength;
    }
  }
  return -1;
}

unsigned char MPEG::FrameStart::firstByte() const { return 0xFF; }

unsigned int MPEG::FrameStart::lookahead() const { return ::lookahead; }

bool MPEG::FrameStart::startsAt(Orvalo::File *file, const ByteVector &buffer, unsigned int i,
                                long base) const
{
  // Where the buffer holds the second byte, the sync is checked in memory;
  // otherwise the header read decides.
  if(i + 1 < buffer.size() && !Header::isFrameSync(static_cast<unsigned char>(buffer[i]),
                                                   static_cast<unsigned char>(buffer[i + 1])))
    return false;
  return frameAt(file, buffer, i, base) > 0;
}
