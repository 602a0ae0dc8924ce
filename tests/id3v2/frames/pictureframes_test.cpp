/*
 * Checks reading, conversion and writing of attached pictures and encapsulated objects. Hand-made
 * bodies pin the byte layout, the choice of text encoding and the treatment of cut input, while
 * fixture tags show the same frames arriving through a whole tag. The 2.2 tests follow a PIC frame
 * as it turns into an APIC frame on reading and stays one through rendering and rereading. In many
 * literals the text is split after a hex escape, because a following letter from a to f would be
 * taken as part of the escape.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvalo/id3v2/frames/attachedpictureframe.h"
#include "orvalo/id3v2/frames/generalencapsulatedobjectframe.h"

#include "id3v2/frames/fixtureframes.h"
#include "id3v2/frametestutil.h"

using namespace Orvalo;
using namespace Orvalo::ID3v2;
using FixtureFrames::FixtureTag;
using FixtureFrames::utf8;
using FrameTestUtil::bytes;
using FrameTestUtil::frame;
using FrameTestUtil::hex;
using FrameTestUtil::text;

namespace {

// Opening bytes of each image format, used with startsWith() so that a test need not carry whole
// images. "GIF8" is common to GIF87a and GIF89a.
const ByteVector pngMagic = bytes({ 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a });
const ByteVector jpegMagic = bytes({ 0xff, 0xd8, 0xff });
const ByteVector gifMagic = text("GIF8");

// Gathers the APIC frames in the order the tag holds them. The pointers still refer to the tag's
// frames, so the tag must outlive the result.
std::vector<const AttachedPictureFrame *> pictures(const ID3v2::Tag &tag)
{
  std::vector<const AttachedPictureFrame *> result;
  for(Frame *f : tag.frameList("APIC")) {
    auto *picture = dynamic_cast<AttachedPictureFrame *>(f);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one. The null check after it keeps a failed cast out of the
    // result.
    EXPECT_NE(nullptr, picture);
    if(picture)
      result.push_back(picture);
  }
  return result;
}

} // namespace

TEST(AttachedPictureFrame, readsFieldsAndDescribesItself)
{
  // Encoding byte, MIME type with terminator, picture type 3, then the description with
  // terminator: 1 + 10 + 1 + 6 = 18 bytes, followed by the picture, which runs to the end of the
  // body.
  const ByteVector body = ByteVector("\0image/png\0\x03"
                                     "Cover\0",
                                     18) +
                          pngMagic;
  AttachedPictureFrame picture(frame("APIC", body));
  EXPECT_EQ(String("image/png"), picture.mimeType());
  EXPECT_EQ(AttachedPictureFrame::FrontCover, picture.type());
  EXPECT_EQ(String("Cover"), picture.description());
  EXPECT_EQ(pngMagic, picture.picture());
  EXPECT_EQ(String("Cover [image/png]"), picture.toString());
  EXPECT_EQ(hex(frame("APIC", body)), hex(picture.render()));

  // With no description the text starts at the bracket, without a leading space.
  picture.setDescription(String());
  EXPECT_EQ(String("[image/png]"), picture.toString());
}

TEST(AttachedPictureFrame, keepsUnknownPictureTypes)
{
  AttachedPictureFrame picture(frame("APIC", ByteVector("\0image/png\0\x7f\0x", 14)));
  EXPECT_EQ(0x7f, static_cast<int>(picture.type()));
  // The picture type follows the 10-byte header, the encoding byte and "image/png" with its
  // terminator, hence offset 10 + 1 + 10 = 21.
  EXPECT_EQ(0x7f, static_cast<unsigned char>(picture.render().at(10 + 11)));
}

TEST(AttachedPictureFrame, widensDescriptionButNotMimeType)
{
  AttachedPictureFrame picture;
  picture.setMimeType("image/jpeg");
  picture.setType(AttachedPictureFrame::BackCover);
  // The first letter is U+0141, which lies outside Latin-1, so the default encoding cannot hold
  // this description.
  picture.setDescription(utf8("\xc5\x81\xc3\xb3"
                              "d\xc5\xba"));
  picture.setPicture(jpegMagic);

  const ByteVector v4 = picture.render();
  EXPECT_EQ(String::UTF8, static_cast<String::Type>(v4.at(10)));
  // The MIME type stays at one byte per character with a single zero after it, whatever the
  // description uses: 10 characters, the terminator and type 4 are 12 bytes from offset 11. The
  // description therefore starts at 23 here and in the 2.3 rendering below.
  EXPECT_EQ(ByteVector("image/jpeg\0\x04", 12), v4.mid(11, 12));
  EXPECT_EQ(utf8("\xc5\x81\xc3\xb3"
                 "d\xc5\xba")
                    .data(String::UTF8) +
                bytes({ 0 }) + jpegMagic,
            v4.mid(23));

  picture.header()->setVersion(3);
  const ByteVector v3 = picture.render();
  EXPECT_EQ(String::UTF16, static_cast<String::Type>(v3.at(10)));
  EXPECT_EQ(ByteVector("image/jpeg\0\x04", 12), v3.mid(11, 12));
  // A little-endian byte order mark, then U+0141 with its low byte first.
  EXPECT_EQ(bytes({ 0xff, 0xfe, 0x41, 0x01 }), v3.mid(23, 4));
  // The stored encoding is left as it was.
  EXPECT_EQ(String::Latin1, picture.textEncoding());
}

TEST(AttachedPictureFrame, shortOrCutBodiesKeepWhatWasRead)
{
  // Four bytes are too few for a picture frame. The reader gives up before the MIME type, although
  // "ab" is properly terminated.
  AttachedPictureFrame tiny(frame("APIC", ByteVector("\0ab\0", 4)));
  EXPECT_EQ(String(), tiny.mimeType());

  // A MIME type that ends the body: nothing after it is read.
  AttachedPictureFrame cut(frame("APIC", ByteVector("\0image/png\0", 11)));
  EXPECT_EQ(String("image/png"), cut.mimeType());
  EXPECT_EQ(AttachedPictureFrame::Other, cut.type());
  EXPECT_TRUE(cut.picture().isEmpty());
}

TEST(AttachedPictureFrame, readsPicturesInEveryEncodingFromBothVersions)
{
  for(const char *name : { "pictures-v24.mp3", "pictures-v23.mp3" }) {
    SCOPED_TRACE(name);
    FixtureTag fixture(name);
    const auto found = pictures(fixture.tag);
    ASSERT_EQ(4u, found.size());

    struct Expected
    {
      const char *description;
      const char *mimeType;
      AttachedPictureFrame::Type type;
      ByteVector magic;
      // Zero means the size is not checked.
      unsigned int size;
    };
    const Expected expected[] = {
      { "", "image/png", AttachedPictureFrame::Other, pngMagic, 101 },
      { "Cover", "image/png", AttachedPictureFrame::FrontCover, pngMagic, 101 },
      { "R\xc3\xbc"
        "ckseite \xe2\x99\xaa",
        "image/jpeg", AttachedPictureFrame::BackCover, jpegMagic, 225 },
      { "Fish \xc5\x81", "image/gif", AttachedPictureFrame::ColouredFish, gifMagic, 0 },
    };
    // Frames are looked up by description, so their order does not matter. The four descriptions
    // differ, and with exactly four frames found each one gets checked.
    for(const Expected &e : expected) {
      const AttachedPictureFrame *match = nullptr;
      for(const AttachedPictureFrame *p : found) {
        if(p->description() == utf8(e.description))
          match = p;
      }
      ASSERT_NE(nullptr, match) << e.description;
      EXPECT_EQ(String(e.mimeType), match->mimeType());
      EXPECT_EQ(e.type, match->type());
      EXPECT_TRUE(match->picture().startsWith(e.magic));
      if(e.size) {
        EXPECT_EQ(e.size, match->picture().size());
      }
    }
  }
}

TEST(AttachedPictureFrame, readsEyeD3Pictures)
{
  FixtureTag fixture("eyed3-v23.mp3");
  const auto found = pictures(fixture.tag);
  // Unlike the lookup by description above, the checks here depend on the order of the frames in
  // the tag.
  ASSERT_EQ(2u, found.size());
  EXPECT_EQ(String("Front"), found[0]->description());
  EXPECT_EQ(AttachedPictureFrame::FrontCover, found[0]->type());
  EXPECT_TRUE(found[0]->picture().startsWith(jpegMagic));
  EXPECT_EQ(utf8("Die K\xc3\xbcnstlerin"), found[1]->description());
  EXPECT_EQ(AttachedPictureFrame::Artist, found[1]->type());
  EXPECT_EQ(String("image/png"), found[1]->mimeType());
}

TEST(AttachedPictureFrameV22, becomesAnApicFrame)
{
  FixtureTag fixture("pic-v22.mp3");
  // The conversion happens while the tag is read: nothing is left under the old ID, and the frames
  // below report APIC and version 4.
  EXPECT_TRUE(fixture.tag.frameList("PIC").isEmpty());
  const auto found = pictures(fixture.tag);
  ASSERT_EQ(3u, found.size());

  struct Expected
  {
    const char *description;
    const char *mimeType;
    AttachedPictureFrame::Type type;
    ByteVector magic;
  };
  // Listed in tag order, since the loop pairs entries and frames by index.
  const Expected expected[] = {
    { "Front", "image/jpeg", AttachedPictureFrame::FrontCover, jpegMagic },
    { "K\xc3\xbcnstler", "image/png", AttachedPictureFrame::Artist, pngMagic },
    { "", "image/GIF", AttachedPictureFrame::Other, gifMagic },
  };
  for(unsigned int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ByteVector("APIC"), found[i]->frameID());
    EXPECT_EQ(4u, found[i]->header()->version());
    EXPECT_EQ(utf8(expected[i].description), found[i]->description());
    EXPECT_EQ(String(expected[i].mimeType), found[i]->mimeType());
    EXPECT_EQ(expected[i].type, found[i]->type());
    EXPECT_TRUE(found[i]->picture().startsWith(expected[i].magic));
  }

  // Saved, the tag holds APIC frames that read back the same.
  for(int version : { 4, 3 }) {
    SCOPED_TRACE(version);
    const ByteVector rendered = fixture.tag.render(version);
    // The first four bytes of a raw frame are its ID, so this list shows which frames were written
    // and in which order.
    std::vector<std::string> ids;
    for(const ByteVector &f : FixtureFrames::rawFrames(rendered))
      ids.push_back(std::string(f.data(), 4));
    // The extra parentheses are needed because the preprocessor would split the macro's arguments
    // at the commas within the braces.
    EXPECT_EQ((std::vector<std::string>{ "TIT2", "APIC", "APIC", "APIC" }), ids);
    // Declared before the tag that reads from it, so it is also destroyed after that tag.
    ID3v2TagTest::MemoryFile file(rendered);
    ID3v2::Tag reread(&file, 0, FrameFactory::instance());
    const auto again = pictures(reread);
    ASSERT_EQ(3u, again.size());
    for(unsigned int i = 0; i < 3; ++i) {
      EXPECT_EQ(found[i]->mimeType(), again[i]->mimeType());
      EXPECT_EQ(found[i]->description(), again[i]->description());
      EXPECT_EQ(found[i]->picture(), again[i]->picture());
    }
  }
}

TEST(AttachedPictureFrameV22, mapsImageFormatToMimeType)
{
  struct Case
  {
    const char *format;
    const char *mimeType;
  };
  // JPG and PNG are matched without regard to case and give fixed names, so "Png" becomes
  // image/png. Other codes are appended to "image/" with their case kept, which is why GIF stays
  // in capitals and bmp does not.
  const Case cases[] = { { "JPG", "image/jpeg" },
                         { "jpg", "image/jpeg" },
                         { "Png", "image/png" },
                         { "GIF", "image/GIF" },
                         { "bmp", "image/bmp" } };
  for(const Case &c : cases) {
    // In the 2.2 layout the image format is three characters without a terminator, directly
    // followed by the picture type, here 3.
    const ByteVector body = ByteVector("\0", 1) + text(c.format) +
                            ByteVector("\x03"
                                       "d\0",
                                       3) +
                            jpegMagic;
    const ByteVector data = ID3v2TagTest::frame22("PIC", body);
    // The version argument makes the factory read the data as a 2.2 frame.
    Frame *f = FrameFactory::instance()->createFrame(data, 2U);
    auto *picture = dynamic_cast<AttachedPictureFrame *>(f);
    ASSERT_NE(nullptr, picture) << c.format;
    EXPECT_EQ(String(c.mimeType), picture->mimeType()) << c.format;
    EXPECT_EQ(ByteVector("APIC"), picture->frameID());
    EXPECT_EQ(String("d"), picture->description());
    EXPECT_EQ(jpegMagic, picture->picture());
    // It renders in the APIC layout.
    EXPECT_EQ(hex(frame("APIC", ByteVector("\0", 1) + text(c.mimeType) +
                                    ByteVector("\0\x03"
                                               "d\0",
                                               4) +
                                    jpegMagic)),
              hex(picture->render()));
    // This frame was never put into a tag, so the test has to free it.
    delete f;
  }
}

TEST(GeneralEncapsulatedObjectFrame, readsFieldsAndDescribesItself)
{
  // Encoding byte, then MIME type, file name and description, each with a terminator, then the
  // object without one: 1 + 11 + 6 + 6 + 5 = 29 bytes.
  const ByteVector body = ByteVector("\0text/plain\0a.txt\0notes\0hello", 29);
  GeneralEncapsulatedObjectFrame object(frame("GEOB", body));
  EXPECT_EQ(String("text/plain"), object.mimeType());
  EXPECT_EQ(String("a.txt"), object.fileName());
  EXPECT_EQ(String("notes"), object.description());
  EXPECT_EQ(ByteVector("hello"), object.object());
  EXPECT_EQ(String("[text/plain] a.txt \"notes\""), object.toString());
  // The bracketed type takes 12 characters, the file name 5, the quoted description 7 and the two
  // spaces 2. A stray terminator left in the text would raise the count.
  EXPECT_EQ(26u, object.toString().size());
  EXPECT_EQ(hex(frame("GEOB", body)), hex(object.render()));

  GeneralEncapsulatedObjectFrame bare;
  bare.setMimeType("application/x-thing");
  // Missing parts leave neither spaces nor empty quotes behind.
  EXPECT_EQ(String("[application/x-thing]"), bare.toString());
}

TEST(GeneralEncapsulatedObjectFrame, readsFixtureObjects)
{
  FixtureTag fixture("others-v23.mp3");
  const FrameList &frames = fixture.tag.frameList("GEOB");
  ASSERT_EQ(2u, frames.size());
  for(Frame *f : frames) {
    auto *object = dynamic_cast<GeneralEncapsulatedObjectFrame *>(f);
    ASSERT_NE(nullptr, object);
    // The encoding tells the two objects apart, not their position.
    if(object->textEncoding() == String::Latin1) {
      EXPECT_EQ(String("a.txt"), object->fileName());
      EXPECT_EQ(ByteVector("hello object\n"), object->object());
    }
    else {
      EXPECT_EQ(String::UTF16, object->textEncoding());
      EXPECT_EQ(String("application/octet-stream"), object->mimeType());
      EXPECT_EQ(utf8("\xc3\xa9t\xc3\xa9.bin"), object->fileName());
      EXPECT_EQ(utf8("Bin\xc3\xa4r \xe2\x98\x83"), object->description());
      // Fatal on purpose, as the next line reads index 31, which exists only if all 32 bytes are
      // there.
      ASSERT_EQ(32u, object->object().size());
      EXPECT_EQ(31, object->object().at(31));
    }
  }

  FixtureTag eyed3("eyed3-v24.mp3");
  ASSERT_EQ(1u, eyed3.tag.frameList("GEOB").size());
  auto *object =
      dynamic_cast<GeneralEncapsulatedObjectFrame *>(eyed3.tag.frameList("GEOB").front());
  ASSERT_NE(nullptr, object);
  EXPECT_EQ(String("[text/plain] object.txt \"An object\""), object->toString());
  EXPECT_EQ(ByteVector("object bytes\n"), object->object());
}
