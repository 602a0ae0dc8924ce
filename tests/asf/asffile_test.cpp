/*
 * Saves ASF files through ASF::File and inspects the resulting bytes as well as the reread tag.
 * The tests work on copies of fixtures or on in-memory streams; shared helpers take the saved
 * header apart, and expectHeaderAddsUp checks that its sizes and counts agree. Several tests also
 * compare the part behind the header, which holds the audio packets, byte for byte around a save.
 * The later tests cover values that do not fit, streams that refuse writes and damaged sizes,
 * where save() has to fail.
 */
#include <gtest/gtest.h>

#include <string>

#include "orvalo/asf/asffile.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/picture.h"
#include "support/failingstream.h"
#include "support/testutil.h"
#include "tests/asf/asftestutil.h"

using namespace Orvalo;
using namespace AsfTest;

namespace {

const char *const fixtures[] = {
  "asf/wmav1-mono.wma",
  "asf/wmav1-stereo-bigpicture.wma",
  "asf/wmav2-mono-mutagen.wma",
  "asf/wmav2-stereo.wma",
};

// The header states its own size and object count truly, and its objects
// (and those of the header extension) fill it exactly.  The file size in the
// file properties is kept true where it was (mutagen leaves it as it was).
void expectHeaderAddsUp(const std::string &b, bool fileSizeTrue = true)
{
  // An ASSERT in a helper ends the helper alone, so the calling test goes on after a failure here.
  // The object count stands at offset 24, behind the 16-byte GUID and the 8-byte size.
  ASSERT_EQ(headerGuid, b.substr(0, 16));
  const size_t size = headerSize(b);
  ASSERT_LE(size, b.size());
  const std::vector<Object> top = headerObjects(b);
  EXPECT_EQ(top.size(), le(b, 24, 4));
  ASSERT_FALSE(top.empty());
  EXPECT_EQ(size, top.back().offset + top.back().size);
  for(const Object &o : top) {
    if(o.guid != headerExtensionGuid)
      continue;
    // The header extension has 46 bytes of its own before the nested objects: the 24-byte object
    // header, 18 bytes of fixed fields, and at offset 42 the 4-byte size of what follows.
    const size_t nested = static_cast<size_t>(le(b, o.offset + 42, 4));
    EXPECT_EQ(o.size, 46 + nested);
    const std::vector<Object> inner = objects(b, o.offset + 46, o.offset + o.size);
    // Starting at the first nested byte lets an empty extension pass too: its end is then offset +
    // 46.
    size_t end = o.offset + 46;
    for(const Object &n : inner)
      end = n.offset + n.size;
    EXPECT_EQ(o.offset + o.size, end);
  }
  // The file properties state the file's size.
  for(const Object &o : top) {
    // The file size is an 8-byte field at offset 40, after the 24-byte object header and a 16-byte
    // GUID.
    if(o.guid == filePropertiesGuid && fileSizeTrue) {
      EXPECT_EQ(b.size(), le(b, o.offset + 40, 8));
    }
  }
}

std::string name(const ::testing::TestParamInfo<const char *> &info)
{
  // Skips the four characters of "asf/" and replaces what is not alphanumeric, since test names
  // may not hold dots or dashes: asf/wmav2-stereo.wma becomes wmav2_stereo_wma. A fixture from a
  // directory with a longer or shorter name would need another offset.
  std::string n = info.param + 4;
  for(char &c : n) {
    if(!isalnum(static_cast<unsigned char>(c)))
      c = '_';
  }
  return n;
}

} // namespace

class ASFSaveRoundTrip : public ::testing::TestWithParam<const char *>
{};

// Grow the header, shrink it back, save twice through one object, remove
// everything: the tag reads back each time, and the data object and all
// behind it stay byte for byte.
TEST_P(ASFSaveRoundTrip, keepsTheDataPacketsThroughGrowShrinkAndClear)
{
  TestUtil::ScopedCopy copy(GetParam());
  const std::string original = copy.contents();
  const std::string data = behindHeader(original);
  // Offset 70 is the file size field when the file properties come first: 30 bytes of ASF header
  // plus 40. A fixture whose stated size is already wrong is not held to a true one after saving.
  const bool sizeTrue = le(original, 70, 8) == original.size();
  const String longComment(std::string(3000, 'c'));
  {
    ASF::File file(copy.c_str());
    ASSERT_TRUE(file.isValid());
    const unsigned int attributes = file.tag()->attributeListMap().size();
    file.tag()->setTitle("Grown Title");
    file.tag()->setComment(longComment);
    file.tag()->setAttribute("Test/DWord", ASF::Attribute(42u));
    file.tag()->setAttribute("Test/QWord", ASF::Attribute(1ULL << 40));
    file.tag()->setAttribute("Test/Word", ASF::Attribute(static_cast<unsigned short>(9)));
    file.tag()->setAttribute("Test/Bool", ASF::Attribute(false));
    file.tag()->setAttribute("Test/Bytes", ASF::Attribute(ByteVector("\x00\xFF", 2)));
    file.tag()->setAttribute("Test/GUID", ASF::Attribute::fromGuid(ByteVector(16, 'g')));
    ASSERT_TRUE(file.save());
    {
      const std::string saved = copy.contents();
      EXPECT_EQ(data, behindHeader(saved));
      expectHeaderAddsUp(saved, sizeTrue);
      ASF::File reread(copy.c_str());
      ASSERT_TRUE(reread.isValid());
      EXPECT_EQ(String("Grown Title"), reread.tag()->title());
      EXPECT_EQ(longComment, reread.tag()->comment());
      EXPECT_EQ(attributes + 6, reread.tag()->attributeListMap().size());
      const auto first = [&](const char *n) { return reread.tag()->attribute(n).front(); };
      EXPECT_EQ(42u, first("Test/DWord").toUInt());
      EXPECT_EQ(1ULL << 40, first("Test/QWord").toULongLong());
      EXPECT_EQ(9, first("Test/Word").toUShort());
      EXPECT_EQ(ASF::Attribute::BoolType, first("Test/Bool").type());
      EXPECT_FALSE(first("Test/Bool").toBool());
      EXPECT_EQ(ByteVector("\x00\xFF", 2), first("Test/Bytes").toByteVector());
      EXPECT_EQ(ASF::Attribute::GuidType, first("Test/GUID").type());
      EXPECT_EQ(reread.audioProperties()->bitrate(), file.audioProperties()->bitrate());
    }

    file.tag()->setComment("short");
    ASSERT_TRUE(file.save());
    // The second save has nothing new to write, but it starts from the layout the first one made;
    // with outdated positions it would damage the header or the packets.
    ASSERT_TRUE(file.save());
    {
      const std::string saved = copy.contents();
      EXPECT_EQ(data, behindHeader(saved));
      expectHeaderAddsUp(saved, sizeTrue);
      ASF::File reread(copy.c_str());
      EXPECT_EQ(String("short"), reread.tag()->comment());
      EXPECT_EQ(String("Grown Title"), reread.tag()->title());
    }

    file.tag()->attributeListMap().clear();
    for(auto setter : { &ASF::Tag::setTitle, &ASF::Tag::setArtist, &ASF::Tag::setComment,
                        &ASF::Tag::setCopyright, &ASF::Tag::setRating })
      (file.tag()->*setter)(String());
    ASSERT_TRUE(file.save());
  }
  const std::string saved = copy.contents();
  EXPECT_EQ(data, behindHeader(saved));
  expectHeaderAddsUp(saved, sizeTrue);
  ASF::File reread(copy.c_str());
  EXPECT_TRUE(reread.isValid());
  EXPECT_TRUE(reread.tag()->isEmpty());
}

INSTANTIATE_TEST_SUITE_P(AllFixtures, ASFSaveRoundTrip, ::testing::ValuesIn(fixtures), name);

TEST(ASFFile, unchangedTagKeepsEveryAttributeAndPicture)
{
  for(const char *fixture : fixtures) {
    SCOPED_TRACE(fixture);
    TestUtil::ScopedCopy copy(fixture);
    ASF::File before(TestUtil::dataPath(fixture).c_str());
    {
      ASF::File file(copy.c_str());
      ASSERT_TRUE(file.save());
    }
    ASF::File after(copy.c_str());
    const ASF::AttributeListMap &a = before.tag()->attributeListMap();
    const ASF::AttributeListMap &b = after.tag()->attributeListMap();
    ASSERT_EQ(a.size(), b.size());
    for(const auto &entry : a) {
      const ASF::AttributeList &list = b[entry.first];
      ASSERT_EQ(entry.second.size(), list.size()) << entry.first.to8Bit(true);
      // Walked in step with the list from the fixture; the size check above keeps it from running
      // past the end.
      auto it = list.begin();
      for(const ASF::Attribute &x : entry.second) {
        EXPECT_EQ(x.type(), it->type());
        EXPECT_EQ(x.toString(), it->toString());
        EXPECT_EQ(x.toByteVector(), it->toByteVector());
        EXPECT_EQ(x.toULongLong(), it->toULongLong());
        EXPECT_EQ(x.stream(), it->stream());
        EXPECT_EQ(x.language(), it->language());
        ++it;
      }
    }
    EXPECT_EQ(before.pictures().size(), after.pictures().size());
    EXPECT_EQ(before.tag()->title(), after.tag()->title());
    EXPECT_EQ(before.tag()->rating(), after.tag()->rating());
  }
}

TEST(ASFFile, attributesGoToTheObjectTheirStreamLanguageTypeAndSizeAllow)
{
  TestUtil::ScopedCopy copy("asf/wmav2-stereo.wma");
  const std::string original = copy.contents();
  const size_t objectsBefore = headerObjects(original).size();
  {
    ASF::File file(copy.c_str());
    ASF::Tag *tag = file.tag();
    tag->setTitle("Title");
    tag->setAttribute("Plain", ASF::Attribute(String("descriptor")));
    // The target depends on the value: a plain string fits the extended content description, the
    // first value with a stream number goes to the metadata object, and a second value of the same
    // name, a language, a GUID or a large value needs the metadata library.
    ASF::Attribute onStream2(String("on stream 2"));
    onStream2.setStream(2);
    ASF::Attribute onStream3(String("on stream 3"));
    onStream3.setStream(3);
    tag->setAttribute("Streamed", ASF::AttributeList{ onStream2, onStream3 });
    ASF::Attribute inLanguage(5u);
    inLanguage.setLanguage(1);
    tag->setAttribute("Languaged", inLanguage);
    tag->setAttribute("Id", ASF::Attribute::fromGuid(ByteVector(16, 'x')));
    ASF::Picture big;
    big.setMimeType("image/jpeg");
    big.setType(ASF::Picture::FrontCover);
    // 70000 bytes are more than a 16-bit length can state (65535), which rules out the extended
    // content description.
    big.setPicture(ByteVector(70000, 'p'));
    tag->setAttribute("WM/Picture", ASF::Attribute(big));
    ASSERT_TRUE(file.save());
  }
  const std::string saved = copy.contents();
  expectHeaderAddsUp(saved);
  EXPECT_EQ(behindHeader(original), behindHeader(saved));
  // A content description and an extended content description were added
  // at the end; the header extension was there and gained its two objects.
  const std::vector<Object> top = headerObjects(saved);
  ASSERT_EQ(objectsBefore + 2, top.size());
  EXPECT_EQ(contentDescriptionGuid, top[objectsBefore].guid);
  EXPECT_EQ(extendedContentGuid, top[objectsBefore + 1].guid);
  const std::vector<Object> nested = extensionObjects(saved);
  EXPECT_EQ(1, records(saved, top, extendedContentGuid));
  EXPECT_EQ(1, records(saved, nested, metadataGuid));
  // The second streamed value, the language, the GUID and the big picture.
  EXPECT_EQ(4, records(saved, nested, metadataLibraryGuid));

  ASF::File reread(copy.c_str());
  EXPECT_EQ(String("Title"), reread.tag()->title());
  const ASF::AttributeList streamed = reread.tag()->attribute("Streamed");
  ASSERT_EQ(2u, streamed.size());
  EXPECT_EQ(2, streamed.front().stream());
  EXPECT_EQ(3, streamed.back().stream());
  EXPECT_EQ(1, reread.tag()->attribute("Languaged").front().language());
  EXPECT_EQ(ByteVector(70000, 'p'), reread.pictures().front().data());
}

TEST(ASFFile, saveThatFitsThePaddingKeepsTheHeaderSize)
{
  TestUtil::ScopedCopy copy("asf/wmav2-mono-mutagen.wma");
  const std::string original = copy.contents();
  {
    ASF::File file(copy.c_str());
    file.tag()->setTitle("A somewhat longer title than before");
    // Removing an attribute frees room for the longer title, so the change can be absorbed without
    // moving the data behind the header.
    file.tag()->removeItem("Custom/Bytes");
    ASSERT_TRUE(file.save());
  }
  const std::string saved = copy.contents();
  EXPECT_EQ(original.size(), saved.size());
  EXPECT_EQ(headerSize(original), headerSize(saved));
  EXPECT_EQ(behindHeader(original), behindHeader(saved));
  // The file size stated in this fixture is not kept true, so that check is off.
  expectHeaderAddsUp(saved, false);
  EXPECT_EQ(String("A somewhat longer title than before"), ASF::File(copy.c_str()).tag()->title());
}

TEST(ASFFile, picturesThroughTheGenericInterface)
{
  TestUtil::ScopedCopy copy("asf/wmav1-stereo-bigpicture.wma");
  {
    ASF::File file(copy.c_str());
    const PictureList found = file.pictures();
    ASSERT_EQ(2u, found.size());
    // The small one lies in the extended content description, which is read
    // first; the large one in the metadata library.
    EXPECT_EQ(Picture::BackCover, found.front().type());
    EXPECT_EQ(String("Back"), found.front().description());
    EXPECT_EQ(70000u, found.back().data().size());
    EXPECT_EQ(String("image/jpeg"), found.back().mimeType());
    EXPECT_EQ(Picture::FrontCover, found.back().type());

    Picture cover(ByteVector("\x89PNG new"), "image/png", Picture::Artist, "Who");
    cover.setWidth(8);
    const PictureList lost = file.setPictures({ cover, Picture() });
    // ASF pictures have no width, so the first picture is returned with just that field set
    // although the rest of it is written. The empty picture is not stored and comes back empty.
    ASSERT_EQ(2u, lost.size());
    EXPECT_EQ(Picture::WidthField, lost.front().fieldsSet());
    EXPECT_TRUE(lost.back().isEmpty());
    ASSERT_TRUE(file.save());
  }
  ASF::File file(copy.c_str());
  const PictureList found = file.pictures();
  ASSERT_EQ(1u, found.size());
  EXPECT_EQ(ByteVector("\x89PNG new"), found.front().data());
  EXPECT_EQ(Picture::Artist, found.front().type());
  EXPECT_EQ(String("Who"), found.front().description());
  expectHeaderAddsUp(copy.contents(), false);
}

TEST(ASFFile, stringsAndNamesTooLongForTheirLengthFieldsAreRefused)
{
  const std::string original = TestUtil::readFile(TestUtil::dataPath("asf/wmav1-mono.wma"));
  // Text is stored as UTF-16 with a terminator and its byte length in 16 bits: 32766 characters
  // take (32766 + 1) * 2 = 65534 bytes, and one more would need 65536.
  const std::string fits(32766, 'x');
  for(int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    ByteVectorStream stream(bytes(original));
    ASF::File file(&stream);
    if(which == 0)
      file.tag()->setTitle(String(fits + "x"));
    else if(which == 1)
      file.tag()->setRating(String(fits + "x"));
    else
      file.tag()->setAttribute(String(fits + "x"), ASF::Attribute(String("v")));
    // The refusal must leave no partial write behind, so the stream still equals the original.
    EXPECT_FALSE(file.save());
    EXPECT_EQ(original, str(*stream.data()));

    // The three possible offenders are replaced or cleared, so the same File can save after a
    // refusal.
    file.tag()->setTitle(String(fits));
    file.tag()->setRating(String());
    file.tag()->attributeListMap().clear();
    EXPECT_TRUE(file.save());
  }
}

TEST(ASFFile, refusedWritesReportFailureAndReadOnlyChangesNothing)
{
  const std::string original = TestUtil::readFile(TestUtil::dataPath("asf/wmav2-mono-mutagen.wma"));
  {
    TestUtil::FailingStream stream(bytes(original), "a.wma");
    stream.setReadOnly(true);
    ASF::File file(&stream);
    ASSERT_TRUE(file.isValid());
    file.tag()->setTitle("x");
    EXPECT_FALSE(file.save());
    EXPECT_EQ(original, str(stream.data()));
  }
  // One stream fails at once, the other may take some data first. The contents are not checked,
  // since a failed save may have changed them; what counts is that save() reports the failure.
  for(unsigned long budget : { 0UL, 100UL }) {
    SCOPED_TRACE(budget);
    TestUtil::FailingStream stream(bytes(original), "a.wma");
    stream.failWritesAfter(budget);
    ASF::File file(&stream);
    file.tag()->setComment(String(std::string(4000, 'x')));
    EXPECT_FALSE(file.save());
  }
}

TEST(ASFFile, damagedObjectSizesNeverLoopAndAreNotWrittenBack)
{
  const std::string original = TestUtil::readFile(TestUtil::dataPath("asf/wmav2-mono-mutagen.wma"));
  const std::vector<Object> top = headerObjects(original);
  const std::vector<Object> nested = extensionObjects(original);
  ASSERT_GE(top.size(), 5u);
  ASSERT_EQ(2u, nested.size());
  // 0, 1 and 23 are below the 24 bytes of an object header, and 0 would keep a reader on the spot.
  // The header size and the larger ones reach past the header's end, and the last wraps when added
  // to an offset.
  const unsigned long long sizes[] = {
    0, 1, 23, headerSize(original), original.size() + 1, 0xFFFFFFFFULL, 0xFFFFFFFFFFFFFFFFULL
  };
  std::vector<size_t> fields;
  // Begins at 1, which leaves the first object intact; offset 16 is the size field behind the
  // GUID.
  for(size_t i = 1; i < top.size(); ++i)
    fields.push_back(top[i].offset + 16);
  for(const Object &o : nested)
    fields.push_back(o.offset + 16);
  for(size_t field : fields) {
    for(unsigned long long size : sizes) {
      SCOPED_TRACE(std::to_string(field) + " " + std::to_string(size));
      std::string damaged = original;
      damaged.replace(field, 8, le64(size));
      ByteVectorStream stream(bytes(damaged));
      ASF::File file(&stream);
      file.tag()->setTitle("x");
      // Saving would rebuild the header from sizes that are wrong, so it is refused and the
      // damaged bytes stay as they are.
      EXPECT_FALSE(file.save());
      EXPECT_EQ(damaged, str(*stream.data()));
    }
  }
  // A header larger than the file, an object count far beyond the bytes, and
  // record counts beyond the bytes.
  std::string damaged = original;
  damaged.replace(16, 8, le64(original.size() + 1));
  ByteVectorStream tooLarge(bytes(damaged));
  EXPECT_FALSE(ASF::File(&tooLarge).isValid());

  damaged = original;
  // Reading ends with the objects that are really there, so the excessive count alone does not
  // make the file invalid.
  damaged.replace(24, 4, le32(0xFFFFFFFF));
  ByteVectorStream manyObjects(bytes(damaged));
  ASF::File file(&manyObjects);
  EXPECT_TRUE(file.isValid());
  EXPECT_EQ(String("Mutagen Title"), file.tag()->title());

  damaged = original;
  for(const Object &o : top) {
    // The record count is 2 bytes at offset 24, right behind the object header.
    if(o.guid == extendedContentGuid)
      damaged.replace(o.offset + 24, 2, le16(0xFFFF));
  }
  ByteVectorStream manyRecords(bytes(damaged));
  ASF::File records(&manyRecords);
  EXPECT_TRUE(records.isValid());
  // The excessive count adds no entries and loses none: as many attribute names come out as from
  // the undamaged file.
  EXPECT_EQ(ASF::File(TestUtil::dataPath("asf/wmav2-mono-mutagen.wma").c_str())
                .tag()
                ->attributeListMap()
                .size(),
            records.tag()->attributeListMap().size());
}

TEST(ASFFile, isSupportedChecksTheHeaderGuid)
{
  const std::string original = TestUtil::readFile(TestUtil::dataPath("asf/wmav1-mono.wma"));
  ByteVectorStream good(bytes(original));
  EXPECT_TRUE(ASF::File::isSupported(&good));
  std::string other = original;
  other[3] = 'x';
  ByteVectorStream bad(bytes(other));
  EXPECT_FALSE(ASF::File::isSupported(&bad));
  EXPECT_FALSE(ASF::File(&bad).isValid());
  // 10 bytes do not hold a whole 16-byte GUID, so there is nothing complete to match.
  ByteVectorStream shortStream(bytes(original.substr(0, 10)));
  EXPECT_FALSE(ASF::File::isSupported(&shortStream));
}
