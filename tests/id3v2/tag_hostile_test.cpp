// Broken and hostile tags: reading ends cleanly, keeps what came before the
// damage, reads nothing outside the tag and stays linear in the tag's size.
#include "orvalo/id3v2/id3v2frame.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2tag.h"

#include "id3v2/id3v2tagtestutil.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Orvalo;
using namespace Orvalo::ID3v2;
using namespace ID3v2TagTest;

namespace {

double seconds(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

TEST(ID3v2TagHostile, endsFrameReadingAtDamage)
{
  const ByteVector good = frame24("TIT2", latin1Text("Title"));
  struct Case
  {
    const char *name;
    ByteVector body;
    unsigned int version;
  };
  const Case cases[] = {
    { "frame size past the end",
      good + ByteVector("TPE1\x00\x00\x10\x00\x00\x00", 10) + latin1Text("x"), 4 },
    { "2.3 size past the end",
      frame23("TIT2", latin1Text("Title")) + ByteVector("TPE1\xff\xff\xff\xff\0\0", 10), 3 },
    { "2.2 size past the end",
      frame22("TT2", latin1Text("Title")) + ByteVector("TP1\xff\xff\xff", 6), 2 },
    { "truncated header", good + ByteVector("TPE1\0\0", 6), 4 },
    { "zero size", good + ByteVector("TPE1\0\0\0\0\0\0", 10) + good, 4 },
    { "bad identifier", good + frame24("tpe1", latin1Text("x")), 4 },
    { "compressed, not inflating",
      good + frame24("TPE1", SynchData::fromUInt(100) + ByteVector(20, '\x55'), 0x0009), 4 },
    { "compressed, cut short",
      good + frame24("TPE1", SynchData::fromUInt(100) + ByteVector("\x78\x9c", 2), 0x0009), 4 },
    { "data length indicator only", good + frame24("TPE1", ByteVector(4, '\0'), 0x0001), 4 },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(tag(static_cast<unsigned char>(c.version), c.body) + ByteVector("audio"));
    ID3v2::Tag read(&file, 0, FrameFactory::instance());
    EXPECT_EQ(String("Title"), read.title());
    // Whatever was read renders and reads back.
    MemoryFile again(read.render());
    ID3v2::Tag reread(&again, 0, FrameFactory::instance());
    EXPECT_EQ(String("Title"), reread.title());
  }
}

TEST(ID3v2TagHostile, readsNothingBehindTheTag)
{
  // The tag's only frame claims more bytes than the tag holds; the bytes
  // that follow the tag look like a frame body but must not be used.
  const ByteVector body = ByteVector("TIT2\0\0\0\x20\0\0", 10) + latin1Text("Title");
  const ByteVector data = tag(4, body) + ByteVector(100, 'A');
  MemoryFile file(data);
  ID3v2::Tag read(&file, 0, FrameFactory::instance());
  EXPECT_TRUE(read.isEmpty());
}

TEST(ID3v2TagHostile, absorbsNoFollowingTagThatRunsPastTheFile)
{
  // A stray header behind the tag that claims more bytes than the file
  // holds is no tag: counting it would make a save replace the audio.
  const ByteVector first = tag(3, frame23("TIT2", latin1Text("Title")));
  const ByteVector stray = tag(3, ByteVector()).mid(0, 6) + SynchData::fromUInt(100000);
  MemoryFile file(first + stray + ByteVector(5000, '\xff'));
  ID3v2::Tag read(&file, 0, FrameFactory::instance());
  EXPECT_EQ(String("Title"), read.title());
  EXPECT_EQ(first.size(), read.header()->completeTagSize());
}

TEST(ID3v2TagHostile, readsHundredThousandTinyFramesInLinearTime)
{
  const unsigned int count = 100000;
  const ByteVector one = frame24("TXXX", ByteVector("\0a\0b", 4));
  const ByteVector other = frame24("PRIV", ByteVector("o\0x", 3));
  ByteVector body;
  body.resize(count * one.size() + count * other.size());
  char *out = body.data();
  for(unsigned int i = 0; i < count; ++i) {
    std::copy(one.begin(), one.end(), out);
    out += one.size();
    std::copy(other.begin(), other.end(), out);
    out += other.size();
  }

  const auto start = std::chrono::steady_clock::now();
  MemoryFile file(tag(4, body));
  ID3v2::Tag read(&file, 0, FrameFactory::instance());
  ASSERT_EQ(2 * count, read.frameList().size());
  ASSERT_EQ(count, read.frameList("TXXX").size());

  const PropertyMap properties = read.properties();
  EXPECT_EQ(count, properties["A"].size());
  const ByteVector rendered = read.render();
  EXPECT_EQ(body.size() + 10 + 1024, rendered.size());
  read.removeUnsupportedProperties(properties.unsupportedData());
  EXPECT_EQ(count, read.frameList().size());
  StringList halfOfThem;
  for(unsigned int i = 0; i < count / 2; ++i)
    halfOfThem.append("TXXX/a");
  read.removeUnsupportedProperties(halfOfThem);
  EXPECT_EQ(count / 2, read.frameList().size());
  read.setProperties(PropertyMap());
  EXPECT_TRUE(read.isEmpty());

  // Quadratic work on 200,000 frames takes hours; linear work takes about a
  // second, ten with sanitizers, more on a loaded machine.
  EXPECT_LT(seconds(start), 120.0);
}
