// The search for an ID3v2 tag behind leading junk, with a made-up audio
// format whose audio starts with "AU": MPEG, FLAC and WAV each give their own.
#include <gtest/gtest.h>

#include <string>

#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/id3v2/id3v2search_p.h"
#include "support/barefile.h"

using namespace Orvalo;

namespace {

class AU : public ID3v2::AudioStart
{
public:
  unsigned char firstByte() const override { return 'A'; }
  unsigned int lookahead() const override { return 1; }
  bool startsAt(File *file, const ByteVector &buffer, unsigned int i, long base) const override
  {
    if(i + 1 < buffer.size())
      return buffer[i + 1] == 'U';
    file->seek(base + static_cast<long>(i));
    return file->readBlock(2) == "AU";
  }
};

long find(const std::string &bytes, long window)
{
  ByteVectorStream stream(ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size())));
  TestUtil::BareFile file(&stream);
  return ID3v2::findTag(&file, window, AU());
}

TEST(ID3v2Search, findsTheTagBehindJunkUnlessAudioComesFirstOrItLiesBeyondTheWindow)
{
  const std::string tag = std::string("ID3\x04\0\0\0\0\0\0", 10);
  const std::string junk(3000, 'x');
  struct Case
  {
    std::string bytes;
    long window;
    long expected;
  };
  const Case cases[] = {
    { tag + "AU", -1, 0 },
    { "AU" + tag, -1, -1 },
    { junk + tag, -1, 3000 },
    { junk + tag, 3001, 3000 },
    { junk + tag, 3000, -1 },
    { junk + tag, 100, -1 },
    { junk + "AU" + tag, -1, -1 },
    // "A" alone, and "ID" alone, start nothing.
    { junk + "A" + "ID" + tag, -1, 3003 },
    // Across the first block boundary (1024 bytes).
    { std::string(1023, 'x') + tag, -1, 1023 },
    { std::string(1023, 'x') + "AU" + tag, -1, -1 },
    { junk, -1, -1 },
    { "", -1, -1 },
  };
  for(const Case &c : cases)
    EXPECT_EQ(c.expected, find(c.bytes, c.window))
        << c.bytes.size() << " bytes, window " << c.window;
}

} // namespace
