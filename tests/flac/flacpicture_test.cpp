/*
 * Renders the picture from sample(), parses it back, then damages copies of the bytes, to pin down
 * the block layout, the refusal of impossible lengths and the handling of type numbers without a
 * name. The caller of sample() owns the result, so the tests wrap it in a unique_ptr.
 */
#include <gtest/gtest.h>

#include "orvalo/flac/flacpicture.h"
#include "support/bytes.h"

using namespace Orvalo;

namespace {

FLAC::Picture *sample()
{
  auto *p = new FLAC::Picture;
  p->setType(FLAC::Picture::FrontCover);
  p->setMimeType("image/png");
  p->setDescription(String("d\xC3\xA9sc", String::UTF8));
  p->setWidth(8);
  p->setHeight(6);
  p->setColorDepth(24);
  p->setNumColors(0);
  p->setData(ByteVector("\x89PNG data", 9));
  return p;
}

} // namespace

TEST(FLACPicture, renderParsesBackToTheSameFields)
{
  std::unique_ptr<FLAC::Picture> p(sample());
  const ByteVector block = p->render();
  // Eight four-byte numbers make up the 32; then come nine MIME bytes, five for the description,
  // whose accented letter takes two in UTF-8, and nine of data.
  EXPECT_EQ(block.size(), 32u + 9 + 5 + 9);
  EXPECT_EQ(block.toUInt(4, true), 9u); // the MIME length, big-endian

  FLAC::Picture back(block);
  EXPECT_EQ(back.code(), 6);
  EXPECT_EQ(back.type(), FLAC::Picture::FrontCover);
  EXPECT_EQ(back.mimeType(), "image/png");
  EXPECT_EQ(back.description(), p->description());
  EXPECT_EQ(back.width(), 8);
  EXPECT_EQ(back.height(), 6);
  EXPECT_EQ(back.colorDepth(), 24);
  EXPECT_EQ(back.numColors(), 0);
  EXPECT_EQ(back.data(), p->data());
}

TEST(FLACPicture, lengthsBeyondTheBlockFailTheParse)
{
  std::unique_ptr<FLAC::Picture> p(sample());
  const ByteVector block = p->render();
  const unsigned int mimeAt = 4;
  const unsigned int descriptionAt = 8 + 9;
  const unsigned int dataLengthAt = block.size() - 9 - 4;
  for(unsigned int at : { mimeAt, descriptionAt, dataLengthAt }) {
    // The two largest values would wrap if added to an offset in 32 bits: 0xFFFFFFF0 + 32 gives
    // 16, which looks as if it fits.
    for(unsigned int value : { block.size(), 0xFFFFFFFFu, 0xFFFFFFF0u }) {
      ByteVector bad = block;
      const ByteVector field = ByteVector::fromUInt(value);
      for(unsigned int i = 0; i < 4; ++i)
        bad[static_cast<int>(at + i)] = field[static_cast<int>(i)];
      FLAC::Picture q;
      // Set beforehand to show that a failed parse leaves the old data in place.
      q.setData("old");
      EXPECT_FALSE(q.parse(bad)) << at << " " << value;
      EXPECT_EQ(q.data(), "old");
    }
  }
  FLAC::Picture q;
  EXPECT_FALSE(q.parse(block.mid(0, 31)));
  EXPECT_FALSE(q.parse(block.mid(0, block.size() - 1)));
}

TEST(FLACPicture, typeOutsideTheListIsKept)
{
  ByteVector block = FLAC::Picture().render();
  block[3] = 42;
  FLAC::Picture p(block);
  EXPECT_EQ(static_cast<int>(p.type()), 42);
  EXPECT_EQ(p.render(), block);
}
