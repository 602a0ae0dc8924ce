/*
 * Covers the two kinds of URL frame. In the plain kind the whole body is the URL, with no encoding
 * byte; in WXXX an encoding byte, a description and a delimiter come before it. The encoding
 * applies to the description alone, so the URL stays in single bytes behind either width of
 * delimiter. Frames are parsed from raw bytes or filled through their setters, then checked in
 * their fields, in render() and as properties.
 */
#include <gtest/gtest.h>

#include "../frametestutil.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/id3v2/frames/urllinkframe.h"
#include "orvalo/id3v2/id3v2tag.h"

using namespace Orvalo;
using namespace FrameTestUtil;

TEST(UrlLinkFrame, bodyIsTheUrl)
{
  const ByteVector data = frame("WOAR", text("http://example.org/a"));
  ID3v2::UrlLinkFrame f(data);
  EXPECT_EQ(String("http://example.org/a"), f.url());
  EXPECT_EQ(String("http://example.org/a"), f.toString());
  EXPECT_EQ(data, f.render());

  f.setText("http://b");
  // The expected frame carries the size of the new, shorter body, so the size must be worked out
  // again on rendering.
  EXPECT_EQ(frame("WOAR", text("http://b")), f.render());

  const PropertyMap m = f.asProperties();
  EXPECT_EQ(StringList("http://b"), m["ARTISTWEBPAGE"]);

  ID3v2::UrlLinkFrame odd(frame("WXYZ", text("u")));
  EXPECT_TRUE(odd.asProperties().isEmpty());
  EXPECT_EQ(StringList("WXYZ"), odd.asProperties().unsupportedData());
}

TEST(UserUrlLinkFrame, roundTripsInEveryEncoding)
{
  const String description("Caf\xc3\xa9 \xc5\x81", String::UTF8);
  // Latin-1 is missing because U+0141 in the description does not fit it; it gets a plain ASCII
  // body below.
  const String::Type encodings[] = { String::UTF16, String::UTF16BE, String::UTF8 };
  for(String::Type t : encodings) {
    SCOPED_TRACE(t);
    ID3v2::UserUrlLinkFrame f(t);
    f.setDescription(description);
    f.setUrl("http://example.org/");
    const ByteVector rendered = f.render();
    EXPECT_EQ(static_cast<char>(t), rendered[10]);
    // The delimiter is one zero byte for UTF-8 and two for both UTF-16 encodings.
    EXPECT_TRUE(rendered.endsWith(ID3v2::Frame::textDelimiter(t) + text("http://example.org/")));

    ID3v2::UserUrlLinkFrame back(rendered);
    EXPECT_EQ(t, back.textEncoding());
    EXPECT_EQ(description, back.description());
    EXPECT_EQ(String("http://example.org/"), back.url());
    EXPECT_EQ(rendered, back.render());
  }

  ID3v2::UserUrlLinkFrame latin(
      frame("WXXX", bytes({ 0, 's', 'h', 'o', 'p', 0 }) + text("http://s")));
  EXPECT_EQ(String::Latin1, latin.textEncoding());
  EXPECT_EQ(String("shop"), latin.description());
  EXPECT_EQ(String("http://s"), latin.url());
  EXPECT_EQ(String("[shop] http://s"), latin.toString());
}

TEST(UserUrlLinkFrame, utf16DescriptionEndsOnACodeUnit)
{
  // The zero byte pair at an odd distance is inside the text, not its end.
  ID3v2::UserUrlLinkFrame f(
      frame("WXXX", bytes({ 1, 0xFF, 0xFE, 'a', 0, 0, 1, 0, 0 }) + text("u")));
  // Behind the mark the code units are 61 00, 00 01 and 00 00: "a", U+0100 and the end. Stopping
  // at the first two zeros in a row would cut the description short and push its remaining bytes
  // into the URL.
  EXPECT_EQ(String(L"a\x0100", String::UTF16BE), f.description());
  EXPECT_EQ(String("u"), f.url());
}

TEST(UserUrlLinkFrame, bodyWithoutDelimiterChangesNothing)
{
  ID3v2::UserUrlLinkFrame f(frame("WXXX", bytes({ 0 }) + text("no end")));
  EXPECT_TRUE(f.description().isEmpty());
  EXPECT_TRUE(f.url().isEmpty());

  // Here the text also breaks off in the middle of a code unit.
  ID3v2::UserUrlLinkFrame g(frame("WXXX", bytes({ 1, 0xFF, 0xFE, 'a' })));
  EXPECT_TRUE(g.description().isEmpty());
  EXPECT_TRUE(g.url().isEmpty());
}

TEST(UserUrlLinkFrame, mapsToUrlKeys)
{
  struct Case
  {
    const char *description;
    const char *key;
  };
  // An empty description and "url" share the bare key; another description is upper-cased behind
  // "URL:".
  const Case cases[] = { { "", "URL" }, { "url", "URL" }, { "Shop", "URL:SHOP" } };
  for(const auto &c : cases) {
    ID3v2::UserUrlLinkFrame f;
    f.setDescription(c.description);
    f.setUrl("http://x");
    const PropertyMap m = f.asProperties();
    ASSERT_EQ(1U, m.size()) << c.description;
    EXPECT_EQ(StringList("http://x"), m[c.key]) << c.description;
  }
}

TEST(UserUrlLinkFrame, findMatchesTheDescriptionExactly)
{
  ID3v2::Tag tag;
  auto *a = new ID3v2::UserUrlLinkFrame();
  a->setDescription("Shop");
  tag.addFrame(a);
  EXPECT_EQ(a, ID3v2::UserUrlLinkFrame::find(&tag, "Shop"));
  // The lookup compares the stored description, not the upper-cased property key.
  EXPECT_EQ(nullptr, ID3v2::UserUrlLinkFrame::find(&tag, "shop"));
}
