/*
 * Edits, saves and strips MP4 files through MP4::File, then compares tags and raw bytes with what
 * was there before. Tests on disk work on a ScopedCopy of a fixture and often open a second
 * MP4::File on the same path, so the values come from the file and not from the edited object's
 * memory. Others use an in-memory stream that can refuse writes or hold altered bytes.
 * Mp4Test::find() and boxes() locate atoms in the saved bytes, showing sizes and padding that the
 * tag interface hides. Tag edits reach the file only with save(), whereas strip() writes at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/picture.h"
#include "orvalo/mp4/mp4file.h"
#include "support/failingstream.h"
#include "support/testutil.h"
#include "tests/mp4/mp4testutil.h"

using namespace Orvalo;
using Mp4Test::Box;
using Mp4Test::bytes;

namespace {

// Reads the bytes as Latin-1, so the single byte 0xA9 (octal 251) that begins names such as
// "\251nam" becomes the one character U+00A9.
String key(const char *latin1) { return String(ByteVector(latin1), String::Latin1); }

const char *const fixtures[] = {
  "mp4/aac.m4a",         "mp4/aac-mutagen.m4a", "mp4/alac.m4a",    "mp4/alac-atomicparsley.m4a",
  "mp4/large-sizes.m4a", "mp4/frag.m4a",        "mp4/no-udta.3g2", "mp4/video-first.mp4",
  "mp4/frag-moov.m4a",
};

// The sizes of the atoms on the way to every leaf add up: each container's
// children fill it exactly, and the top level fills the file.
void expectSizesAddUp(const std::string &b)
{
  std::vector<Box> level = Mp4Test::boxes(b, 0, b.size());
  size_t end = 0;
  for(const Box &box : level)
    end = box.offset + box.size;
  EXPECT_EQ(b.size(), end);
  // A path that is absent, such as moov/udta/meta after strip(), gives no boxes and is passed
  // over.
  for(const char *path : { "moov", "moov/udta", "moov/udta/meta" }) {
    for(const Box &box : Mp4Test::find(b, path)) {
      // Starting from the content and not from the box offset lets a container without children
      // pass only if its content is empty.
      size_t last = Mp4Test::contentStart(b, box);
      for(const Box &child : Mp4Test::boxes(b, last, box.offset + box.size))
        last = child.offset + child.size;
      EXPECT_EQ(box.offset + box.size, last) << path;
    }
  }
}

// What no save may change.
struct Media
{
  explicit Media(const std::string &b) :
    fingerprint(Mp4Test::mediaFingerprint(b)), data(Mp4Test::mediaData(b))
  {}
  bool operator==(const Media &o) const { return fingerprint == o.fingerprint && data == o.data; }
  std::vector<std::string> fingerprint;
  std::string data;
};

} // namespace

class SaveRoundTrip : public ::testing::TestWithParam<const char *>
{};

// Grow past any padding, shrink back, strip and write again, all through one
// object: the tags read back each time, the media bytes stay, and every
// chunk, fragment and index offset still points at the same bytes.
TEST_P(SaveRoundTrip, keepsEveryMediaOffsetThroughGrowShrinkAndStrip)
{
  TestUtil::ScopedCopy copy(GetParam());
  const Media before(copy.contents());
  ASSERT_FALSE(before.fingerprint.empty());
  // A probe that reads "<outside>" both before and after would compare as unchanged and prove
  // nothing, so the fixture must start without one.
  for(const std::string &probe : before.fingerprint)
    ASSERT_NE("<outside>", probe);

  const String longComment(std::string(3000, 'c'));
  {
    // This object stays open through all the edits below. Each save must therefore bring its own
    // idea of atom positions up to date, or the next one would write at offsets that the last
    // change has moved.
    MP4::File file(copy.c_str());
    ASSERT_TRUE(file.isValid());
    file.tag()->setTitle("Grown Title");
    file.tag()->setComment(longComment);
    file.tag()->setItem("----:com.apple.iTunes:replaygain_track_gain", StringList("-1.00 dB"));
    ASSERT_TRUE(file.save());
    EXPECT_TRUE(file.hasMP4Tag());
    {
      MP4::File reread(copy.c_str());
      ASSERT_TRUE(reread.isValid());
      EXPECT_EQ(String("Grown Title"), reread.tag()->title());
      EXPECT_EQ(longComment, reread.tag()->comment());
      const std::string saved = copy.contents();
      EXPECT_TRUE(before == Media(saved));
      expectSizesAddUp(saved);
    }

    file.tag()->setComment("short");
    ASSERT_TRUE(file.save());
    {
      MP4::File reread(copy.c_str());
      EXPECT_EQ(String("short"), reread.tag()->comment());
      EXPECT_EQ(String("Grown Title"), reread.tag()->title());
      EXPECT_TRUE(before == Media(copy.contents()));
      expectSizesAddUp(copy.contents());
    }

    // No save() follows: the reread below already finds the tag gone. The open object must drop
    // its items as well, or the next save would bring the old title and comment back.
    ASSERT_TRUE(file.strip());
    EXPECT_FALSE(file.hasMP4Tag());
    EXPECT_TRUE(file.tag()->isEmpty());
    {
      MP4::File reread(copy.c_str());
      EXPECT_TRUE(reread.isValid());
      EXPECT_FALSE(reread.hasMP4Tag());
      EXPECT_TRUE(Mp4Test::find(copy.contents(), "moov/udta/meta").empty());
      EXPECT_TRUE(before == Media(copy.contents()));
      expectSizesAddUp(copy.contents());
    }

    // The strip removed "meta" with its list, so this save has to build them anew and can't just
    // replace an old list.
    file.tag()->setArtist("Back Again");
    ASSERT_TRUE(file.save());
  }
  MP4::File reread(copy.c_str());
  EXPECT_EQ(String("Back Again"), reread.tag()->artist());
  EXPECT_TRUE(before == Media(copy.contents()));
  expectSizesAddUp(copy.contents());
}

INSTANTIATE_TEST_SUITE_P(AllFixtures, SaveRoundTrip, ::testing::ValuesIn(fixtures),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                           // Skips the 4 characters of "mp4/", which every entry of fixtures
                           // starts with; "mp4/aac-mutagen.m4a" ends up as aac_mutagen_m4a.
                           // GoogleTest wants test names that are unique and made of letters,
                           // digits and underscores.
                           std::string name = info.param + 4;
                           for(char &c : name) {
                             // isalnum is undefined for negative values other than EOF, which a
                             // plain char can hold.
                             if(!isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           }
                           return name;
                         });

TEST(MP4File, everyItemKindSurvivesASave)
{
  TestUtil::ScopedCopy copy("mp4/aac-mutagen.m4a");
  // Opened on the fixture itself and not on the copy, so it keeps the values from before the save.
  MP4::File original(TestUtil::dataPath("mp4/aac-mutagen.m4a").c_str());
  {
    MP4::File file(copy.c_str());
    file.tag()->setItem("rate", StringList("80"));
    // Colons also separate the parts of a "----" key, so a name that contains some must still come
    // back whole.
    file.tag()->setItem("----:org.example:name:with:colons", StringList("kept"));
    ASSERT_TRUE(file.save());
  }
  MP4::File file(copy.c_str());
  const MP4::Tag::ItemMap &items = file.tag()->itemMap();
  EXPECT_EQ(original.tag()->itemMap().size() + 2, items.size());
  EXPECT_EQ(StringList("80"), file.tag()->item("rate").toStringList());
  EXPECT_EQ(StringList("kept"),
            file.tag()->item("----:org.example:name:with:colons").toStringList());
  // Taking the two added items out again, in memory only, lets the properties be compared as a
  // whole.
  file.tag()->removeItem("rate");
  file.tag()->removeItem("----:org.example:name:with:colons");
  EXPECT_EQ(original.properties(), file.properties());
  for(const auto &entry : original.tag()->itemMap()) {
    SCOPED_TRACE(entry.first.to8Bit(true));
    const MP4::Item got = file.tag()->item(entry.first);
    ASSERT_TRUE(got.isValid());
    // The kind of the item isn't asked. All these getters are compared, and one that doesn't suit
    // the kind must merely give the same answer on both sides.
    EXPECT_EQ(entry.second.toStringList(), got.toStringList());
    EXPECT_EQ(entry.second.toLongLong(), got.toLongLong());
    EXPECT_EQ(entry.second.toIntPair().first, got.toIntPair().first);
    EXPECT_EQ(entry.second.toIntPair().second, got.toIntPair().second);
    EXPECT_EQ(entry.second.toByteVectorList(), got.toByteVectorList());
    EXPECT_EQ(entry.second.toCoverArtList(), got.toCoverArtList());
  }

  // Disc pairs take 6 bytes, track pairs 8.
  const std::string b = copy.contents();
  // The 16 bytes in front of the value are the atom's header (8), its data type (4) and its locale
  // (4), so the sizes are 22 and 24.
  EXPECT_EQ(6u + 16, Mp4Test::find(b, "moov/udta/meta/ilst/disk/data").front().size);
  EXPECT_EQ(8u + 16, Mp4Test::find(b, "moov/udta/meta/ilst/trkn/data").front().size);
}

TEST(MP4File, editThatFitsThePaddingWritesOnlyTheList)
{
  TestUtil::ScopedCopy copy("mp4/aac-mutagen.m4a");
  const std::string before = copy.contents();
  const Box ilst = Mp4Test::find(before, "moov/udta/meta/ilst").front();
  const Box free = Mp4Test::find(before, "moov/udta/meta/free").front();
  // The list and the "free" atom right behind it form one region. A save may rewrite it in place
  // as long as the new list fits, which is why the test needs them adjacent.
  ASSERT_EQ(ilst.offset + ilst.size, free.offset);
  {
    MP4::File file(copy.c_str());
    file.tag()->setTitle("Mutagen Title, a little longer");
    ASSERT_TRUE(file.save());
  }
  const std::string after = copy.contents();
  ASSERT_EQ(before.size(), after.size());
  // The bytes in front include the size fields of moov, udta and meta, so no parent was resized.
  // Nothing behind the region may move either, which keeps the media offsets right without
  // patching.
  EXPECT_EQ(before.substr(0, ilst.offset), after.substr(0, ilst.offset));
  const size_t regionEnd = free.offset + free.size;
  EXPECT_EQ(before.substr(regionEnd), after.substr(regionEnd));
  // The rest of the old region is a "free" atom again.
  const std::vector<Box> children = Mp4Test::find(after, "moov/udta/meta/free");
  ASSERT_EQ(1u, children.size());
  EXPECT_EQ(regionEnd, children.front().offset + children.front().size);
}

TEST(MP4File, growthPadsTheListToAMultipleOf1024)
{
  TestUtil::ScopedCopy copy("mp4/aac.m4a");
  const std::string before = copy.contents();
  const size_t moovSize = Mp4Test::find(before, "moov").front().size;
  {
    MP4::File file(copy.c_str());
    file.tag()->setTitle("A title");
    ASSERT_TRUE(file.save());
  }
  const std::string after = copy.contents();
  const Box ilst = Mp4Test::find(after, "moov/udta/meta/ilst").front();
  const Box free = Mp4Test::find(after, "moov/udta/meta/free").front();
  EXPECT_EQ(ilst.offset + ilst.size, free.offset);
  // The header of the "free" atom isn't counted as padding. A list of 300 bytes, for example,
  // would get a "free" of 732: 300 + 732 - 8 = 1024.
  EXPECT_EQ(0u, (ilst.size + free.size - 8) % 1024);
  // All growth lies inside moov, so its size must rise by exactly as much as the file's.
  EXPECT_EQ(moovSize + after.size() - before.size(), Mp4Test::find(after, "moov").front().size);

  // Shrinking by fewer bytes than a "free" header pads to 1024 again; the
  // region is then the ilst and its "free" together.
  {
    MP4::File file(copy.c_str());
    file.tag()->setTitle("A titl");
    ASSERT_TRUE(file.save());
  }
  // With the numbers above, the region is 1032 bytes; a list of 299 leaves 733 for the "free" atom
  // and the file keeps its length.
  EXPECT_EQ(after.size(), copy.contents().size());
}

TEST(MP4File, fileWithoutUdtaGetsOneInFrontOfTheTracks)
{
  TestUtil::ScopedCopy copy("mp4/no-udta.3g2");
  {
    MP4::File file(copy.c_str());
    EXPECT_FALSE(file.hasMP4Tag());
    file.tag()->setTitle("New");
    ASSERT_TRUE(file.save());
    EXPECT_TRUE(file.hasMP4Tag());
  }
  const std::string b = copy.contents();
  const Box moov = Mp4Test::find(b, "moov").front();
  const std::vector<Box> children = Mp4Test::boxes(b, moov.offset + 8, moov.offset + moov.size);
  ASSERT_FALSE(children.empty());
  // boxes() returns the children in file order, so the first one is what directly follows the moov
  // header.
  EXPECT_EQ("udta", children.front().type);
  const std::vector<Box> hdlr = Mp4Test::find(b, "moov/udta/meta/hdlr");
  ASSERT_EQ(1u, hdlr.size());
  // Behind the 8-byte header come 4 bytes of version and flags and 4 zero bytes; the handler type
  // "mdir" and "appl" start at 16.
  EXPECT_EQ("mdirappl", b.substr(hdlr.front().offset + 16, 8));
  MP4::File file(copy.c_str());
  EXPECT_EQ(String("New"), file.tag()->title());
}

TEST(MP4File, sixtyFourBitMoovSizeFollowsTheChange)
{
  TestUtil::ScopedCopy copy("mp4/large-sizes.m4a");
  {
    MP4::File file(copy.c_str());
    file.tag()->setComment(String(std::string(5000, 'x')));
    ASSERT_TRUE(file.save());
  }
  const std::string b = copy.contents();
  const Box moov = Mp4Test::find(b, "moov").front();
  // The size must be updated in its 64-bit field, without falling back to the short header. As
  // moov is the last atom here, its end has to meet the end of the file.
  EXPECT_EQ(16u, moov.header);
  EXPECT_EQ(b.size(), moov.offset + moov.size);
}

TEST(MP4File, refusedWritesReportFailureAndReadOnlyChangesNothing)
{
  const std::string original = TestUtil::readFile(TestUtil::dataPath("mp4/aac-mutagen.m4a"));
  {
    TestUtil::FailingStream stream(bytes(original), "a.m4a");
    stream.setReadOnly(true);
    MP4::File file(&stream);
    ASSERT_TRUE(file.isValid());
    file.tag()->setTitle("x");
    EXPECT_FALSE(file.save());
    EXPECT_FALSE(file.strip());
    EXPECT_EQ(original, Mp4Test::str(stream.data()));
  }
  // Only the result is checked here, not the bytes as for the read-only stream: a save that is
  // stopped partway may already have changed some of them.
  for(unsigned long budget : { 0UL, 100UL }) {
    SCOPED_TRACE(budget);
    TestUtil::FailingStream stream(bytes(original), "a.m4a");
    stream.failWritesAfter(budget);
    MP4::File file(&stream);
    file.tag()->setComment(String(std::string(4000, 'x')));
    EXPECT_FALSE(file.save());
  }
}

TEST(MP4File, itemsThatHaveNoPlaceInTheFileAreLeftOut)
{
  TestUtil::ScopedCopy copy("mp4/aac.m4a");
  {
    MP4::File file(copy.c_str());
    // Three items can't be stored: a name that isn't 4 characters long, a "----" key without a
    // second colon, and a known name with no value. They don't make save() fail; they are simply
    // missing when the file is read again.
    file.tag()->setItem("toolong", StringList("x"));
    file.tag()->setItem("----:nocolon", StringList("x"));
    file.tag()->setItem(key("\251nam"), MP4::Item(StringList()));
    file.tag()->setItem("----:com.apple.iTunes:bytes",
                        ByteVectorList({ ByteVector("\x01\x02", 2) }));
    ASSERT_TRUE(file.save());
  }
  MP4::File file(copy.c_str());
  ASSERT_EQ(1u, file.tag()->itemMap().size());
  // An unset data type with no strings is written as binary.
  EXPECT_EQ(MP4::DataImplicit, file.tag()->item("----:com.apple.iTunes:bytes").atomDataType());
}

TEST(MP4File, picturesKeepOnlyDataAndImageFormat)
{
  TestUtil::ScopedCopy copy("mp4/aac-mutagen.m4a");
  MP4::File file(copy.c_str());
  EXPECT_EQ(Picture::DataField | Picture::MimeTypeField, file.pictureFields());
  const PictureList found = file.pictures();
  ASSERT_EQ(2u, found.size());
  EXPECT_EQ(String("image/jpeg"), found[0].mimeType());
  EXPECT_EQ(Picture::FrontCover, found[0].type());
  EXPECT_EQ(String("image/png"), found[1].mimeType());

  const ByteVector png = found[1].data();
  PictureList wanted;
  wanted.append(Picture(png, "image/png", Picture::FrontCover));
  wanted.append(Picture(png, "image/png", Picture::BackCover, "the back"));
  // Twelve bytes that look like the start of a WebP file, a format for which the cover list has no
  // value of its own.
  wanted.append(Picture(ByteVector("RIFF....WEBP", 12), "image/webp"));
  wanted.append(Picture());
  // The result has an entry for each picture that lost something, naming just the lost fields. The
  // first picture is stored in full and has none, so entry 0 speaks of the back cover, 1 of the
  // WebP picture and 2 of the empty one.
  const PictureList unstored = file.setPictures(wanted);
  ASSERT_EQ(3u, unstored.size());
  EXPECT_EQ(Picture::TypeField | Picture::DescriptionField, unstored[0].fieldsSet());
  EXPECT_EQ(Picture::MimeTypeField, unstored[1].fieldsSet());
  EXPECT_TRUE(unstored[2].isEmpty());
  ASSERT_TRUE(file.save());

  MP4::File reread(copy.c_str());
  const MP4::CoverArtList covers = reread.tag()->item("covr").toCoverArtList();
  // The WebP data is kept with an unspecified format; only the empty picture is dropped.
  ASSERT_EQ(3u, covers.size());
  EXPECT_EQ(MP4::CoverArt::PNG, covers[0].format());
  EXPECT_EQ(MP4::CoverArt::Unspecified, covers[2].format());

  reread.setPictures(PictureList());
  // An empty list removes the item instead of leaving a "covr" without covers.
  EXPECT_FALSE(reread.tag()->contains("covr"));
}

// A "tfhd" too short for the base data offset its flags announce: the save
// leaves it alone and writes nothing into the media behind it.
TEST(MP4File, shortFragmentHeaderIsNotPatched)
{
  std::string b = TestUtil::readFile(TestUtil::dataPath("mp4/frag.m4a"));
  const Box trun = Mp4Test::find(b, "moof/traf/trun").front();
  // 20 bytes are 8 of header, 4 of version and flags, 4 of sample count and 4 of data offset. Read
  // as a "tfhd", the atom would need 24: header, flags, 4 of track ID and an 8-byte base data
  // offset. Patching that offset would write 4 bytes past its end.
  ASSERT_EQ(20u, trun.size);
  b.replace(trun.offset + 4, 4, "tfhd");
  ByteVectorStream stream(bytes(b));
  MP4::File file(&stream);
  ASSERT_TRUE(file.isValid());
  file.tag()->setComment(String(std::string(3000, 'c')));
  ASSERT_TRUE(file.save());
  const std::string saved = Mp4Test::str(*stream.data());
  EXPECT_EQ(Mp4Test::mediaData(b), Mp4Test::mediaData(saved));
}

// An item of the old list named like a chunk offset table is replaced with
// the list; nothing is patched into the new one.
TEST(MP4File, tableNamedItemInsideTheListIsNotPatched)
{
  using Mp4Test::atom;
  using Mp4Test::be32;
  const std::string hdlr = atom("hdlr", std::string(8, '\0') + "mdirappl" + std::string(9, '\0'));
  // The second item has the layout of a real chunk offset table: version and flags, a count of 1
  // and one offset. A search for "stco" that went into the list would take it for one.
  const std::string items = atom("\251nam", atom("data", be32(1) + be32(0) + "Old")) +
                            atom("stco", be32(0) + be32(1) + be32(0x10000000));
  const std::string moov =
      atom("moov", atom("udta", atom("meta", std::string(4, '\0') + hdlr + atom("ilst", items))));
  const std::string b = atom("ftyp", "M4A " + be32(0) + "M4A isom") + moov + atom("mdat", "media");
  ByteVectorStream stream(bytes(b));
  {
    MP4::File file(&stream);
    ASSERT_TRUE(file.isValid());
    // No "free" atom follows the list, so the longer title forces the file to grow and mdat to
    // move, which is when offsets get patched.
    file.tag()->setTitle("A new title that is longer than the old");
    ASSERT_TRUE(file.save());
  }
  MP4::File file(&stream);
  EXPECT_EQ(String("A new title that is longer than the old"), file.tag()->title());
  // Just the title is left; the "stco" entry didn't survive as an item.
  EXPECT_EQ(1u, file.tag()->itemMap().size());
  EXPECT_EQ("media", Mp4Test::mediaData(Mp4Test::str(*stream.data())));
}
