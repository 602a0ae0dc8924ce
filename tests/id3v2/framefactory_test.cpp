#include "orvalo/id3v2/frames/commentsframe.h"
#include "orvalo/id3v2/frames/textidentificationframe.h"
#include "orvalo/id3v2/frames/unknownframe.h"
#include "orvalo/id3v2/frames/urllinkframe.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2tag.h"

#include "id3v2/id3v2tagtestutil.h"

#include <gtest/gtest.h>

#include <memory>
#include <zlib.h>

using namespace Orvalo;
using namespace Orvalo::ID3v2;
using namespace ID3v2TagTest;

namespace {

// A factory of its own, so that default encodings set by a test do not leak
// into the process-wide one.
class OwnFactory : public FrameFactory
{
public:
  OwnFactory() = default;
  ~OwnFactory() override = default;
};

std::unique_ptr<Frame> create(const ByteVector &data, unsigned int version)
{
  return std::unique_ptr<Frame>(FrameFactory::instance()->createFrame(data, version));
}

ByteVector zlibCompress(const ByteVector &data)
{
  uLongf size = compressBound(data.size());
  ByteVector out(static_cast<unsigned int>(size), '\0');
  compress(reinterpret_cast<Bytef *>(out.data()), &size,
           reinterpret_cast<const Bytef *>(data.data()), data.size());
  return out.mid(0, static_cast<unsigned int>(size));
}

// Reads a tag from bytes in memory.
struct ReadTag
{
  explicit ReadTag(const ByteVector &data, const FrameFactory *factory = FrameFactory::instance()) :
    file(data), tag(&file, 0, factory)
  {}
  MemoryFile file;
  ID3v2::Tag tag;
};

} // namespace

TEST(FrameFactory, translatesOlderIdentifiers)
{
  struct Case
  {
    unsigned int version;
    const char *id;
    const char *translated;
  };
  const Case cases[] = {
    { 2, "TT2", "TIT2" },  { 2, "TOA", "TOPE" },  { 2, "TXT", "TEXT" },  { 2, "TOT", "TOAL" },
    { 2, "TYE", "TDRC" },  { 2, "TP2", "TPE2" },  { 2, "GP1", "GRP1" },  { 3, "TYER", "TDRC" },
    { 3, "TORY", "TDOR" }, { 3, "IPLS", "TIPL" }, { 3, "TIT2", "TIT2" }, { 4, "TRDC", "TDRC" },
    { 4, "TYER", "TYER" },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.id);
    const ByteVector body = latin1Text("x");
    const ByteVector data = c.version == 2   ? frame22(c.id, body)
                            : c.version == 3 ? frame23(c.id, body)
                                             : frame24(c.id, body);
    auto frame = create(data, c.version);
    ASSERT_TRUE(frame);
    EXPECT_EQ(ByteVector(c.translated), frame->frameID());
    ASSERT_NE(nullptr, dynamic_cast<TextIdentificationFrame *>(frame.get()));
    EXPECT_EQ(String("x"), frame->toString());
    EXPECT_FALSE(frame->header()->tagAlterPreservation());
  }
}

TEST(FrameFactory, readsVersion22IdentifierPaddedInVersion23Tag)
{
  auto frame = create(frame23("TAL\0", latin1Text("Albu")), 3);
  ASSERT_TRUE(frame);
  EXPECT_EQ(ByteVector("TALB"), frame->frameID());
  ASSERT_NE(nullptr, dynamic_cast<TextIdentificationFrame *>(frame.get()));
  EXPECT_EQ(String("Albu"), frame->toString());
}

TEST(FrameFactory, keepsFramesWithoutVersion24FormFlaggedForDropping)
{
  struct Case
  {
    unsigned int version;
    const char *id;
  };
  const Case cases[] = { { 2, "CRM" }, { 2, "TDA" }, { 3, "TDAT" }, { 3, "RVAD" }, { 3, "TIME" } };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.id);
    const ByteVector body = latin1Text("1206");
    auto frame = create(c.version == 2 ? frame22(c.id, body) : frame23(c.id, body), c.version);
    ASSERT_TRUE(frame);
    EXPECT_EQ(ByteVector(c.id), frame->frameID());
    const UnknownFrame *unknown = dynamic_cast<UnknownFrame *>(frame.get());
    ASSERT_NE(nullptr, unknown);
    EXPECT_EQ(body, unknown->data());
    EXPECT_TRUE(frame->header()->tagAlterPreservation());
  }
}

TEST(FrameFactory, picksClassByIdentifier)
{
  const ByteVector comment = ByteVector("\0eng\0text", 9);
  const ByteVector userText = ByteVector("\0desc\0value", 11);
  {
    auto frame = create(frame24("COMM", comment), 4);
    ASSERT_TRUE(frame);
    EXPECT_NE(nullptr, dynamic_cast<CommentsFrame *>(frame.get()));
    EXPECT_EQ(String("text"), frame->toString());
  }
  {
    auto frame = create(frame24("TXXX", userText), 4);
    EXPECT_NE(nullptr, dynamic_cast<UserTextIdentificationFrame *>(frame.get()));
  }
  {
    auto frame = create(frame24("WXXX", userText), 4);
    EXPECT_NE(nullptr, dynamic_cast<UserUrlLinkFrame *>(frame.get()));
  }
  for(const char *id : { "WOAR", "WCOM" }) {
    auto frame = create(frame24(id, ByteVector("http://a")), 4);
    EXPECT_NE(nullptr, dynamic_cast<UrlLinkFrame *>(frame.get())) << id;
    EXPECT_EQ(nullptr, dynamic_cast<UserUrlLinkFrame *>(frame.get())) << id;
  }
  // Text frames that do not start with 'T'.
  for(const char *id : { "WFED", "MVNM", "MVIN", "GRP1", "TZZZ" }) {
    auto frame = create(frame24(id, latin1Text("x")), 4);
    EXPECT_NE(nullptr, dynamic_cast<TextIdentificationFrame *>(frame.get())) << id;
  }
  for(const char *id : { "XYZ1", "MCDI" }) {
    auto frame = create(frame24(id, ByteVector("abc")), 4);
    EXPECT_NE(nullptr, dynamic_cast<UnknownFrame *>(frame.get())) << id;
  }
}

TEST(FrameFactory, rejectsInvalidFrames)
{
  const ByteVector body = latin1Text("abc");
  struct Case
  {
    const char *name;
    ByteVector data;
    unsigned int version;
  };
  const Case cases[] = {
    { "lower-case identifier", frame24("TITx", body), 4 },
    { "space in identifier", frame24("TI 2", body), 4 },
    { "zero size", frame24("TIT2", ByteVector()), 4 },
    { "data length indicator without data", frame24("TIT2", ByteVector(4, '\0'), 0x0001), 4 },
    // The size counts from the frame header: a body cut short by fewer
    // bytes than that is read as far as it goes.
    { "size past the end", frame24("TIT2", ByteVector(20, 'a')).mid(0, 18), 4 },
    { "fewer bytes than a header", ByteVector("TIT2", 4), 4 },
    { "short 2.2 identifier", ByteVector("TT", 2), 2 },
    { "2.2 identifier with zero", frame22("T\0T", body), 2 },
  };
  for(const Case &c : cases) {
    EXPECT_FALSE(create(c.data, c.version)) << c.name;
  }
}

TEST(FrameFactory, undoesFrameUnsynchronisationInVersion24)
{
  // Flag 0x02: the body FF 00 E0 was FF E0 before unsynchronisation.
  const ByteVector stored("\0\xff\x00\xe0", 4);
  auto frame = create(frame24("TIT2", stored, 0x0002), 4);
  ASSERT_TRUE(frame);
  EXPECT_EQ(String(ByteVector("\xff\xe0", 2), String::Latin1), frame->toString());
  // The size stays the stored one: the tag reader steps over that many bytes.
  EXPECT_EQ(4U, frame->size());

  // The tag-wide flag has the same effect in version 2.4.
  Header tagHeader(tag(4, ByteVector(), 0x80));
  ASSERT_TRUE(tagHeader.unsynchronisation());
  std::unique_ptr<Frame> viaTag(
      FrameFactory::instance()->createFrame(frame24("TIT2", stored), &tagHeader));
  ASSERT_TRUE(viaTag);
  EXPECT_EQ(frame->toString(), viaTag->toString());
}

TEST(FrameFactory, inflatesCompressedFrames)
{
  const ByteVector body =
      latin1Text("A compressed title that is long enough to compress well, well, well");
  // Version 2.3: flag 0x0080 and a 4-byte inflated size before the stream;
  // here the size is wrong, which readers accept.
  auto v23 = create(frame23("TIT2", ByteVector::fromUInt(5, true) + zlibCompress(body), 0x0080), 3);
  ASSERT_TRUE(v23);
  EXPECT_EQ(String(body.mid(1)), v23->toString());

  // Version 2.4: compression (0x08) with a data-length indicator (0x01).
  auto v24 =
      create(frame24("TIT2", SynchData::fromUInt(body.size()) + zlibCompress(body), 0x0009), 4);
  ASSERT_TRUE(v24);
  EXPECT_EQ(String(body.mid(1)), v24->toString());

  // A stream that does not inflate gives an empty frame, not a failure.
  auto broken =
      create(frame24("TIT2", SynchData::fromUInt(40) + ByteVector("not zlib at all"), 0x0009), 4);
  ASSERT_TRUE(broken);
  EXPECT_TRUE(broken->toString().isEmpty());
}

TEST(FrameFactory, keepsEncryptedFramesUnread)
{
  // Flag 0x04 (2.4 encryption); the body stays as stored.
  const ByteVector body("\x01secret", 7);
  auto frame = create(frame24("TIT2", body, 0x0004), 4);
  ASSERT_TRUE(frame);
  EXPECT_NE(nullptr, dynamic_cast<UnknownFrame *>(frame.get()));
  EXPECT_TRUE(frame->header()->encryption());
  // Written back, it still says that it is encrypted.
  const ByteVector rendered = frame->render();
  EXPECT_NE(0, rendered[9] & 0x04);
}

TEST(FrameFactory, normalisesGenreReferences)
{
  struct Case
  {
    const char *stored;
    StringList fields;
  };
  const Case cases[] = {
    { "(17)", strings({ "17" }) },
    { "(17)Rock", strings({ "Rock" }) },
    { "(4)(17)Rock", strings({ "4", "Rock" }) },
    { "(RX)", strings({ "RX" }) },
    { "(CR)Cover", strings({ "CR", "Cover" }) },
    { "(x)Blues", strings({ "Blues" }) },
    { "Rock", strings({ "Rock" }) },
    { "(200)Foo", strings({ "200", "Foo" }) },
    { "(256)x", strings({ "x" }) },
    { "(255)", strings({ "" }) },
    { "(17", strings({ "(17" }) },
    // A frame without text holds one empty genre.
    { "", strings({ "" }) },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.stored);
    auto frame = create(frame24("TCON", latin1Text(c.stored)), 4);
    TextIdentificationFrame *tcon = dynamic_cast<TextIdentificationFrame *>(frame.get());
    ASSERT_NE(nullptr, tcon);
    EXPECT_EQ(c.fields, tcon->fieldList());
  }
}

TEST(FrameFactory, normalisesManyGenreReferencesInLinearTime)
{
  // 200,000 codes in one field; copying the rest once per code would take
  // minutes.
  std::string text;
  for(int i = 0; i < 200000; ++i)
    text += "(1)";
  text += "Pop";
  auto frame = create(frame24("TCON", ByteVector('\0') + bytes(text)), 4);
  TextIdentificationFrame *tcon = dynamic_cast<TextIdentificationFrame *>(frame.get());
  ASSERT_NE(nullptr, tcon);
  EXPECT_EQ(200001U, tcon->fieldList().size());
  EXPECT_EQ(String("Pop"), tcon->fieldList().back());
}

TEST(FrameFactory, forcesDefaultEncodingOnTextFrames)
{
  OwnFactory factory;
  EXPECT_EQ(String::Latin1, factory.defaultTextEncoding());
  factory.setDefaultTextEncoding(String::UTF8);
  EXPECT_EQ(String::UTF8, factory.defaultTextEncoding());

  std::unique_ptr<Frame> title(factory.createFrame(frame24("TIT2", latin1Text("Title")), 4U));
  ASSERT_TRUE(title);
  EXPECT_EQ(ByteVector("TIT2\0\0\0\x06\0\0\x03Title", 16), title->render());

  std::unique_ptr<Frame> url(factory.createFrame(frame24("WOAR", ByteVector("http://a")), 4U));
  ASSERT_TRUE(url);
  EXPECT_EQ(frame24("WOAR", ByteVector("http://a")), url->render());

  // The process-wide factory is untouched.
  EXPECT_EQ(String::Latin1, FrameFactory::instance()->defaultTextEncoding());
}

TEST(FrameFactory, subclassesCanTranslateIdentifiers)
{
  // A factory that reads the private "XTIT" frames of some writer as titles.
  class Translating : public FrameFactory
  {
  protected:
    bool updateFrame(Frame::Header *header) const override
    {
      if(header->frameID() == "XTIT")
        header->setFrameID("TIT2");
      return FrameFactory::updateFrame(header);
    }
  };
  Translating factory;
  ReadTag read(tag(4, frame24("XTIT", latin1Text("Private title"))), &factory);
  EXPECT_EQ(String("Private title"), read.tag.title());
}

TEST(FrameFactory, rebuildsRecordingTimeFromVersion22And23Frames)
{
  // Version 2.2 names the date and time frames TDA and TIM; neither is
  // written back, so without the rebuild a save would lose them.
  const ByteVector tags[] = {
    tag(3, frame23("TYER", latin1Text("2004")) + frame23("TDAT", latin1Text("1206")) +
               frame23("TIME", latin1Text("1030"))),
    tag(2, frame22("TYE", latin1Text("2004")) + frame22("TDA", latin1Text("1206")) +
               frame22("TIM", latin1Text("1030"))),
  };
  for(const ByteVector &data : tags) {
    SCOPED_TRACE(int(data[3]));
    ReadTag read(data);
    const FrameList &tdrc = read.tag.frameList("TDRC");
    ASSERT_EQ(1U, tdrc.size());
    EXPECT_EQ(String("2004-06-12T10:30"), tdrc.front()->toString());
    EXPECT_EQ(2004U, read.tag.year());

    // The date and time frames are not written back.
    const ByteVector rendered = read.tag.render();
    EXPECT_NE(-1, rendered.find("TDRC"));
    EXPECT_EQ(-1, rendered.find("TDA"));
    EXPECT_EQ(-1, rendered.find("TIM"));
  }
}

// A frame the tag cannot read ends the tag, but the frames before it are
// still combined: otherwise a save would drop the date and time.
TEST(FrameFactory, rebuildsRecordingTimeWhenALaterFrameCannotBeRead)
{
  const ByteVector frames = frame23("TYER", latin1Text("2004")) +
                            frame23("TDAT", latin1Text("1206")) +
                            frame23("TIME", latin1Text("1030"));
  const ByteVector broken[] = {
    frame23("ti!2", latin1Text("bad identifier")),
    // A frame whose size runs past the tag.
    ByteVector("TIT2\x00\x00\x10\x00\x00\x00"
               "ab",
               12),
  };
  for(const ByteVector &tail : broken) {
    ReadTag read(tag(3, frames + tail));
    const FrameList &tdrc = read.tag.frameList("TDRC");
    ASSERT_EQ(1U, tdrc.size());
    EXPECT_EQ(String("2004-06-12T10:30"), tdrc.front()->toString());
  }
}

TEST(FrameFactory, keepsBareYearWithoutDate)
{
  struct Case
  {
    const char *name;
    ByteVector frames;
  };
  const Case cases[] = {
    { "time without date",
      frame23("TYER", latin1Text("2004")) + frame23("TIME", latin1Text("1030")) },
    { "date of three digits",
      frame23("TYER", latin1Text("2004")) + frame23("TDAT", latin1Text("120")) },
    { "two years", frame23("TYER", latin1Text("2004")) + frame23("TYER", latin1Text("2005")) +
                       frame23("TDAT", latin1Text("1206")) },
    // 2.3 flag 0x40: an encrypted date is no date.
    { "encrypted date", frame23("TYER", latin1Text("2004")) + frame23("TDAT",
                                                                      ByteVector("\0"
                                                                                 "1206",
                                                                                 5),
                                                                      0x0040) },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ReadTag read(tag(3, c.frames));
    const FrameList &tdrc = read.tag.frameList("TDRC");
    ASSERT_FALSE(tdrc.isEmpty());
    EXPECT_EQ(String("2004"), tdrc.front()->toString());
    const ByteVector rendered = read.tag.render();
    EXPECT_EQ(-1, rendered.find("TIME"));
  }
}

TEST(FrameFactory, leavesVersion24DatesAlone)
{
  // In a 2.4 tag TDAT is just an unknown frame, and TDRC is not touched.
  const ByteVector frames =
      frame24("TDRC", latin1Text("2004")) + frame24("TDAT", latin1Text("1206"));
  ReadTag read(tag(4, frames));
  EXPECT_EQ(String("2004"), read.tag.frameList("TDRC").front()->toString());
  EXPECT_FALSE(read.tag.frameList("TDAT").front()->header()->tagAlterPreservation());
}
