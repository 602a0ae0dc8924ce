#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "orvalo/core/bytevectorlist.h"
#include "orvalo/ogg/flac/oggflacfile.h"
#include "orvalo/ogg/oggpage.h"
#include "support/testutil.h"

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

ByteVector page(const ByteVector &packet, int sequence, bool last, unsigned int serial = 0x5151)
{
  Ogg::Page p(ByteVectorList{ packet }, serial, sequence, false, true, last);
  p.header()->setAbsoluteGranularPosition(0);
  return p.render();
}

// An Ogg FLAC stream whose STREAMINFO is followed by count tiny pages, each
// of 32 bytes: empty PADDING blocks, one a page, or pages of another stream
// in front of the one block that follows.
ByteVector manyTinyPages(int count, bool foreign)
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
    const char type = i == count || foreign ? '\x81' : '\x01';
    file.append(
        page(ByteVector(type) + ByteVector(3, 0), i, i == count, foreign ? 0x7777 : 0x5151));
  }
  if(foreign)
    file.append(page(ByteVector("\x81\x00\x00\x00", 4), 1, true));
  return file;
}

} // namespace

TEST(OggMemory, thousandsOfTinyPagesTakeASmallMultipleOfTheFile)
{
  // A record of 24 bytes per page of the stream, in a vector that may stand
  // at twice its length, is what the file keeps; reading adds a few blocks
  // of bytes, and a walk over pages of another stream keeps none of them.
  const struct
  {
    bool foreign;
    double held, peak;
  } cases[] = { { false, 2.0, 3.0 }, { true, 0.25, 0.25 } };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.foreign ? "pages of another stream" : "pages of the stream");
    const ByteVector data = manyTinyPages(20000, c.foreign);
    ASSERT_GE(data.size(), 20000u * 32u);
    // From a file, so that what the reads bring in is counted too.
    const auto copy =
        TestUtil::ScopedCopy::fromBytes(std::string(data.data(), data.size()), "tiny.oga");

    const size_t before = liveBytes;
    peakBytes = before;
    size_t held = 0;
    {
      Ogg::FLAC::File file(copy.c_str());
      ASSERT_TRUE(file.isValid());
      ASSERT_NE(file.audioProperties(), nullptr);
      EXPECT_EQ(file.audioProperties()->sampleRate(), 44100);
      held = liveBytes - before;
    }
    const size_t peak = peakBytes - before;
    EXPECT_LE(held, c.held * data.size());
    EXPECT_LE(peak, c.peak * data.size());
  }
}
