/*
 * Checks Picture as a value whose fields are tracked by a bit mask: which fields count as set, how
 * copies share image bytes, and how chosen fields are reset. Most tests start from one fully
 * populated picture. The rest cover image type detection from leading bytes and a file type that
 * cannot store pictures.
 */
#include "orvalo/core/picture.h"

#include "support/barefile.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

using namespace Orvalo;

namespace {

Picture fullPicture()
{
  // The length is the eight-byte PNG signature plus the four bytes of "body". With the setters
  // below, all fields end up set.
  Picture p(ByteVector("\x89PNG\r\n\x1a\nbody", 12), "image/png", Picture::BackCover, "back");
  p.setWidth(16);
  p.setHeight(8);
  p.setColorDepth(24);
  p.setNumColors(2);
  return p;
}

TEST(Picture, newPictureIsAnEmptyFrontCoverWithNoFieldSet)
{
  const Picture p;
  EXPECT_EQ(Picture::FrontCover, p.type());
  EXPECT_TRUE(p.isEmpty());
  EXPECT_TRUE(p.mimeType().isEmpty());
  EXPECT_EQ(0, p.fieldsSet());
  EXPECT_EQ(Picture::AllFields, fullPicture().fieldsSet());
}

TEST(Picture, copiesShareTheImageUntilOneIsChanged)
{
  const Picture original = fullPicture();
  Picture copy = original;
  EXPECT_EQ(original, copy);
  const ByteVector bytes = original.data();
  const ByteVector shared = copy.data();
  // Compares addresses rather than content, so two equal but separate buffers would fail.
  EXPECT_EQ(bytes.data(), shared.data());

  copy.setDescription("changed");
  copy.setType(Picture::Media);
  EXPECT_EQ(String("back"), original.description());
  EXPECT_EQ(Picture::BackCover, original.type());
  EXPECT_NE(original, copy);
  // Changing other fields leaves the image bytes shared.
  const ByteVector copiedBytes = copy.data();
  EXPECT_EQ(bytes.data(), copiedBytes.data());

  Picture assigned;
  assigned = original;
  assigned.setWidth(1);
  EXPECT_EQ(16, original.width());
}

TEST(Picture, withoutResetsJustTheNamedFields)
{
  const Picture p = fullPicture();
  const struct
  {
    int fields;
    int left;
  } cases[] = {
    { 0, Picture::AllFields },
    { Picture::AllFields, 0 },
    // What ID3v2 keeps: only the image geometry is left over.
    { Picture::TypeField | Picture::MimeTypeField | Picture::DescriptionField | Picture::DataField,
      Picture::WidthField | Picture::HeightField | Picture::ColorDepthField |
          Picture::NumColorsField },
    { Picture::DataField | Picture::MimeTypeField,
      Picture::AllFields & ~(Picture::DataField | Picture::MimeTypeField) },
  };
  for(const auto &c : cases) {
    const Picture rest = p.without(c.fields);
    EXPECT_EQ(c.left, rest.fieldsSet()) << c.fields;
  }
  // A reset field reads as its default again, here FrontCover instead of BackCover. The reset
  // applies to the returned copy, so p keeps its full mask.
  EXPECT_EQ(Picture::FrontCover, p.without(Picture::TypeField).type());
  EXPECT_EQ(Picture::AllFields, p.fieldsSet());
}

TEST(Picture, mimeTypeOfKnowsTheCommonImageSignatures)
{
  // The RIFF entries pass a length because their zero bytes would end a C string. RIFF alone is
  // not enough for WebP, as the WAVE entry shows, and two bytes are too few for JPEG.
  const struct
  {
    ByteVector data;
    const char *mime;
  } cases[] = {
    { ByteVector("\xff\xd8\xff\xe0rest", 8), "image/jpeg" },
    { ByteVector("\x89PNG\r\n\x1a\n", 8), "image/png" },
    { ByteVector("GIF89a..."), "image/gif" },
    { ByteVector("RIFF\0\0\0\0WEBPVP8 ", 16), "image/webp" },
    { ByteVector("BM\0\0"), "image/bmp" },
    { ByteVector("RIFF\0\0\0\0WAVE", 12), "" },
    { ByteVector("\xff\xd8", 2), "" },
    { ByteVector(), "" },
  };
  for(const auto &c : cases)
    EXPECT_EQ(String(c.mime), Picture::mimeTypeOf(c.data)) << c.mime;
}

TEST(Picture, fileWithoutPictureSupportStoresNothing)
{
  const TestUtil::ScopedCopy copy = TestUtil::ScopedCopy::fromBytes("data", "x.bin");
  TestUtil::BareFile file(copy.c_str());
  EXPECT_EQ(0, file.pictureFields());
  EXPECT_TRUE(file.pictures().isEmpty());
  // The return value is what could not be stored, so the whole list comes back, in order and with
  // the empty picture included.
  const PictureList list = { fullPicture(), Picture() };
  EXPECT_EQ(list, file.setPictures(list));
}

} // namespace
