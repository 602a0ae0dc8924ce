/*
 * Feeds the decompressor streams made with zlib itself and compares the result with the original
 * bytes. The helpers provide repeatable input and compress it; the tests then damage, cut or
 * oversize the result. An empty vector is the sign of refusal, while a stream that merely ends
 * early gives the part inflated so far.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <random>

#include "orvalo/core/bytevector.h"
#include "orvalo/core/zlibinflate_p.h"

using namespace Orvalo;

namespace {

ByteVector deflated(const ByteVector &data, const ByteVector &dictionary = ByteVector())
{
  z_stream stream = {};
  deflateInit(&stream, Z_BEST_COMPRESSION);
  // A dictionary has to be set before the first deflate call. The resulting stream cannot be
  // inflated without it.
  if(!dictionary.isEmpty())
    deflateSetDictionary(&stream, reinterpret_cast<const Bytef *>(dictionary.data()),
                         dictionary.size());
  // The bound leaves room for the whole stream, so one call with Z_FINISH completes it and
  // total_out gives the length to keep.
  ByteVector out(deflateBound(&stream, data.size()) + 16, 0);
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
  stream.avail_in = data.size();
  stream.next_out = reinterpret_cast<Bytef *>(out.data());
  stream.avail_out = out.size();
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

ByteVector noise(unsigned int size)
{
  // Seeding with the size gives the same bytes on each run.
  std::mt19937 random(size);
  ByteVector v(size, 0);
  for(unsigned int i = 0; i < size; ++i)
    v[i] = static_cast<char>(random());
  return v;
}

} // namespace

TEST(Zlib, isAlwaysAvailable) { EXPECT_TRUE(zlib::isAvailable()); }

TEST(Zlib, inflatesValidStreams)
{
  // The sizes lie on and around multiples of 1024, where output collected in blocks could lose or
  // repeat a byte.
  for(unsigned int size : { 1U, 1023U, 1024U, 1025U, 2048U, 100000U }) {
    SCOPED_TRACE(size);
    const ByteVector data = noise(size);
    EXPECT_EQ(data, zlib::decompress(deflated(data)));
  }
  // Highly compressible data grows the output many times over.
  const ByteVector zeros(3 * 1024 * 1024, 0);
  EXPECT_EQ(zeros, zlib::decompress(deflated(zeros)));
}

TEST(Zlib, rejectsWhatIsNotAPlainZlibStream)
{
  const ByteVector text("some text that is long enough to compress");
  ByteVector corrupt = deflated(noise(5000));
  corrupt[corrupt.size() / 2] ^= 0x55;
  ByteVector badChecksum = deflated(text);
  // The stream ends with its Adler-32 checksum, so the text itself inflates fully and only the
  // final comparison fails. Even then no output may be returned.
  badChecksum[badChecksum.size() - 1] ^= 1;

  EXPECT_TRUE(zlib::decompress(ByteVector()).isEmpty());
  EXPECT_TRUE(zlib::decompress(text).isEmpty());
  EXPECT_TRUE(zlib::decompress(deflated(text, "dictionary")).isEmpty());
  EXPECT_TRUE(zlib::decompress(corrupt).isEmpty());
  EXPECT_TRUE(zlib::decompress(badChecksum).isEmpty());
}

TEST(Zlib, truncatedStreamYieldsWhatWasInflated)
{
  const ByteVector data = noise(50000);
  const ByteVector stream = deflated(data);
  const ByteVector partial = zlib::decompress(stream.mid(0, stream.size() / 2));
  EXPECT_FALSE(partial.isEmpty());
  EXPECT_LT(partial.size(), data.size());
  EXPECT_EQ(data.mid(0, partial.size()), partial);
}

TEST(Zlib, outputBeyondTheLimitIsRefused)
{
  const unsigned int limit = 64 * 1024;
  // The limit is inclusive: 65536 bytes pass, while 65537 give an empty result, not one cut to
  // size.
  EXPECT_EQ(ByteVector(limit, 0), zlib::decompress(deflated(ByteVector(limit, 0)), limit));
  EXPECT_TRUE(zlib::decompress(deflated(ByteVector(limit + 1, 0)), limit).isEmpty());
  // A small bomb: a few KiB that would inflate to 16 MiB.
  const ByteVector bomb = deflated(ByteVector(16 * 1024 * 1024, 0));
  EXPECT_LT(bomb.size(), 32U * 1024);
  EXPECT_TRUE(zlib::decompress(bomb, 1024 * 1024).isEmpty());
}
