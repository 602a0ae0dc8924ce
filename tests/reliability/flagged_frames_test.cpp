// Text set on a frame read with flags must reach the saved tag: an encrypted
// frame cannot take text, and a frame marked to be discarded when the tag
// changes would take the edit with it, or the value a property map restates.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/file.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "support/bytes.h"

using namespace Orvalo;

namespace {

class BareFile : public File
{
public:
  explicit BareFile(IOStream *stream) : File(stream) {}
  Orvalo::Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

// A version 2.3 tag with one frame; the flags are the frame header's last two
// bytes.
std::string tagWith(const std::string &id, char statusFlags, char formatFlags,
                    const std::string &body)
{
  const std::string frame = id + TestUtil::be32(static_cast<unsigned int>(body.size())) +
                            statusFlags + formatFlags + body;
  return std::string("ID3\x03\x00\x00", 6) + TestUtil::synchSafe(frame.size()) + frame;
}

ByteVector bytesOf(const std::string &s)
{
  return ByteVector(s.data(), static_cast<unsigned int>(s.size()));
}

// A tag read from bytes, as a file class reads it.
struct ParsedTag
{
  explicit ParsedTag(const ByteVector &bytes) :
    stream(bytes), file(&stream), tag(&file, 0, ID3v2::FrameFactory::instance())
  {}
  ByteVectorStream stream;
  BareFile file;
  ID3v2::Tag tag;
};

// Sets title and comment, renders, and reads the rendered tag again.
std::pair<String, String> editRenderAndRead(const std::string &bytes, bool throughProperties)
{
  ParsedTag parsed(bytesOf(bytes));
  if(throughProperties) {
    PropertyMap map = parsed.tag.properties();
    map.replace("TITLE", StringList(String("New title")));
    map.replace("COMMENT", StringList(String("New comment")));
    parsed.tag.setProperties(map);
  }
  else {
    parsed.tag.setTitle("New title");
    parsed.tag.setComment("New comment");
  }
  const ParsedTag reread(parsed.tag.render());
  return { reread.tag.title(), reread.tag.comment() };
}

TEST(FlaggedFrames, editsOfFlaggedFramesAreSaved)
{
  const std::string text = std::string(1, '\0') + "Old";
  const std::string comment = std::string(1, '\0') + "eng" + std::string(1, '\0') + "Old";
  const struct
  {
    const char *what;
    std::string tag;
  } cases[] = {
    { "encrypted title", tagWith("TIT2", 0, 0x40, std::string(1, '\x80') + "\x12\x34\x56") },
    { "title discarded on change", tagWith("TIT2", '\x80', 0, text) },
    { "encrypted comment", tagWith("COMM", 0, 0x40, std::string(1, '\x80') + "\x12\x34\x56") },
    { "comment discarded on change", tagWith("COMM", '\x80', 0, comment) },
  };
  for(const auto &c : cases) {
    for(bool throughProperties : { false, true }) {
      const auto reread = editRenderAndRead(c.tag, throughProperties);
      const std::string how =
          throughProperties ? ", through the property map" : ", through the tag";
      EXPECT_EQ(String("New title"), reread.first) << c.what << how;
      EXPECT_EQ(String("New comment"), reread.second) << c.what << how;
    }
  }
}

TEST(FlaggedFrames, valuesAPropertyMapRestatesAreSaved)
{
  const std::string artist = std::string(1, '\0') + "Old artist";
  ParsedTag parsed(bytesOf(tagWith("TPE1", '\x80', 0, artist)));
  PropertyMap map = parsed.tag.properties();
  map.replace("TITLE", StringList(String("New title")));
  parsed.tag.setProperties(map);
  const ParsedTag reread(parsed.tag.render());
  EXPECT_EQ(String("Old artist"), reread.tag.artist());
  EXPECT_EQ(String("New title"), reread.tag.title());

  // Untouched, the frame goes with the change, as its flag asks.
  ParsedTag untouched(bytesOf(tagWith("TPE1", '\x80', 0, artist)));
  untouched.tag.setTitle("New title");
  EXPECT_EQ(String(), ParsedTag(untouched.tag.render()).tag.artist());
}

} // namespace
