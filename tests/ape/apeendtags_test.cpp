// The APE tag and the ID3v1 block at the end of a file, kept by APE::EndTags
// for every format that ends with them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "orvalo/ape/apeendtags_p.h"
#include "orvalo/ape/apetag.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "support/barefile.h"
#include "support/movecountingstream.h"

using namespace Orvalo;

namespace {

const long long audioSize = 300;

ByteVector apeTag(const char *title)
{
  APE::Tag tag;
  tag.setTitle(title);
  return tag.render();
}

ByteVector id3v1Tag()
{
  ID3v1::Tag tag;
  tag.setTitle("One");
  return tag.render();
}

// What a reader finds in \a bytes, with audio in the first audioSize bytes.
APE::EndTags reread(const ByteVector &bytes, std::unique_ptr<APE::Tag> &ape)
{
  ByteVectorStream stream(bytes);
  TestUtil::BareFile file(&stream);
  APE::EndTags tags;
  tags.findID3v1(&file);
  ape.reset(tags.readAPE(&file, audioSize, audioSize,
                         [](long long from, long long) { return from < audioSize; }));
  return tags;
}

TEST(APEEndTags, writesTheAPETagInFrontOfTheID3v1BlockAndKeepsBothPlaces)
{
  const ByteVector audio(static_cast<unsigned int>(audioSize), 'a');
  ByteVectorStream stream(audio);
  TestUtil::BareFile file(&stream);
  APE::EndTags tags;

  ASSERT_TRUE(tags.writeID3v1(&file, id3v1Tag()));
  EXPECT_EQ(audioSize, tags.id3v1.offset);
  ASSERT_TRUE(tags.writeAPE(&file, apeTag("Short")));
  EXPECT_EQ(audioSize, tags.ape.offset);
  EXPECT_EQ(audioSize + tags.ape.size, tags.id3v1.offset);
  EXPECT_EQ(audioSize, tags.start());

  // A longer APE tag moves the ID3v1 block; a reader finds what was written.
  ASSERT_TRUE(tags.writeAPE(&file, apeTag("A much longer title than before")));
  EXPECT_EQ(audioSize + tags.ape.size, tags.id3v1.offset);
  EXPECT_EQ(static_cast<long long>(stream.data()->size()), tags.id3v1.end());
  std::unique_ptr<APE::Tag> ape;
  const APE::EndTags found = reread(*stream.data(), ape);
  ASSERT_TRUE(ape);
  EXPECT_EQ(String("A much longer title than before"), ape->title());
  EXPECT_EQ(tags.ape.offset, found.ape.offset);
  EXPECT_EQ(tags.ape.size, found.ape.size);
  EXPECT_EQ(tags.id3v1.offset, found.id3v1.offset);

  // A block in front grows: both move.
  const TagRegion front = { 0, 10 };
  APE::EndTags shifted = tags;
  shifted.shiftBehind(front, 5);
  EXPECT_EQ(tags.ape.offset + 5, shifted.ape.offset);
  EXPECT_EQ(tags.id3v1.offset + 5, shifted.id3v1.offset);

  ASSERT_TRUE(tags.removeAPE(&file));
  EXPECT_FALSE(tags.ape.isPresent());
  EXPECT_EQ(audioSize, tags.id3v1.offset);
  ASSERT_TRUE(tags.removeID3v1(&file));
  EXPECT_EQ(-1, tags.start());
  EXPECT_EQ(audio, *stream.data());
}

TEST(APEEndTags, writeReplacesBothTagsInPlaceWithoutMovingBytes)
{
  // The APE title before and after ("" for no APE tag), and whether an ID3v1
  // block is there before and after.
  struct Case
  {
    const char *before;
    bool v1Before;
    const char *after;
    bool v1After;
  };
  const Case cases[] = {
    { "", false, "Title", true },
    { "Short", true, "A much longer title than before", true },
    { "A much longer title than before", true, "Short", true },
    { "Title", true, "Title", false },
    { "Title", true, "", true },
    { "Title", true, "", false },
    { "", true, "Title", true },
    { "Title", false, "Title", true },
  };
  const ByteVector audio(static_cast<unsigned int>(audioSize), 'a');
  for(const Case &c : cases) {
    SCOPED_TRACE(std::string(c.before) + (c.v1Before ? "+v1" : "") + " -> " + c.after +
                 (c.v1After ? "+v1" : ""));
    const ByteVector apeBefore = *c.before ? apeTag(c.before) : ByteVector();
    const ByteVector apeAfter = *c.after ? apeTag(c.after) : ByteVector();
    const ByteVector v1 = id3v1Tag();
    std::unique_ptr<APE::Tag> ape;
    APE::EndTags tags = reread(audio + apeBefore + (c.v1Before ? v1 : ByteVector()), ape);
    TestUtil::MoveCountingStream stream(audio + apeBefore + (c.v1Before ? v1 : ByteVector()));
    TestUtil::BareFile file(&stream);

    ASSERT_TRUE(tags.write(&file, apeAfter, c.v1After ? v1 : ByteVector()));
    const ByteVector expected = audio + apeAfter + (c.v1After ? v1 : ByteVector());
    EXPECT_EQ(expected, *stream.data());
    EXPECT_EQ(0, stream.moved);
    const APE::EndTags found = reread(expected, ape);
    EXPECT_EQ(found.ape.offset, tags.ape.offset);
    EXPECT_EQ(found.ape.size, tags.ape.size);
    EXPECT_EQ(found.id3v1.offset, tags.id3v1.offset);
  }
}

TEST(APEEndTags, anAPESizeReachingIntoTheAudioIsNotBelieved)
{
  // The footer claims more bytes than lie between the audio and itself.
  ByteVector tag = apeTag("Title");
  ByteVector bytes(static_cast<unsigned int>(audioSize), 'a');
  bytes.append(tag);
  bytes.append(id3v1Tag());
  const unsigned int footer = bytes.size() - 128 - 32;
  const unsigned int claimed = tag.size() - 32 + 100; // the tag size field excludes the header
  for(int i = 0; i < 4; ++i)
    bytes[static_cast<int>(footer + 12 + i)] = static_cast<char>((claimed >> (8 * i)) & 0xff);

  std::unique_ptr<APE::Tag> ape;
  const APE::EndTags found = reread(bytes, ape);
  EXPECT_FALSE(ape);
  EXPECT_FALSE(found.ape.isPresent());
  EXPECT_EQ(static_cast<long long>(bytes.size()) - 128, found.id3v1.offset);
}

} // namespace
