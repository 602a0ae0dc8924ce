#include "orvalo/core/zlibinflate_p.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace Orvalo {
namespace zlib {

namespace {

constexpr unsigned int initialChunk = 1024;

} // namespace

bool isAvailable() { return true; }

ByteVector decompress(const ByteVector &data, unsigned int maxSize)
{
  if(data.isEmpty())
    return ByteVector();

  z_stream stream = {};
  if(inflateInit(&stream) != Z_OK)
    return ByteVector();

  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
  stream.avail_in = data.size();

  // One byte of room beyond the limit tells a stream that ends exactly at
  // the limit from one that goes on.
  const unsigned int limit = std::min(maxSize, std::numeric_limits<unsigned int>::max() - 1);
  ByteVector output;
  unsigned int produced = 0;
  // Grow geometrically from a small start, so the buffer stays within twice
  // what the stream really inflated to, whatever the input claims.
  unsigned int chunk = initialChunk;

  for(;;) {
    const unsigned int room = std::min(chunk, limit + 1 - produced);
    output.resize(produced + room, 0);
    stream.next_out = reinterpret_cast<Bytef *>(output.data() + produced);
    stream.avail_out = room;

    const int result = inflate(&stream, Z_NO_FLUSH);
    produced += room - stream.avail_out;

    if(result == Z_STREAM_ERROR || result == Z_DATA_ERROR || result == Z_MEM_ERROR ||
       result == Z_NEED_DICT || produced > limit) {
      inflateEnd(&stream);
      return ByteVector();
    }
    if(result == Z_STREAM_END || stream.avail_out != 0) {
      // Finished, or the input ran out before the stream ended.
      inflateEnd(&stream);
      break;
    }
    if(chunk < (1U << 30))
      chunk *= 2;
  }

  output.resize(produced, 0);
  return output;
}

} // namespace zlib
} // namespace Orvalo
