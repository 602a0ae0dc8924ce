// UTF-16 fields (encoding 1) without a byte-order mark, as older FFmpeg
// versions wrote them: little-endian, unless an earlier field of the same
// frame has a mark whose byte order they follow.
#include <gtest/gtest.h>

#include <memory>

#include "../frametestutil.h"
#include "orvalo/id3v2/frames/attachedpictureframe.h"
#include "orvalo/id3v2/frames/commentsframe.h"
#include "orvalo/id3v2/frames/generalencapsulatedobjectframe.h"
#include "orvalo/id3v2/frames/ownershipframe.h"
#include "orvalo/id3v2/frames/synchronizedlyricsframe.h"
#include "orvalo/id3v2/frames/unsynchronizedlyricsframe.h"
#include "orvalo/id3v2/frames/urllinkframe.h"
#include "orvalo/id3v2/id3v2framefactory.h"

using namespace Orvalo;
using namespace FrameTestUtil;

namespace {

// Big-endian byte-order mark, to be put in front of text made by big().
const ByteVector be = bytes({ 0xFE, 0xFF });
// Ends a UTF-16 field: one zero code unit, which is two bytes.
const ByteVector zero2(2, '\0');

// Neither this helper nor big() adds a mark, so a test that wants one has to write it out.
ByteVector le(const char *s) { return String(s).data(String::UTF16LE); }
ByteVector big(const char *s) { return String(s).data(String::UTF16BE); }

// Goes through the factory, so the choice of class for the identifier is tested too. The result is
// null if no frame or one of another class came back; such a frame is deleted here, since the
// caller would have no pointer to it. Otherwise the caller owns the frame.
template <class T>
std::unique_ptr<T> parsed(const char *id, const ByteVector &body)
{
  // The version must match the default of frame(), which lays out the size for 2.4.
  ID3v2::Frame *f = ID3v2::FrameFactory::instance()->createFrame(frame(id, body), 4U);
  T *t = dynamic_cast<T *>(f);
  if(!t)
    delete f;
  return std::unique_ptr<T>(t);
}

} // namespace

TEST(UnmarkedUTF16, readsLittleEndianOrFollowsAnEarlierMark)
{
  const ByteVector enc(1, '\x01');
  {
    // The description and its end are 64 00 00 00. The end has to be looked for in steps of two
    // bytes, or it would be found one byte early, inside the "d".
    const auto comm =
        parsed<ID3v2::CommentsFrame>("COMM", enc + text("eng") + le("d") + zero2 + le("Text"));
    ASSERT_NE(nullptr, comm);
    EXPECT_EQ(String("d"), comm->description());
    EXPECT_EQ(String("Text"), comm->text());
    // The text follows the description's big-endian mark.
    const auto marked = parsed<ID3v2::CommentsFrame>("COMM", enc + text("eng") + be + big("d") +
                                                                 zero2 + big("Text"));
    ASSERT_NE(nullptr, marked);
    EXPECT_EQ(String("Text"), marked->text());
  }
  {
    // The empty description has no mark to follow, so the lyrics fall back to little-endian.
    const auto uslt =
        parsed<ID3v2::UnsynchronizedLyricsFrame>("USLT", enc + text("eng") + zero2 + le("Lyrics"));
    ASSERT_NE(nullptr, uslt);
    EXPECT_EQ(String("Lyrics"), uslt->text());
  }
  {
    // The encoding byte covers the description only; the URL is one byte per character.
    const auto wxxx = parsed<ID3v2::UserUrlLinkFrame>("WXXX", enc + le("link") + zero2 +
                                                                  text("http://example.com/"));
    ASSERT_NE(nullptr, wxxx);
    EXPECT_EQ(String("link"), wxxx->description());
    EXPECT_EQ(String("http://example.com/"), wxxx->url());
  }
  {
    // The MIME type ends in one zero byte even though the encoding is UTF-16. The picture type
    // follows, then the description, and the picture starts right behind its two zeros.
    const auto apic = parsed<ID3v2::AttachedPictureFrame>(
        "APIC", enc + text("image/png") + ByteVector(1, '\0') + ByteVector(1, '\x03') +
                    le("Cover") + zero2 + text("PNG"));
    ASSERT_NE(nullptr, apic);
    EXPECT_EQ(String("Cover"), apic->description());
    EXPECT_EQ(ByteVector("PNG"), apic->picture());
  }
  {
    // Encoding and MIME type, shared by both GEOB bodies.
    const ByteVector head = enc + text("text/plain") + ByteVector(1, '\0');
    const auto geob = parsed<ID3v2::GeneralEncapsulatedObjectFrame>(
        "GEOB", head + le("a.txt") + zero2 + le("Notes") + zero2 + text("data"));
    ASSERT_NE(nullptr, geob);
    EXPECT_EQ(String("a.txt"), geob->fileName());
    EXPECT_EQ(String("Notes"), geob->description());
    EXPECT_EQ(ByteVector("data"), geob->object());
    // The description follows the file name's big-endian mark.
    const auto marked = parsed<ID3v2::GeneralEncapsulatedObjectFrame>(
        "GEOB", head + be + big("a.txt") + zero2 + big("Notes") + zero2 + text("data"));
    ASSERT_NE(nullptr, marked);
    EXPECT_EQ(String("Notes"), marked->description());
  }
  {
    // The price ends in a zero, but the date has a fixed eight characters and no end mark, so the
    // seller starts directly behind it.
    const auto owne = parsed<ID3v2::OwnershipFrame>(
        "OWNE", enc + text("EUR1") + ByteVector(1, '\0') + text("20240101") + le("Seller"));
    ASSERT_NE(nullptr, owne);
    EXPECT_EQ(String("Seller"), owne->seller());
  }
  {
    // Two bytes for time format and content type follow the language. Each lyric is a text, its
    // end and a four-byte time.
    const auto sylt = parsed<ID3v2::SynchronizedLyricsFrame>(
        "SYLT", enc + text("eng") + ByteVector("\x02\x01", 2) + le("Desc") + zero2 + le("One") +
                    zero2 + ByteVector::fromUInt(1000, true));
    ASSERT_NE(nullptr, sylt);
    EXPECT_EQ(String("Desc"), sylt->description());
    // Must stop the test on failure, as front() of an empty list is undefined.
    ASSERT_EQ(1U, sylt->synchedText().size());
    EXPECT_EQ(String("One"), sylt->synchedText().front().text);
  }
}
