/*
 * Checks how a comments frame moves between raw COMM bytes, its getters and the property map.
 * Input comes from setters followed by render(), or from handmade bodies that frame() wraps in a
 * header, so reading and writing can be tested apart. Offsets count from the frame start: byte 10
 * is the encoding, 11 to 13 the language, then come the description, its delimiter and the text.
 */
#include <gtest/gtest.h>

#include "../frametestutil.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/id3v2/frames/commentsframe.h"
#include "orvalo/id3v2/id3v2tag.h"

using namespace Orvalo;
using namespace FrameTestUtil;

TEST(CommentsFrame, roundTripsInEveryEncoding)
{
  const String description("Notes \xc5\x81", String::UTF8);
  const String body("Caf\xc3\xa9 au lait\nsecond line", String::UTF8);
  // Latin-1 is left out because the description holds U+0141, which it cannot store; render()
  // would widen it and the check of byte 10 would fail.
  const String::Type encodings[] = { String::UTF16, String::UTF16BE, String::UTF8 };
  for(String::Type t : encodings) {
    SCOPED_TRACE(t);
    ID3v2::CommentsFrame f(t);
    f.setLanguage("deu");
    f.setDescription(description);
    f.setText(body);
    const ByteVector rendered = f.render();
    EXPECT_EQ(static_cast<char>(t), rendered[10]);
    EXPECT_EQ(text("deu"), rendered.mid(11, 3));

    ID3v2::CommentsFrame back(rendered);
    EXPECT_EQ(t, back.textEncoding());
    EXPECT_EQ(text("deu"), back.language());
    EXPECT_EQ(description, back.description());
    EXPECT_EQ(body, back.text());
    EXPECT_EQ(rendered, back.render());
  }

  const ByteVector latin = frame("COMM", bytes({ 0, 'e', 'n', 'g', 'd', 0, 'c', 'a', 'f', 0xE9 }));
  ID3v2::CommentsFrame f(latin);
  EXPECT_EQ(String::Latin1, f.textEncoding());
  EXPECT_EQ(String("d"), f.description());
  EXPECT_EQ(String("caf\xe9", String::Latin1), f.text());
  EXPECT_EQ(latin, f.render());
}

TEST(CommentsFrame, readsOnlyBodiesWithDescriptionAndText)
{
  struct Case
  {
    const char *name;
    ByteVector body;
    bool read;
    const char *description;
    const char *text;
  };
  // In the UTF-16 case the first two adjacent zeros are the high byte of 'd' and half of the
  // delimiter. A search that ignored code units would split one byte early; the aligned split
  // leaves FF FE 00 01, which is U+0100.
  const Case cases[] = {
    { "empty description", bytes({ 0, 'e', 'n', 'g', 0, 'h', 'i' }), true, "", "hi" },
    { "later delimiters stay in the text", bytes({ 0, 'e', 'n', 'g', 'd', 0, 'a', 0, 'b' }), true,
      "d", "a" },
    { "utf-16 delimiter on a code unit",
      bytes({ 1, 'e', 'n', 'g', 0xFF, 0xFE, 'd', 0, 0, 0, 0xFF, 0xFE, 0, 1 }), true, "d",
      "\xc4\x80" },
    { "too short", bytes({ 0, 'e', 'n' }), false, "", "" },
    { "no text", bytes({ 0, 'e', 'n', 'g', 'd', 0 }), false, "", "" },
    { "no delimiter", bytes({ 0, 'e', 'n', 'g', 'd' }), false, "", "" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ID3v2::CommentsFrame f(frame("COMM", c.body));
    EXPECT_EQ(String(c.description, String::UTF8), f.description());
    EXPECT_EQ(String(c.text, String::UTF8), f.text());
  }
}

TEST(CommentsFrame, writesLanguagesOfOtherLengthsAsXXX)
{
  ID3v2::CommentsFrame f;
  f.setText("x");
  EXPECT_EQ(bytes({ 0, 'X', 'X', 'X', 0, 'x' }), f.render().mid(10));
  // A code that is too short is replaced as a whole when rendered, while a longer one is cut to
  // its first three letters.
  f.setLanguage("de");
  EXPECT_EQ(text("XXX"), f.render().mid(11, 3));
  f.setLanguage("engl");
  EXPECT_EQ(text("eng"), f.language());
}

TEST(CommentsFrame, widensForDescriptionOrText)
{
  ID3v2::CommentsFrame f(String::Latin1);
  f.setDescription("plain");
  // The description fits Latin-1, so the text alone forces the change: to UTF-8 (3) at first, and
  // to UTF-16 (1) once the header says version 3.
  f.setText(String(L"\x0141", String::UTF16BE));
  EXPECT_EQ(3, f.render()[10]);
  f.header()->setVersion(3);
  EXPECT_EQ(1, f.render()[10]);
}

TEST(CommentsFrame, mapsToCommentKeys)
{
  struct Case
  {
    const char *description;
    const char *key;
  };
  const Case cases[] = { { "", "COMMENT" },
                         { "comment", "COMMENT" },
                         { "notes", "COMMENT:NOTES" } };
  for(const auto &c : cases) {
    ID3v2::CommentsFrame f;
    f.setDescription(c.description);
    f.setText("hello");
    const PropertyMap m = f.asProperties();
    ASSERT_EQ(1U, m.size()) << c.description;
    EXPECT_EQ(StringList("hello"), m[c.key]) << c.description;
  }
}

TEST(CommentsFrame, findByDescriptionMatchesExactly)
{
  ID3v2::Tag tag;
  auto *a = new ID3v2::CommentsFrame();
  a->setDescription("x");
  auto *b = new ID3v2::CommentsFrame();
  tag.addFrame(a);
  tag.addFrame(b);
  // The frame described as "x" was added first, so getting b shows that an empty string is matched
  // as a description and is not a wildcard.
  EXPECT_EQ(b, ID3v2::CommentsFrame::findByDescription(&tag, ""));
  EXPECT_EQ(a, ID3v2::CommentsFrame::findByDescription(&tag, "x"));
  EXPECT_EQ(nullptr, ID3v2::CommentsFrame::findByDescription(&tag, "X"));
}
