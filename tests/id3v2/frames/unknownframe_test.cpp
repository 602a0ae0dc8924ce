#include <gtest/gtest.h>

#include "../frametestutil.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/id3v2/frames/unknownframe.h"

using namespace Orvalo;
using namespace FrameTestUtil;

namespace {

// An unknown frame read the way the factory reads one: header of the tag's
// version, then the body.
class ReadUnknownFrame : public ID3v2::UnknownFrame
{
public:
  ReadUnknownFrame(const ByteVector &data, unsigned int version) :
    UnknownFrame(data, new Header(data, version))
  {}
};

} // namespace

TEST(UnknownFrame, keepsTheBodyAsRead)
{
  const ByteVector data = frame("XYZ1", bytes({ 0, 1, 2, 0xFF, 0 }));
  ID3v2::UnknownFrame f(data);
  EXPECT_EQ(bytes({ 0, 1, 2, 0xFF, 0 }), f.data());
  EXPECT_TRUE(f.toString().isEmpty());
  EXPECT_EQ(data, f.render());

  const PropertyMap m = f.asProperties();
  EXPECT_TRUE(m.isEmpty());
  EXPECT_EQ(StringList("UNKNOWN/XYZ1"), m.unsupportedData());

  ReadUnknownFrame v3(frame("XYZ1", text("abc"), 3), 3);
  EXPECT_EQ(frame("XYZ1", text("abc"), 3), v3.render());
}

TEST(UnknownFrame, compressedBodyIsWrittenBackInflated)
{
  // The compressed body "x" with its decompressed size in front.
  const ByteVector packed = bytes({ 0x78, 0x9C, 0xAB, 0x00, 0x00, 0x00, 0x79, 0x00, 0x79 });
  ReadUnknownFrame f(frame("XYZ1", bytes({ 0, 0, 0, 1 }) + packed, 3, 0, 0x80), 3);
  EXPECT_EQ(text("x"), f.data());
  EXPECT_EQ(frame("XYZ1", text("x"), 3), f.render());
}

// Encrypted frames cannot be decoded; they are written back with the flags
// and flag bytes they need, in the layout of the version being written.
TEST(UnknownFrame, encryptedFrameStaysEncryptedAcrossVersions)
{
  const ByteVector payload = bytes({ 0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x11 });
  const unsigned char method = 0x81, group = 0x92;

  // Version 2.3: decompressed size, method, group symbol.
  const ByteVector v3Body = ByteVector::fromUInt(300, true) + bytes({ method, group }) + payload;
  const ByteVector v3Frame = frame("PRIV", v3Body, 3, 0, 0xE0);
  // Version 2.4: group symbol, method, data length.
  const ByteVector v4Body = bytes({ group, method }) + ID3v2::SynchData::fromUInt(300) + payload;
  const ByteVector v4Frame = frame("PRIV", v4Body, 4, 0, 0x4D);

  ReadUnknownFrame f(v3Frame + frame("TPE1", bytes({ 0, 'A' }), 3), 3);
  EXPECT_TRUE(f.header()->encryption());
  EXPECT_EQ(v3Body, f.data());
  EXPECT_EQ(v3Frame, f.render());

  f.header()->setVersion(4);
  EXPECT_EQ(v4Frame, f.render());

  ReadUnknownFrame g(v4Frame, 4);
  EXPECT_EQ(v4Frame, g.render());
  g.header()->setVersion(3);
  EXPECT_EQ(v3Frame, g.render());
}

TEST(UnknownFrame, encryptedFrameWithoutDataLengthKeepsItsLayout)
{
  const ByteVector payload = text("secret");
  const ByteVector v3Frame = frame("TIT2", bytes({ 0x80 }) + payload, 3, 0, 0x40);
  const ByteVector v4Frame = frame("TIT2", bytes({ 0x80 }) + payload, 4, 0, 0x04);

  ReadUnknownFrame f(v3Frame, 3);
  EXPECT_EQ(v3Frame, f.render());
  f.header()->setVersion(4);
  EXPECT_EQ(v4Frame, f.render());
}

TEST(UnknownFrame, encryptedFrameCutShortIsNotWritten)
{
  // Compression and encryption announce five flag bytes; there are three.
  ReadUnknownFrame f(frame("PRIV", bytes({ 0, 0, 1 }), 3, 0, 0xC0), 3);
  EXPECT_EQ(bytes({ 0, 0, 1 }), f.data());
  const ByteVector rendered = f.render();
  EXPECT_EQ(10U, rendered.size());
  EXPECT_EQ(0, rendered[9]);
}
