/*
 * Checks how pictures are read from, replaced in and removed from MP3 files, through both FileRef
 * and MPEG::File, with ID3v2 and APE tags. setPictures changes the tag in memory and returns
 * whatever that tag cannot hold, and save then writes it. Tests that save therefore work on a copy
 * of a fixture and open it again to see what reached the disk. Expected image data comes from
 * separate image files, so pictures are compared byte for byte.
 */
#include "orvalo/ape/apetag.h"
#include "orvalo/core/picture.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/id3v2/frames/attachedpictureframe.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/mpeg/mpegfile.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

using namespace Orvalo;

namespace {

// Takes a file name inside the pictures directory, not a path.
ByteVector image(const char *name)
{
  const std::string bytes = TestUtil::readFile(TestUtil::dataPath(std::string("pictures/") + name));
  return ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

// Descriptions with escaped UTF-8 bytes need the encoding named, so that two bytes such as C3 BC
// become the one letter ü.
String utf8(const char *text) { return String(text, String::UTF8); }

// The image member is a file name for image(), which loads the bytes when the comparison is made.
struct Expected
{
  Picture::Type type;
  const char *mime;
  const char *description;
  const char *image;
};

// Order counts: the pictures are compared position by position with the expected list.
void expectPictures(const std::vector<Expected> &expected, const PictureList &pictures,
                    const std::string &context)
{
  // A failed ASSERT leaves just this helper, not the calling test. It keeps the loop below from
  // indexing past the end of a shorter list.
  ASSERT_EQ(expected.size(), pictures.size()) << context;
  unsigned int i = 0;
  for(const Expected &e : expected) {
    // The index is raised here, before the messages use it, so they number the pictures from 1.
    const Picture &p = pictures[i++];
    EXPECT_EQ(e.type, p.type()) << context << " #" << i;
    EXPECT_EQ(String(e.mime), p.mimeType()) << context << " #" << i;
    EXPECT_EQ(utf8(e.description), p.description()) << context << " #" << i;
    EXPECT_TRUE(image(e.image) == p.data()) << context << " #" << i;
  }
}

// The fields each kind of tag can store. Width and height are in neither mask, and APE lacks the
// MIME type because it is worked out from the image bytes.
const int id3v2Fields =
    Picture::TypeField | Picture::MimeTypeField | Picture::DescriptionField | Picture::DataField;
const int apeFields = Picture::TypeField | Picture::DescriptionField | Picture::DataField;

TEST(MPEGPictures, readsPicturesOfRealTaggers)
{
  // The first description is split after its second escape because a hex escape runs on over hex
  // digits and would swallow the c of the next word.
  const std::vector<Expected> mutagen = {
    { Picture::BackCover, "image/png",
      "R\xc3\xbc"
      "ckseite \xe2\x99\xaa",
      "cover.png" },
    { Picture::FrontCover, "image/jpeg", "Front cover", "cover.jpg" },
  };
  const struct
  {
    const char *fixture;
    std::vector<Expected> pictures;
    int fields;
  } cases[] = {
    { "pictures-mutagen-v24.mp3", mutagen, id3v2Fields },
    { "pictures-mutagen-v23.mp3", mutagen, id3v2Fields },
    { "pictures-eyed3.mp3",
      { { Picture::FrontCover, "image/jpeg", "eyeD3 front", "cover.jpg" },
        { Picture::Artist, "image/png", "The artist", "cover.png" } },
      id3v2Fields },
    { "pictures-ffmpeg.mp3",
      { { Picture::FrontCover, "image/png", "Album cover", "cover.png" } },
      id3v2Fields },
    // Items in type order; the MIME type comes from the image.
    { "pictures-ape.mp3",
      { { Picture::FrontCover, "image/jpeg", "cover.jpg", "cover.jpg" },
        { Picture::BackCover, "image/png", "back.png", "cover.png" } },
      apeFields },
    { "cbr.mp3", {}, id3v2Fields },
  };
  for(const auto &c : cases) {
    const FileRef ref(TestUtil::dataPath(std::string("mpeg/") + c.fixture).c_str());
    ASSERT_FALSE(ref.isNull()) << c.fixture;
    // The mask tells what the file's tag could hold, not what is there: cbr.mp3 has no pictures
    // and still reports the ID3v2 fields.
    EXPECT_EQ(c.fields, ref.pictureFields()) << c.fixture;
    expectPictures(c.pictures, ref.pictures(), c.fixture);
  }
}

TEST(MPEGPictures, readsAVersion22PictureFrame)
{
  // A version 2.2 picture frame is named PIC and stores a three-letter image format in place of a
  // MIME type, so the MIME types expected here are built by the reader.
  MPEG::File file(TestUtil::dataPath("id3v2/raw_v22.mp3").c_str());
  const PictureList pictures = file.pictures();
  ASSERT_EQ(1U, pictures.size());
  EXPECT_EQ(Picture::FrontCover, pictures.front().type());
  EXPECT_EQ(String("image/png"), pictures.front().mimeType());
  EXPECT_EQ(ByteVector("\x89PNG"), pictures.front().data());

  // PIC frames written by mutagen.
  MPEG::File tagged(TestUtil::dataPath("id3v2-frames/pic-v22.mp3").c_str());
  const PictureList list = tagged.pictures();
  ASSERT_EQ(3U, list.size());
  EXPECT_EQ(Picture::FrontCover, list[0].type());
  EXPECT_EQ(String("image/jpeg"), list[0].mimeType());
  EXPECT_EQ(String("Front"), list[0].description());
  EXPECT_EQ(225U, list[0].data().size());
  EXPECT_EQ(Picture::Artist, list[1].type());
  EXPECT_EQ(utf8("K\xc3\xbcnstler"), list[1].description());
  // The letters keep their upper case here, unlike the image/png and image/jpeg expected above.
  EXPECT_EQ(String("image/GIF"), list[2].mimeType());
}

TEST(MPEGPictures, readingSharesTheFrameBytesInsteadOfCopyingThem)
{
  MPEG::File file(TestUtil::dataPath("mpeg/pictures-eyed3.mp3").c_str());
  // The frame belongs to the file's tag, so the pointer is good only while file lives and its
  // frames are left alone.
  const auto *apic =
      dynamic_cast<ID3v2::AttachedPictureFrame *>(file.ID3v2Tag()->frameList("APIC").front());
  ASSERT_TRUE(apic);
  // Const views: asking a shared vector for writable bytes would copy them.
  const ByteVector framed = apic->picture();
  // The list is a temporary that ends with this statement; the vector copied out of it keeps the
  // shared bytes alive.
  const ByteVector read = file.pictures().front().data();
  // Compares the two addresses, not the contents: equal bytes in separate buffers would fail.
  EXPECT_EQ(framed.data(), read.data());
}

TEST(MPEGPictures, setPicturesRoundTripsThroughSave)
{
  const TestUtil::ScopedCopy copy("mpeg/pictures-mutagen-v23.mp3");
  // The list is not in type order, so the comparison also shows that the order is kept. Type 0xFF
  // has no name but is the largest value that fits the frame's single type byte, so it must
  // survive unchanged.
  const PictureList wanted = {
    Picture(image("cover.png"), "image/png", Picture::Illustration, utf8("Skizze \xe2\x9c\x8e")),
    Picture(image("cover.jpg"), "image/jpeg", Picture::FrontCover, "new front"),
    Picture(image("cover.jpg"), "image/jpeg", static_cast<Picture::Type>(0xFF), ""),
  };
  {
    // The inner scope destroys this object before the copy is opened again, so the second one has
    // to read the saved file.
    FileRef ref(copy.c_str());
    EXPECT_TRUE(ref.setPictures(wanted).isEmpty());
    // The list is there before the save, and the other frames stay.
    EXPECT_EQ(wanted, ref.pictures());
    ASSERT_TRUE(ref.save());
  }
  FileRef ref(copy.c_str());
  EXPECT_EQ(wanted, ref.pictures());
  EXPECT_EQ(String("Pictures"), ref.tag()->title());

  // Saving twice through one object keeps them.
  ASSERT_TRUE(ref.save());
  // A new FileRef reads the file from disk, whereas ref could answer from memory.
  EXPECT_EQ(wanted, FileRef(copy.c_str()).pictures());
}

TEST(MPEGPictures, emptyListRemovesEveryPicture)
{
  const TestUtil::ScopedCopy copy("mpeg/pictures-eyed3.mp3");
  {
    FileRef ref(copy.c_str());
    EXPECT_TRUE(ref.setPictures(PictureList()).isEmpty());
    ASSERT_TRUE(ref.save());
  }
  MPEG::File file(copy.c_str());
  EXPECT_TRUE(file.pictures().isEmpty());
  // Looks at the frames themselves, so a picture frame left behind but not listed by pictures()
  // would be noticed.
  EXPECT_TRUE(file.ID3v2Tag()->frameList("APIC").isEmpty());
}

TEST(MPEGPictures, setPicturesReportsWhatID3v2CannotHold)
{
  const TestUtil::ScopedCopy copy("mpeg/cbr.mp3");
  MPEG::File file(copy.c_str());

  // Three pictures with one problem each: a size that ID3v2 has no field for, a type too big for
  // one byte, and no image data.
  Picture sized(image("cover.png"), "image/png", Picture::Media, "with size");
  sized.setWidth(16);
  sized.setHeight(16);
  // Cut down to a byte, 300 would turn into 44. The test expects a front cover instead, with the
  // real type reported back.
  const Picture bigType(image("cover.jpg"), "image/jpeg", static_cast<Picture::Type>(300), "big");
  const Picture noData(ByteVector(), "image/png", Picture::BackCover, "no data");

  // The leftovers come back in the order of the input, which the indexes below rely on.
  const PictureList unstored = file.setPictures({ sized, bigType, noData });
  ASSERT_EQ(3U, unstored.size());
  // Stored without the size: just the size comes back.
  EXPECT_EQ(Picture::WidthField | Picture::HeightField, unstored[0].fieldsSet());
  EXPECT_EQ(16, unstored[0].width());
  // Stored as a front cover: the type comes back.
  EXPECT_EQ(Picture::TypeField, unstored[1].fieldsSet());
  EXPECT_EQ(300, unstored[1].type());
  // Not stored at all: the whole picture.
  EXPECT_EQ(noData, unstored[2]);

  // Read without a save, so this is the tag as setPictures left it in memory. The picture without
  // data is missing, which leaves two.
  const PictureList stored = file.pictures();
  ASSERT_EQ(2U, stored.size());
  EXPECT_EQ(sized.without(Picture::WidthField | Picture::HeightField), stored[0]);
  EXPECT_EQ(Picture::FrontCover, stored[1].type());
  EXPECT_EQ(String("big"), stored[1].description());
}

TEST(MPEGPictures, apeOnlyFileKeepsItsPicturesInTheAPETag)
{
  const TestUtil::ScopedCopy copy("mpeg/pictures-ape.mp3");
  const Picture front(image("cover.jpg"), "image/jpeg", Picture::FrontCover, "front.jpg");
  const Picture secondFront(image("cover.png"), "image/png", Picture::FrontCover, "again");
  // PNG bytes labelled as GIF, to show that the label loses against the data.
  const Picture wrongMime(image("cover.png"), "image/gif", Picture::Band, utf8("B\xc3\xa4nd"));
  {
    MPEG::File file(copy.c_str());
    const PictureList unstored = file.setPictures({ front, secondFront, wrongMime });
    // front is stored whole and so is not reported, which leaves the other two.
    ASSERT_EQ(2U, unstored.size());
    // One item per type: the second front cover is not stored.
    EXPECT_EQ(secondFront, unstored[0]);
    // The MIME type of an APE picture is the one its bytes show.
    EXPECT_EQ(Picture::MimeTypeField, unstored[1].fieldsSet());
    EXPECT_EQ(String("image/gif"), unstored[1].mimeType());
    ASSERT_TRUE(file.save());
  }
  MPEG::File file(copy.c_str());
  // Setting pictures on a file with just an APE tag must not add an ID3v2 tag.
  EXPECT_FALSE(file.hasID3v2Tag());
  EXPECT_EQ(apeFields, file.pictureFields());
  const PictureList pictures = file.pictures();
  ASSERT_EQ(2U, pictures.size());
  EXPECT_EQ(front, pictures[0]);
  EXPECT_EQ(Picture(image("cover.png"), "image/png", Picture::Band, utf8("B\xc3\xa4nd")),
            pictures[1]);
  EXPECT_EQ(String("APE pictures"), file.tag()->title());
  // The text items stay, the old back cover went.
  EXPECT_FALSE(file.APETag()->itemListMap().contains("COVER ART (BACK)"));
  // The picture type is part of the item's key, which is why a second picture of one type finds no
  // place.
  EXPECT_TRUE(file.APETag()->itemListMap().contains("COVER ART (BAND)"));
}

TEST(MPEGPictures, picturesMoveToID3v2WhenTheFileHasBothTags)
{
  // An ID3v2 tag without pictures in front of an APE tag with covers: the
  // covers are read from the APE tag, and a new list replaces them in ID3v2.
  const TestUtil::ScopedCopy copy("mpeg/pictures-ape.mp3");
  {
    MPEG::File file(copy.c_str());
    // Passing true creates the missing tag. It gets a title but no pictures, so the covers remain
    // in the APE tag alone.
    file.ID3v2Tag(true)->setTitle("ID3v2 title");
    ASSERT_TRUE(file.save());
  }
  const Picture artist(image("cover.png"), "image/png", Picture::Artist, "artist");
  {
    MPEG::File file(copy.c_str());
    ASSERT_TRUE(file.hasID3v2Tag());
    ASSERT_TRUE(file.hasAPETag());
    EXPECT_EQ(2U, file.pictures().size());
    // The mask is that of ID3v2 although both pictures still come from the APE tag: it follows the
    // tag that a new list would go to.
    EXPECT_EQ(id3v2Fields, file.pictureFields());
    EXPECT_TRUE(file.setPictures({ artist }).isEmpty());
    ASSERT_TRUE(file.save());
  }
  MPEG::File file(copy.c_str());
  EXPECT_EQ(PictureList({ artist }), file.pictures());
  EXPECT_EQ(1U, file.ID3v2Tag()->frameList("APIC").size());
  // The old covers must leave the APE tag, or they would show up again as soon as the ID3v2 tag
  // had no pictures.
  EXPECT_TRUE(file.APETag()->pictures().isEmpty());
}

TEST(MPEGPictures, nullFileRefHoldsNoPictures)
{
  FileRef ref;
  const PictureList list = { Picture(image("cover.png"), "image/png") };
  EXPECT_EQ(0, ref.pictureFields());
  EXPECT_TRUE(ref.pictures().isEmpty());
  // With no file to store them in, the whole list comes back as not stored, so a caller can tell
  // this from success, which returns an empty list.
  EXPECT_EQ(list, ref.setPictures(list));
}

} // namespace
