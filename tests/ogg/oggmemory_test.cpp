#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "orvalo/core/bytevectorlist.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/ogg/flac/oggflacfile.h"
#include "orvalo/ogg/oggpage.h"

using namespace Orvalo;

// The heap bytes this program holds, and the most it held since the last
// reset: every operator new of the test program passes through here.
namespace {

size_t liveBytes = 0;
size_t peakBytes = 0;
const size_t headerSize = 16;

void *counted(size_t size)
{
  void *p = std::malloc(size + headerSize);
  if(!p)
    throw std::bad_alloc();
  *static_cast<size_t *>(p) = size;
  liveBytes += size;
  if(liveBytes > peakBytes)
    peakBytes = liveBytes;
  return static_cast<char *>(p) + headerSize;
}

void released(void *p)
{
  if(!p)
    return;
  void *block = static_cast<char *>(p) - headerSize;
  liveBytes -= *static_cast<size_t *>(block);
  std::free(block);
}

} // namespace

void *operator new(size_t size) { return counted(size); }
void *operator new[](size_t size) { return counted(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept
{
  try {
    return counted(size);
  }
  catch(...) {
    return nullptr;
  }
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
  return operator new(size, std::nothrow);
}
void operator delete(void *p) noexcept { released(p); }
void operator delete[](void *p) noexcept { released(p); }
void operator delete(void *p, size_t) noexcept { released(p); }
void operator delete[](void *p, size_t) noexcept { released(p); }

namespace {

ByteVector page(const ByteVector &packet, int sequence, bool last)
{
  Ogg::Page p(ByteVectorList{ packet }, 0x5151, sequence, false, true, last);
  p.header()->setAbsoluteGranularPosition(0);
  return p.render();
}

// An Ogg FLAC stream whose STREAMINFO is followed by count empty PADDING
// blocks, each a 4-byte packet on a 32-byte page of its own.
ByteVector manyTinyPages(int count)
{
  ByteVector first("\x7F"
                   "FLAC\x01\x00\x00\x01"
                   "fLaC",
                   13);
  first.append(ByteVector("\x00\x00\x00\x22", 4));
  // Block sizes 4096, frame sizes unknown, 44100 Hz, 2 channels, 16 bits,
  // 441000 samples, no MD5.
  first.append(ByteVector("\x10\x00\x10\x00\x00\x00\x00\x00\x00\x00", 10));
  first.append(ByteVector("\x0A\xC4\x42\xF0\x00\x06\xBA\xA8", 8));
  first.append(ByteVector(16, 0));
  ByteVector file = page(first, 0, false);
  for(int i = 1; i <= count; ++i) {
    const char type = i == count ? '\x81' : '\x01';
    file.append(page(ByteVector(type) + ByteVector(3, 0), i, i == count));
  }
  return file;
}

} // namespace

TEST(OggMemory, thousandsOfTinyPagesTakeASmallMultipleOfTheFile)
{
  const ByteVector data = manyTinyPages(5000);
  ASSERT_EQ(data.size(), 79u + 5000u * 32u);
  ByteVectorStream stream(data);

  const size_t before = liveBytes;
  peakBytes = before;
  size_t held = 0;
  {
    Ogg::FLAC::File file(&stream);
    ASSERT_TRUE(file.isValid());
    ASSERT_NE(file.audioProperties(), nullptr);
    EXPECT_EQ(file.audioProperties()->sampleRate(), 44100);
    held = liveBytes - before;
  }
  const size_t peak = peakBytes - before;
  // A record of 24 bytes per page, in a vector that may stand at twice its
  // length, is what the file keeps; reading adds a few blocks of bytes.
  EXPECT_LE(held, 2 * data.size());
  EXPECT_LE(peak, 3 * data.size());
}
