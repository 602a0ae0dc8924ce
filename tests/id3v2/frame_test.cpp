/*
 * Exercises ID3v2 frames from raw bytes to property keys: headers of versions 2.2 to 2.4,
 * extraction of the body past its flag bytes and compression, text fields and encodings, and the
 * choice of a frame for a key. BodyFrame keeps the extracted bytes so that tests can compare them,
 * while PaddedFrame and the pool helpers check that frames are freed under their own size. Raw
 * input comes from frame(), which takes an identifier, a body, a version and the two flag bytes; a
 * second frame behind it shows that reading stops in time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <zlib.h>

#include "frametestutil.h"
#include "orvalo/core/poolallocator.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/id3v2/frames/commentsframe.h"
#include "orvalo/id3v2/frames/textidentificationframe.h"
#include "orvalo/id3v2/frames/unknownframe.h"
#include "orvalo/id3v2/frames/urllinkframe.h"
#include "orvalo/id3v2/id3v2frame.h"
#include "orvalo/id3v2/id3v2tag.h"

using namespace Orvalo;
using namespace FrameTestUtil;

namespace {

// Keeps its body as read, so that tests see what body extraction produced.
class BodyFrame : public ID3v2::Frame
{
public:
  // setData() is called here because parseFields() is virtual: while the base constructor runs, a
  // call would not reach the override in this class.
  explicit BodyFrame(const ByteVector &data) : Frame(data) { setData(data); }
  BodyFrame(const ByteVector &data, unsigned int version) : Frame(new Header(data, version))
  {
    // The version is passed along because size format and flag positions depend on it. fieldData()
    // strips the header, the extra flag bytes and the compression; parseFields() stores what
    // remains.
    parseFields(fieldData(data));
  }

  String toString() const override { return String(); }
  ByteVector body;

  using Frame::readStringField;

protected:
  void parseFields(const ByteVector &data) override { body = data; }
  ByteVector renderFields() const override { return body; }
};

// Text that compresses about as well as real lyrics do.
std::string someLyrics(std::string::size_type size)
{
  const char *words[] = { "la ", "love ", "night ", "and ", "the ", "sky\n", "oh ", "my " };
  std::string lyrics;
  // A fixed seed makes the text the same on every run. The word is picked by upper bits of the
  // generator, because its low bits repeat after a few steps.
  unsigned int seed = 1;
  // Whole words are added, so the result can be up to five characters longer than asked; use its
  // real size.
  while(lyrics.size() < size) {
    seed = seed * 1103515245U + 12345U;
    lyrics += words[(seed >> 16) % 8];
  }
  return lyrics;
}

ByteVector zlibCompress(const ByteVector &data)
{
  // compressBound() gives the largest possible result; compress() then lowers size to the bytes it
  // wrote, and the unused tail is cut off.
  uLongf size = compressBound(data.size());
  ByteVector out(static_cast<unsigned int>(size), 0);
  compress(reinterpret_cast<Bytef *>(out.data()), &size,
           reinterpret_cast<const Bytef *>(data.data()), data.size());
  return out.mid(0, static_cast<unsigned int>(size));
}

// A caller's frame class of its own size, which counts its destructions.
template <unsigned int Padding>
class PaddedFrame : public ID3v2::Frame
{
public:
  explicit PaddedFrame(int *destroyed) :
    Frame(new Header(FrameTestUtil::frame("TXXX", text("x")))), destroyed(destroyed)
  {
    pad[0] = 'p';
  }
  ~PaddedFrame() override { ++*destroyed; }

  String toString() const override { return String(); }

protected:
  void parseFields(const ByteVector &) override {}
  ByteVector renderFields() const override { return ByteVector(); }

private:
  // Points to a counter of the caller, which must outlive the frame.
  int *destroyed;
  // Makes sizeof differ between instantiations, and with it the size of the block that is
  // requested.
  char pad[Padding];
};

// Whether a released block of \a size is handed out again at once, as the
// pool does; sanitizer builds keep freed blocks back.
bool blocksAreReused(std::size_t size)
{
  void *block = allocatePooled(size);
  releasePooled(block, size);
  void *again = allocatePooled(size);
  releasePooled(again, size);
  // Addresses are compared, not contents, as both blocks have been released by now.
  return again == block;
}

// A tag deletes a caller's frame; deleted through Frame, its block goes
// back to the pool under the size of its own class.
template <class T>
void checkCallerFrameIsDeletedByItsOwnSize()
{
  int destroyed = 0;
  {
    ID3v2::Tag tag;
    tag.addFrame(new T(&destroyed));
  }
  // The tag has gone out of scope by now, and its destructor has deleted the frame.
  EXPECT_EQ(destroyed, 1) << sizeof(T);

  // The frame's own records go back first, so its block is the last one
  // of its size.
  ID3v2::Frame *frame = new T(&destroyed);
  // Taken while the frame still exists. It can stand for the start of the block because Frame is
  // the sole base of T.
  void *block = frame;
  delete frame;
  EXPECT_EQ(destroyed, 2) << sizeof(T);
  // Sizes over 256 bypass the pool, so no block can be expected back. The probe does not disturb
  // the check: it returns the block it took, which leaves the same one on top.
  if(sizeof(T) > 256 || !blocksAreReused(sizeof(T)))
    return;
  void *again = allocatePooled(sizeof(T));
  // A block filed under a different pool size would not come back for this request.
  EXPECT_EQ(again, block) << sizeof(T);
  releasePooled(again, sizeof(T));
}

} // namespace

TEST(Frame, tagDeletesCallerFramesOfEverySizeByTheirOwnSize)
{
  // The virtual destructor gives the sized operator delete the size of the
  // frame's own class, not that of Frame; frames over 256 bytes bypass the
  // pool.
  checkCallerFrameIsDeletedByItsOwnSize<PaddedFrame<8>>();
  checkCallerFrameIsDeletedByItsOwnSize<PaddedFrame<112>>();
  checkCallerFrameIsDeletedByItsOwnSize<PaddedFrame<200>>();
  checkCallerFrameIsDeletedByItsOwnSize<PaddedFrame<400>>();

  // A library frame deleted through the base, and a header of its own.
  auto *title = new ID3v2::TextIdentificationFrame(ByteVector("TIT2"), String::UTF8);
  title->setText("Title");
  std::unique_ptr<ID3v2::Frame> owner(title);
  owner.reset();
  delete new ID3v2::Frame::Header(FrameTestUtil::frame("TIT2", text("x")));

  // Storage of the caller's own still takes a frame.
  alignas(PaddedFrame<8>) unsigned char storage[sizeof(PaddedFrame<8>)];
  int destroyed = 0;
  // Compiles only while a placement operator new can be found from the frame class, which a
  // class-level operator new would hide unless it brings its own. The explicit destructor call
  // below ends the frame without trying to free the array on the stack.
  auto *placed = new(storage) PaddedFrame<8>(&destroyed);
  placed->~PaddedFrame<8>();
  EXPECT_EQ(destroyed, 1);
}

TEST(FrameHeader, readsTheLayoutOfEachVersion)
{
  // Version 2.2 has three identifier bytes, three size bytes and no flags: 00 01 02 is 1 * 256 + 2
  // = 258.
  ID3v2::Frame::Header v2(bytes({ 'T', 'T', '2', 0x00, 0x01, 0x02 }), 2U);
  EXPECT_EQ(ByteVector("TT2"), v2.frameID());
  EXPECT_EQ(258U, v2.frameSize());
  EXPECT_EQ(6U, ID3v2::Frame::Header::size(v2.version()));

  // The boolean chooses between 2.3 and 2.4. Here 0xC0 sets the two alter-preservation flags and
  // 0xE0 compression, encryption and grouping; render() writes both bytes as zero.
  ID3v2::Frame::Header v3(bytes({ 'T', 'I', 'T', '2', 0x00, 0x00, 0x01, 0x00, 0xC0, 0xE0 }), false);
  EXPECT_EQ(3U, v3.version());
  EXPECT_EQ(256U, v3.frameSize());
  EXPECT_TRUE(v3.tagAlterPreservation());
  EXPECT_TRUE(v3.fileAlterPreservation());
  EXPECT_FALSE(v3.readOnly());
  EXPECT_TRUE(v3.compression());
  EXPECT_TRUE(v3.encryption());
  EXPECT_TRUE(v3.groupingIdentity());
  EXPECT_EQ(bytes({ 'T', 'I', 'T', '2', 0x00, 0x00, 0x01, 0x00, 0x00, 0x00 }), v3.render());

  ID3v2::Frame::Header v4(bytes({ 'T', 'I', 'T', '2', 0x00, 0x00, 0x02, 0x01, 0x00, 0x00 }), true);
  EXPECT_EQ(4U, v4.version());
  // A 2.4 size has seven bits per byte: 02 01 is 2 * 128 + 1 = 257, where a plain reading would
  // give 513.
  EXPECT_EQ(257U, v4.frameSize());
  EXPECT_EQ(10U, ID3v2::Frame::Header::size(4));
}

TEST(FrameHeader, readsEachFlagBitOfVersion4)
{
  struct Case
  {
    unsigned char status, format;
    bool tagAlter, fileAlter, readOnly, grouping, compression, encryption, unsync, dli;
  };
  const Case cases[] = {
    { 0x40, 0x00, true, false, false, false, false, false, false, false },
    { 0x20, 0x00, false, true, false, false, false, false, false, false },
    { 0x10, 0x00, false, false, true, false, false, false, false, false },
    { 0x00, 0x40, false, false, false, true, false, false, false, false },
    { 0x00, 0x08, false, false, false, false, true, false, false, false },
    { 0x00, 0x04, false, false, false, false, false, true, false, false },
    { 0x00, 0x02, false, false, false, false, false, false, true, false },
    { 0x00, 0x01, false, false, false, false, false, false, false, true },
    // Version 2.3 positions mean nothing in 2.4.
    { 0x80, 0xA0, false, false, false, false, false, false, false, false },
  };
  for(const auto &c : cases) {
    // Cast to int, as the stream would print unsigned char values as characters.
    SCOPED_TRACE(testing::Message() << std::hex << int(c.status) << " " << int(c.format));
    ID3v2::Frame::Header h(bytes({ 'T', 'I', 'T', '2', 0, 0, 0, 5, c.status, c.format }), 4U);
    EXPECT_EQ(c.tagAlter, h.tagAlterPreservation());
    EXPECT_EQ(c.fileAlter, h.fileAlterPreservation());
    // Two names for one flag, as with the two spellings of unsynchronisation below; both must
    // follow the bit.
    EXPECT_EQ(c.fileAlter, h.frameAlterPreservation());
    EXPECT_EQ(c.readOnly, h.readOnly());
    EXPECT_EQ(c.grouping, h.groupingIdentity());
    EXPECT_EQ(c.compression, h.compression());
    EXPECT_EQ(c.encryption, h.encryption());
    EXPECT_EQ(c.unsync, h.unsynchronisation());
    EXPECT_EQ(c.unsync, h.unsycronisation());
    EXPECT_EQ(c.dli, h.dataLengthIndicator());
    // Flags are never written.
    EXPECT_EQ(bytes({ 'T', 'I', 'T', '2', 0, 0, 0, 5, 0, 0 }), h.render());
  }
}

TEST(FrameHeader, shortDataKeepsFieldsOrGivesSizeZero)
{
  ID3v2::Frame::Header h(bytes({ 'T', 'I' }), 4U);
  // Two bytes are too few for an identifier, so none is taken. The seven bytes further down do
  // give one, but their four-byte size is incomplete and reads as 0.
  EXPECT_TRUE(h.frameID().isEmpty());
  EXPECT_EQ(0U, h.frameSize());

  h.setData(bytes({ 'T', 'I', 'T', '2', 0, 0, 0 }), 4U);
  EXPECT_EQ(ByteVector("TIT2"), h.frameID());
  EXPECT_EQ(0U, h.frameSize());

  ID3v2::Frame::Header v2(bytes({ 'T', 'T', '2', 0, 1 }), 2U);
  EXPECT_EQ(ByteVector("TT2"), v2.frameID());
  EXPECT_EQ(0U, v2.frameSize());
}

// Some writers store plain integers in version 2.4; the plain value is taken
// only when the synch-safe one misses the next frame and the plain one hits.
TEST(FrameHeader, repairsVersion4SizesStoredAsPlainIntegers)
{
  // The size bytes 00 00 01 00 mean 128 as a synch-safe number and 256 as a plain one. After the
  // ten header bytes the next frame is thus expected at 138 or 266; if it is at neither, 128
  // stands.
  const ByteVector head = bytes({ 'T', 'I', 'T', '2', 0x00, 0x00, 0x01, 0x00, 0x00, 0x00 });
  struct Case
  {
    const char *name;
    int nextFrameAt; // offset of a following identifier, -1 for none
    unsigned int expected;
  };
  const Case cases[] = {
    { "synch-safe size hits", 138, 128 },
    { "plain size hits", 266, 256 },
    { "neither hits", -1, 128 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ByteVector data = head + ByteVector(300, 'x');
    if(c.nextFrameAt >= 0)
      ::memcpy(data.data() + c.nextFrameAt, "TPE1", 4);
    EXPECT_EQ(c.expected, ID3v2::Frame::Header(data, 4U).frameSize());
  }

  // Below 128 both readings agree and nothing is looked at.
  ID3v2::Frame::Header small(bytes({ 'T', 'I', 'T', '2', 0, 0, 0, 0x7F, 0, 0 }), 4U);
  EXPECT_EQ(127U, small.frameSize());

  // A lower-case or short identifier is not a frame.
  ByteVector lower = head + ByteVector(300, 'x');
  ::memcpy(lower.data() + 266, "TpE1", 4);
  EXPECT_EQ(128U, ID3v2::Frame::Header(lower, 4U).frameSize());
  ByteVector cut = head + ByteVector(258, 'x') + ByteVector("TPE");
  EXPECT_EQ(128U, ID3v2::Frame::Header(cut, 4U).frameSize());
}

TEST(FrameHeader, rendersSizePlainForVersion3AndSynchSafeOtherwise)
{
  ID3v2::Frame::Header h(ByteVector("TALB"), 4U);
  // 300 is 2 * 128 + 44, so the synch-safe bytes end in 02 2C; as a plain integer it is 0x012C.
  h.setFrameSize(300);
  EXPECT_EQ(bytes({ 'T', 'A', 'L', 'B', 0x00, 0x00, 0x02, 0x2C, 0, 0 }), h.render());
  h.setVersion(3);
  EXPECT_EQ(bytes({ 'T', 'A', 'L', 'B', 0x00, 0x00, 0x01, 0x2C, 0, 0 }), h.render());

  h.setFrameID(ByteVector("TPE1XYZ"));
  EXPECT_EQ(ByteVector("TPE1"), h.frameID());
}

TEST(Frame, renderSetsTheSizeFromTheBody)
{
  ID3v2::TextIdentificationFrame f(ByteVector("TIT2"), String::Latin1);
  f.setText("Title");
  EXPECT_EQ(frame("TIT2", bytes({ 0x00, 'T', 'i', 't', 'l', 'e' })), f.render());
  // One encoding byte and five letters, asked for after render(), which sets the size.
  EXPECT_EQ(6U, f.size());
  EXPECT_EQ(ByteVector("TIT2"), f.frameID());
}

TEST(Frame, bodyStaysInsideTheFrameWhateverItsSizesSay)
{
  const ByteVector next = frame("TPE1", bytes({ 0, 'B' }));

  // The data reaches on to the next frame, as it does inside a tag.
  BodyFrame plain(frame("PRIV", text("abc")) + next, 4U);
  EXPECT_EQ(text("abc"), plain.body);

  // A data length larger than the frame.
  BodyFrame longLength(frame("PRIV", bytes({ 0, 0, 1, 0 }) + text("abc"), 4, 0, 0x01) + next, 4U);
  // The stated length 00 00 01 00 is 128, but the frame has three bytes left. The end of the frame
  // wins, or the body would run into TPE1.
  EXPECT_EQ(text("abc"), longLength.body);

  // A data length smaller than the body cuts it.
  BodyFrame shortLength(frame("PRIV", bytes({ 0, 0, 0, 2 }) + text("abc"), 4, 0, 0x01) + next, 4U);
  EXPECT_EQ(text("ab"), shortLength.body);

  // A size past the end of the data.
  ByteVector truncated = frame("PRIV", text("abcdef")).mid(0, 13);
  // Thirteen bytes are the ten of the header and three of the body, though the header still states
  // six.
  BodyFrame cut(truncated, 4U);
  EXPECT_EQ(text("abc"), cut.body);

  // Flag bytes but no body.
  BodyFrame empty(frame("PRIV", bytes({ 0, 0, 0, 3 }), 4, 0, 0x01), 4U);
  EXPECT_TRUE(empty.body.isEmpty());
}

TEST(Frame, groupSymbolIsNotPartOfTheBody)
{
  // Version 2.4: group symbol, then the data length.
  BodyFrame v4(frame("PRIV", bytes({ 0x07, 0, 0, 0, 3 }) + text("abc"), 4, 0, 0x41), 4U);
  // 0x41 combines the grouping bit 0x40 with the data length bit 0x01, so five bytes precede the
  // body.
  EXPECT_EQ(text("abc"), v4.body);

  // Version 2.3: the group symbol follows the decompressed size.
  const ByteVector packed = zlibCompress(text("hello"));
  // 0xA0 combines compression, 0x80, with grouping, 0x20; the zlib data starts after five bytes
  // here too.
  BodyFrame v3(frame("PRIV", bytes({ 0, 0, 0, 5, 0x07 }) + packed, 3, 0, 0xA0), 3U);
  EXPECT_EQ(text("hello"), v3.body);
}

TEST(Frame, inflatesCompressedBodies)
{
  const ByteVector original = text(someLyrics(3000));
  const ByteVector packed = zlibCompress(original);

  struct Case
  {
    const char *name;
    unsigned int version;
    unsigned char format;
    ByteVector lengthBytes;
  };
  // The length is a plain integer in 2.3 and synch-safe in 2.4, where 0x09 joins compression,
  // 0x08, and data length, 0x01. The last row states 10 bytes for some 3000, and the text must
  // still come back whole: the stated length does not limit inflation.
  const Case cases[] = {
    { "version 2.3", 3, 0x80, ByteVector::fromUInt(original.size(), true) },
    { "version 2.4", 4, 0x09, ID3v2::SynchData::fromUInt(original.size()) },
    { "stated length differs", 4, 0x09, ID3v2::SynchData::fromUInt(10) },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ByteVector data = frame("TXXX", c.lengthBytes + packed, c.version, 0, c.format) +
                            frame("TPE1", bytes({ 0, 'B' }), c.version);
    EXPECT_EQ(original, BodyFrame(data, c.version).body);
  }
}

TEST(Frame, compressedBodyThatDoesNotInflateIsEmpty)
{
  const ByteVector packed = zlibCompress(text("some text that compresses"));
  ByteVector broken = packed;
  // Byte 4 lies behind the two-byte zlib header, so the stream starts out well and fails further
  // on.
  broken[4] = static_cast<char>(broken[4] ^ 0x55);

  const ByteVector cases[] = {
    text("not zlib at all"),
    broken,
    ByteVector(),
  };
  for(const auto &body : cases) {
    const ByteVector data = frame("TXXX", ID3v2::SynchData::fromUInt(25) + body, 4, 0, 0x09);
    EXPECT_TRUE(BodyFrame(data, 4U).body.isEmpty());
  }
}

TEST(Frame, inflationIsBoundedByTheCompressedSize)
{
  // 1 MiB of zeros compress to about 1 KiB: far more than real frames
  // expand, so the frame reads as empty instead of taking the memory.
  const unsigned int bombSize = 1024U * 1024U;
  const ByteVector bomb = zlibCompress(ByteVector(bombSize, 0));
  const ByteVector data = frame("PRIV", ID3v2::SynchData::fromUInt(bombSize) + bomb, 4, 0, 0x09);
  EXPECT_TRUE(BodyFrame(data, 4U).body.isEmpty());

  // Text compresses much less and inflates.
  const std::string lyrics = someLyrics(20000);
  // Eight words of four bytes on average carry three bits each, so this text shrinks to about a
  // tenth at best, far from the thousandfold of the zeros.
  const ByteVector packed = zlibCompress(text(lyrics));
  const ByteVector uslt =
      frame("USLT", ByteVector::fromUInt(lyrics.size(), true) + packed, 3, 0, 0x80);
  EXPECT_EQ(text(lyrics), BodyFrame(uslt, 3U).body);
}

TEST(Frame, readStringFieldFindsDelimitersOnCodeUnits)
{
  BodyFrame f(frame("PRIV", ByteVector()));
  // After the byte order mark come 'a' and U+0100, stored as 00 01. The zeros at offsets 3 and 4
  // belong to two different code units; the delimiter is the pair at 6, and the position ends up
  // behind it at 8.
  const ByteVector data = bytes({ 0xFF, 0xFE, 0x61, 0x00, 0x00, 0x01, 0x00, 0x00 });
  int position = 0;
  const String s = f.readStringField(data, String::UTF16, &position);
  ASSERT_EQ(2U, s.size());
  EXPECT_EQ(0x61, s[0]);
  EXPECT_EQ(0x100, s[1]);
  EXPECT_EQ(8, position);

  // Without a delimiter the string is empty and the position stays.
  position = 1;
  EXPECT_TRUE(f.readStringField(text("abc"), String::Latin1, &position).isEmpty());
  EXPECT_EQ(1, position);

  // Each successful call moves the position past the delimiter it found, from 0 to 3 and from 3 to
  // 5. The third call finds nothing more, returns an empty string and leaves it at 5.
  position = 0;
  EXPECT_EQ(String("ab"),
            f.readStringField(bytes({ 'a', 'b', 0, 'c', 0 }), String::Latin1, &position));
  EXPECT_EQ(String("c"),
            f.readStringField(bytes({ 'a', 'b', 0, 'c', 0 }), String::Latin1, &position));
  EXPECT_EQ(5, position);
  EXPECT_TRUE(
      f.readStringField(bytes({ 'a', 'b', 0, 'c', 0 }), String::Latin1, &position).isEmpty());
  EXPECT_EQ(5, position);
}

TEST(Frame, textDelimiterHasTheWidthOfACodeUnit)
{
  EXPECT_EQ(ByteVector(1, 0), ID3v2::Frame::textDelimiter(String::Latin1));
  EXPECT_EQ(ByteVector(1, 0), ID3v2::Frame::textDelimiter(String::UTF8));
  // One zero byte can be half of an ordinary UTF-16 unit, such as 'a', so two are needed.
  EXPECT_EQ(ByteVector(2, 0), ID3v2::Frame::textDelimiter(String::UTF16));
  EXPECT_EQ(ByteVector(2, 0), ID3v2::Frame::textDelimiter(String::UTF16BE));
  EXPECT_EQ(ByteVector(2, 0), ID3v2::Frame::textDelimiter(String::UTF16LE));
}

TEST(Frame, checkEncodingPicksAnEncodingTheVersionHas)
{
  const StringList latin(String("caf\xe9", String::Latin1));
  const StringList wide(String(L"\x0141\x00f3d\x017a", String::UTF16BE));
  struct Case
  {
    StringList fields;
    String::Type requested;
    unsigned int version;
    String::Type expected;
  };
  // Version 2.3 has Latin-1 and UTF-16 with a byte order mark; 2.4 adds UTF-16BE and UTF-8. A
  // request the version lacks becomes UTF-16, and Latin-1 gives way to UTF-8 in 2.4 or UTF-16 in
  // 2.3 when the text has letters outside it.
  const Case cases[] = {
    { latin, String::Latin1, 4, String::Latin1 },
    { latin, String::Latin1, 3, String::Latin1 },
    { latin, String::UTF8, 4, String::UTF8 },
    { latin, String::UTF8, 3, String::UTF16 },
    { latin, String::UTF16BE, 3, String::UTF16 },
    { latin, String::UTF16BE, 4, String::UTF16BE },
    { latin, String::UTF16, 3, String::UTF16 },
    { wide, String::Latin1, 4, String::UTF8 },
    { wide, String::Latin1, 3, String::UTF16 },
    // UTF-16LE has no encoding byte in ID3v2.
    { latin, String::UTF16LE, 4, String::UTF16 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.requested << " v" << c.version);
    EXPECT_EQ(c.expected, ID3v2::Frame::checkEncoding(c.fields, c.requested, c.version));
  }
  // Without a version the answer is the one for 2.4.
  EXPECT_EQ(String::UTF8, ID3v2::Frame::checkEncoding(wide, String::Latin1));
}

TEST(Frame, mapsIdentifiersAndKeys)
{
  EXPECT_EQ(ByteVector("TIT2"), ID3v2::Frame::keyToFrameID("title"));
  EXPECT_EQ(ByteVector("TCMP"), ID3v2::Frame::keyToFrameID("COMPILATION"));
  EXPECT_EQ(ByteVector("WFED"), ID3v2::Frame::keyToFrameID("PodcastURL"));
  EXPECT_TRUE(ID3v2::Frame::keyToFrameID("NOSUCHKEY").isEmpty());

  // Several date frames share one key, so the way back from DATE can lead to just one of them,
  // TDRC.
  EXPECT_EQ(String("DATE"), ID3v2::Frame::frameIDToKey("TYER"));
  EXPECT_EQ(String("DATE"), ID3v2::Frame::frameIDToKey("TDAT"));
  EXPECT_EQ(String("DATE"), ID3v2::Frame::frameIDToKey("TDRC"));
  EXPECT_EQ(String("ALBUMARTISTSORT"), ID3v2::Frame::frameIDToKey("TSO2"));
  EXPECT_TRUE(ID3v2::Frame::frameIDToKey("XXXX").isEmpty());

  EXPECT_EQ(String("MUSICBRAINZ_ALBUMID"), ID3v2::Frame::txxxToKey("MusicBrainz Album Id"));
  EXPECT_EQ(String("ACOUSTID_FINGERPRINT"), ID3v2::Frame::txxxToKey("Acoustid Fingerprint"));
  // A description outside the table is upper-cased on its way to a key but passes unchanged in the
  // other direction.
  EXPECT_EQ(String("MY TAG"), ID3v2::Frame::txxxToKey("my tag"));
  EXPECT_EQ(String("MUSICBRAINZ ALBUM ID"), ID3v2::Frame::keyToTXXX("musicbrainz_albumid"));
  EXPECT_EQ(String("my tag"), ID3v2::Frame::keyToTXXX("my tag"));
}

TEST(Frame, everyKeyOfTheTableMapsBack)
{
  // TYER and TDAT are absent, as they share DATE with TDRC and could not map back.
  const char *ids[] = { "TALB", "TBPM", "TCOM", "TCON", "TCOP", "TDEN", "TDLY", "TDOR", "TDRC",
                        "TDRL", "TDTG", "TENC", "TEXT", "TFLT", "TIT1", "TIT2", "TIT3", "TKEY",
                        "TLAN", "TLEN", "TMED", "TMOO", "TOAL", "TOFN", "TOLY", "TOPE", "TOWN",
                        "TPE1", "TPE2", "TPE3", "TPE4", "TPOS", "TPRO", "TPUB", "TRCK", "TRSN",
                        "TRSO", "TSOA", "TSOC", "TSOP", "TSOT", "TSO2", "TSRC", "TSSE", "WCOP",
                        "WOAF", "WOAR", "WOAS", "WORS", "WPAY", "WPUB", "COMM", "PCST", "TCAT",
                        "TDES", "TGID", "WFED", "MVNM", "MVIN", "GRP1", "TCMP" };
  for(const char *id : ids) {
    const String key = ID3v2::Frame::frameIDToKey(id);
    EXPECT_FALSE(key.isEmpty()) << id;
    EXPECT_EQ(ByteVector(id), ID3v2::Frame::keyToFrameID(key)) << id;
  }
}

TEST(Frame, createTextualFrameChoosesTheFrameForAKey)
{
  struct Case
  {
    const char *key;
    StringList values;
    const char *id;
    String shown; // toString() of the new frame
  };
  StringList two;
  two.append("a");
  two.append("b");
  // WOAR and COMM take a single value here, so two values for their keys go to TXXX with the key
  // as description. For URL and COMMENT the part behind the colon becomes the description. The
  // "lyrics" row shows that this key is matched by case, unlike "title" in keyToFrameID().
  const Case cases[] = {
    { "TITLE", StringList("x"), "TIT2", "x" },
    { "WORK", two, "TIT1", "a b" },
    { "PODCASTURL", StringList("u"), "WFED", "u" },
    { "ARTISTWEBPAGE", StringList("http://a"), "WOAR", "http://a" },
    { "ARTISTWEBPAGE", two, "TXXX", "[ARTISTWEBPAGE] a b" },
    { "URL", StringList("http://u"), "WXXX", "[URL] http://u" },
    { "URL:Shop", StringList("http://s"), "WXXX", "[Shop] http://s" },
    { "COMMENT", StringList("c"), "COMM", "c" },
    { "COMMENT:Notes", StringList("x"), "COMM", "x" },
    { "COMMENT", two, "TXXX", "[COMMENT] a b" },
    { "MUSICBRAINZ_ALBUMID", StringList("id"), "TXXX", "[MUSICBRAINZ ALBUM ID] id" },
    { "My Key", StringList("v"), "TXXX", "[My Key] v" },
    { "PODCAST", StringList(), "PCST", "" },
    { "MUSICBRAINZ_TRACKID", StringList("0d3c"), "UFID", "" },
    { "MUSICBRAINZ_TRACKID", two, "TXXX", "[MUSICBRAINZ_TRACKID] a b" },
    { "LYRICS", StringList("la"), "USLT", "la" },
    { "LYRICS:Intro", StringList("la"), "USLT", "la" },
    { "lyrics", StringList("la"), "TXXX", "[lyrics] la" },
    // DATE values come with a space (asProperties); the frame takes the time
    // stamp form back, which other readers and the 2.3 downgrade expect.
    { "DATE", StringList("2004-06-12 10:30"), "TDRC", "2004-06-12T10:30" },
    { "DATE", StringList("2004-06-12"), "TDRC", "2004-06-12" },
    { "DATE", StringList("Summer 2004"), "TDRC", "Summer 2004" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.key);
    std::unique_ptr<ID3v2::Frame> f(ID3v2::Frame::createTextualFrame(c.key, c.values));
    ASSERT_TRUE(f);
    EXPECT_EQ(ByteVector(c.id), f->frameID());
    EXPECT_EQ(c.shown, f->toString());
  }

  std::unique_ptr<ID3v2::Frame> comment(
      ID3v2::Frame::createTextualFrame("COMMENT:Notes", StringList("x")));
  // toString() gives the text without the description, so the description is checked through the
  // concrete type. The pointer is borrowed; comment still owns the frame.
  auto *comm = dynamic_cast<ID3v2::CommentsFrame *>(comment.get());
  ASSERT_TRUE(comm);
  EXPECT_EQ(String("Notes"), comm->description());
  EXPECT_EQ(String::UTF8, comm->textEncoding());

  std::unique_ptr<ID3v2::Frame> work(ID3v2::Frame::createTextualFrame("WORK", two));
  auto *tit1 = dynamic_cast<ID3v2::TextIdentificationFrame *>(work.get());
  ASSERT_TRUE(tit1);
  EXPECT_EQ(two, tit1->fieldList());
  EXPECT_EQ(String::UTF8, tit1->textEncoding());
}

TEST(Frame, createdFramesMapBackToTheirKey)
{
  // All in upper case, since a TXXX description such as "my tag" comes back as "MY TAG".
  const char *keys[] = { "TITLE",         "ALBUMARTISTSORT",
                         "COMMENT",       "COMMENT:NOTES",
                         "URL",           "URL:SHOP",
                         "ARTISTWEBPAGE", "MUSICBRAINZ_ALBUMID",
                         "MY KEY",        "MUSICBRAINZ_TRACKID",
                         "LYRICS",        "LYRICS:INTRO" };
  for(const char *key : keys) {
    SCOPED_TRACE(key);
    std::unique_ptr<ID3v2::Frame> f(ID3v2::Frame::createTextualFrame(key, StringList("v")));
    const PropertyMap m = f->asProperties();
    ASSERT_EQ(1U, m.size());
    EXPECT_EQ(String(key), m.begin()->first);
    EXPECT_EQ(StringList("v"), m.begin()->second);
  }
}

TEST(Frame, splitPropertiesSortsOutInvolvedPeopleAndPerformers)
{
  PropertyMap all;
  all.insert("PRODUCER", StringList("p"));
  all.insert("DJMIXER", StringList("d"));
  all.insert("PERFORMER:GUITAR", StringList("g"));
  // Without an instrument behind a colon there is nobody's role to list, so this one stays among
  // the single properties.
  all.insert("PERFORMER", StringList("x"));
  all.insert("TITLE", StringList("t"));

  PropertyMap single, tipl, tmcl;
  // Put in beforehand to show that old output is cleared: the two entries expected below leave no
  // room for it.
  single.insert("STALE", StringList("s"));
  ID3v2::Frame::splitProperties(all, single, tipl, tmcl);

  EXPECT_EQ(2U, single.size());
  EXPECT_TRUE(single.contains("TITLE"));
  EXPECT_TRUE(single.contains("PERFORMER"));
  EXPECT_EQ(2U, tipl.size());
  EXPECT_TRUE(tipl.contains("PRODUCER"));
  EXPECT_TRUE(tipl.contains("DJMIXER"));
  EXPECT_EQ(1U, tmcl.size());
  EXPECT_TRUE(tmcl.contains("PERFORMER:GUITAR"));
}

TEST(Frame, framesWithoutKeyAreListedAsUnsupported)
{
  BodyFrame priv(frame("PRIV", text("x")));
  const PropertyMap m = priv.asProperties();
  // isEmpty() looks at the properties alone; the identifier is found in the separate list of
  // unsupported data.
  EXPECT_TRUE(m.isEmpty());
  EXPECT_EQ(StringList("PRIV"), m.unsupportedData());
}
