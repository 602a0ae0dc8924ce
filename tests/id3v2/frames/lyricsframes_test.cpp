/*
 * Checks how lyrics frames with and without timing are read, rendered and mapped, using handmade
 * bodies for exact byte layouts and fixtures for data from real files. Handmade bodies pass
 * through frame(), which adds the header, and go into a constructor or setData(); many are then
 * compared with render() as hex. Bodies that begin with encoding 0 are built with an explicit
 * length, since a plain C string would end at that first zero byte.
 */
#include <gtest/gtest.h>

#include "orvalo/id3v2/frames/synchronizedlyricsframe.h"
#include "orvalo/id3v2/frames/unsynchronizedlyricsframe.h"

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

TEST(UnsynchronizedLyricsFrame, mapsDescriptionToLyricsKey)
{
  struct Case
  {
    const char *description;
    const char *key;
  };
  // A description equal to the key name in either case adds no suffix, so "lyrics" maps to the
  // same key as an empty one; others are appended in upper case.
  const Case cases[] = {
    { "", "LYRICS" },
    { "LYRICS", "LYRICS" },
    { "lyrics", "LYRICS" },
    { "Intro", "LYRICS:INTRO" },
  };
  for(const Case &c : cases) {
    UnsynchronizedLyricsFrame lyrics(
        frame("USLT", ByteVector("\0eng", 4) + text(c.description) + bytes({ 0 }) + text("words")));
    const PropertyMap map = lyrics.asProperties();
    EXPECT_EQ(StringList("words"), map.value(c.key, StringList())) << c.description;
    EXPECT_EQ(1u, map.size()) << c.description;
  }
}

TEST(UnsynchronizedLyricsFrame, readsAndRendersUtf16WithOwnMarks)
{
  // Description and text each start with their own FF FE mark, and the exact comparison at the end
  // requires render() to write both again. FC 00 read as little-endian is U+00FC.
  const ByteVector body = bytes({ 1 }) + text("deu") + bytes({ 0xff, 0xfe, 'I', 0, 0, 0 }) +
                          bytes({ 0xff, 0xfe, 0xfc, 0, 'b', 0 });
  UnsynchronizedLyricsFrame lyrics(frame("USLT", body));
  EXPECT_EQ(String::UTF16, lyrics.textEncoding());
  EXPECT_EQ(ByteVector("deu"), lyrics.language());
  EXPECT_EQ(String("I"), lyrics.description());
  // The literal is split because 'b' is a hex digit and would otherwise be taken into the escape
  // before it.
  EXPECT_EQ(utf8("\xc3\xbc"
                 "b"),
            lyrics.text());
  EXPECT_EQ(hex(frame("USLT", body)), hex(lyrics.render()));
}

TEST(UnsynchronizedLyricsFrame, ignoresBodiesWithoutDescriptionOrText)
{
  // Under 5 bytes, or a description without a text after it.
  for(const ByteVector &body : { ByteVector("\0eng", 4), ByteVector("\0engdesc\0", 9) }) {
    // The text is set beforehand to show that a rejected body leaves the frame as it was. In the
    // second body "desc" is well formed, yet it must not be stored either.
    UnsynchronizedLyricsFrame lyrics(String::UTF8);
    lyrics.setText("kept");
    lyrics.setData(frame("USLT", body));
    EXPECT_EQ(String("kept"), lyrics.text());
    EXPECT_EQ(String(), lyrics.description());
  }
}

TEST(UnsynchronizedLyricsFrame, rendersLanguageOfOtherLengthAsXXX)
{
  UnsynchronizedLyricsFrame lyrics;
  lyrics.setLanguage("de");
  lyrics.setText("t");
  // The six bytes are the encoding, the substituted language, the terminator of the empty
  // description and the text.
  EXPECT_EQ(hex(frame("USLT", ByteVector("\0XXX\0t", 6))), hex(lyrics.render()));
  lyrics.setLanguage("english");
  EXPECT_EQ(ByteVector("eng"), lyrics.language());
}

TEST(UnsynchronizedLyricsFrame, widensLatin1ForTheVersion)
{
  UnsynchronizedLyricsFrame lyrics(String::Latin1);
  lyrics.setLanguage("eng");
  // U+266A does not fit Latin-1, so render() picks another encoding: UTF-8 at first, and UTF-16
  // for version 3, which has no UTF-8.
  lyrics.setText(utf8("\xe2\x99\xaa"));
  EXPECT_EQ(String::UTF8, static_cast<String::Type>(lyrics.render().at(10)));
  lyrics.header()->setVersion(3);
  EXPECT_EQ(String::UTF16, static_cast<String::Type>(lyrics.render().at(10)));
}

TEST(UnsynchronizedLyricsFrame, findsByExactDescription)
{
  FixtureTag fixture("lyrics-v24.mp3");
  UnsynchronizedLyricsFrame *intro =
      UnsynchronizedLyricsFrame::findByDescription(&fixture.tag, "Intro");
  ASSERT_NE(nullptr, intro);
  EXPECT_EQ(ByteVector("deu"), intro->language());
  EXPECT_EQ(nullptr, UnsynchronizedLyricsFrame::findByDescription(&fixture.tag, "intro"));
  EXPECT_EQ(nullptr, UnsynchronizedLyricsFrame::findByDescription(&fixture.tag, "Chords"));
}

TEST(SynchronizedLyricsFrame, readsAndRendersTimedEntries)
{
  // After the language come the timestamp format (2), the content type (1) and an empty
  // description. An entry is a terminated text and a 4-byte big-endian time, so the first zero in
  // each group ends the text and 03 E8 gives 1000.
  const ByteVector body = ByteVector("\0eng\x02\x01\0", 7) + text("a") +
                          bytes({ 0, 0, 0, 0x03, 0xe8 }) + text("b") +
                          bytes({ 0, 0, 0, 0x07, 0xd0 });
  SynchronizedLyricsFrame lyrics(frame("SYLT", body));
  EXPECT_EQ(String(), lyrics.description());
  EXPECT_EQ(SynchronizedLyricsFrame::AbsoluteMilliseconds, lyrics.timestampFormat());
  EXPECT_EQ(SynchronizedLyricsFrame::Lyrics, lyrics.type());
  const SynchronizedLyricsFrame::SynchedTextList entries = lyrics.synchedText();
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ(1000u, entries.front().time);
  EXPECT_EQ(String("a"), entries.front().text);
  EXPECT_EQ(2000u, entries.back().time);
  EXPECT_EQ(String("b"), entries.back().text);
  EXPECT_EQ(hex(frame("SYLT", body)), hex(lyrics.render()));
}

TEST(SynchronizedLyricsFrame, unmarkedUtf16EntriesFollowTheDescription)
{
  // The description is marked little-endian; the entries carry no mark.
  const ByteVector body = ByteVector("\x01"
                                     "eng\x02\x01",
                                     6) +
                          bytes({ 0xff, 0xfe, 'd', 0, 0, 0 }) + bytes({ 'x', 0x01, 0, 0 }) +
                          bytes({ 0, 0, 0, 5 }) + bytes({ 0xfe, 0xff, 0x01, 'y', 0, 0 }) +
                          bytes({ 0, 0, 0, 6 });
  // The first entry, 78 01, has no mark and takes the little-endian order of the description,
  // giving U+0178; read as big-endian it would be U+7801. The second starts with FE FF, so 01 79
  // is U+0179.
  SynchronizedLyricsFrame lyrics(frame("SYLT", body));
  EXPECT_EQ(String("d"), lyrics.description());
  const SynchronizedLyricsFrame::SynchedTextList entries = lyrics.synchedText();
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ(String(L"\u0178", String::UTF16BE), entries.front().text);
  EXPECT_EQ(5u, entries.front().time);
  // A mark of its own wins.
  EXPECT_EQ(String(L"\u0179", String::UTF16BE), entries.back().text);
}

TEST(SynchronizedLyricsFrame, stopsAtAnEntryWithoutTime)
{
  // The last three zeros are the terminator of "b" and only two of the four time bytes. That entry
  // is dropped, while the complete one before it is kept.
  const ByteVector body = ByteVector("\0eng\x02\x01\0", 7) + text("a") + bytes({ 0, 0, 0, 0, 1 }) +
                          text("b") + bytes({ 0, 0, 0 });
  SynchronizedLyricsFrame lyrics(frame("SYLT", body));
  ASSERT_EQ(1u, lyrics.synchedText().size());
  EXPECT_EQ(1u, lyrics.synchedText().front().time);
}

TEST(SynchronizedLyricsFrame, readsFixturesOfBothVersions)
{
  for(const char *name : { "lyrics-v24.mp3", "lyrics-v23.mp3" }) {
    SCOPED_TRACE(name);
    FixtureTag fixture(name);
    const FrameList &frames = fixture.tag.frameList("SYLT");
    ASSERT_EQ(2u, frames.size());
    // The two frames are told apart by their description, not by their order: the one without a
    // description holds the words. The null checks after the loop catch a fixture where both fall
    // on the same side.
    const SynchronizedLyricsFrame *words = nullptr;
    const SynchronizedLyricsFrame *chords = nullptr;
    for(Frame *f : frames) {
      auto *s = dynamic_cast<SynchronizedLyricsFrame *>(f);
      ASSERT_NE(nullptr, s);
      (s->description().isEmpty() ? words : chords) = s;
    }
    ASSERT_NE(nullptr, words);
    ASSERT_NE(nullptr, chords);

    // The size is asserted before the entries are indexed, since a shorter list would be read past
    // its end.
    ASSERT_EQ(3u, words->synchedText().size());
    EXPECT_EQ(utf8("two \xe2\x99\xaa"), words->synchedText()[1].text);
    EXPECT_EQ(250u, words->synchedText()[1].time);
    EXPECT_EQ(750u, words->synchedText()[2].time);
    EXPECT_EQ(SynchronizedLyricsFrame::AbsoluteMilliseconds, words->timestampFormat());

    EXPECT_EQ(String("Chords"), chords->toString());
    EXPECT_EQ(SynchronizedLyricsFrame::Chord, chords->type());
    EXPECT_EQ(SynchronizedLyricsFrame::AbsoluteMpegFrames, chords->timestampFormat());
    ASSERT_EQ(2u, chords->synchedText().size());
    EXPECT_EQ(utf8("C\xe2\x99\xaf"), chords->synchedText().back().text);
    // This time counts MPEG frames, not milliseconds, as the format checked above says; the number
    // is returned without conversion.
    EXPECT_EQ(12u, chords->synchedText().back().time);
  }
}

TEST(UnsynchronizedLyricsFrame, readsFixturesOfBothVersions)
{
  for(const char *name : { "lyrics-v24.mp3", "lyrics-v23.mp3" }) {
    SCOPED_TRACE(name);
    FixtureTag fixture(name);
    // Both versions must give the same keys and texts, whatever encoding the file stores them in.
    // The split literals below keep the letters 'e' and 'a' out of the hex escapes before them.
    const PropertyMap map = fixture.tag.properties();
    EXPECT_EQ(StringList("First line\nSecond line"), map.value("LYRICS", StringList()));
    EXPECT_EQ(StringList(utf8("Gr\xc3\xbc\xc3\x9f"
                              "e \xe2\x80\x94 hallo")),
              map.value("LYRICS:INTRO", StringList()));
    EXPECT_EQ(StringList(utf8("\xc3\x87"
                              "a va \xe2\x99\xab")),
              map.value("LYRICS:REFRAIN", StringList()));
  }

  FixtureTag eyed3("eyed3-v24.mp3");
  auto *words = UnsynchronizedLyricsFrame::findByDescription(&eyed3.tag, "Words");
  ASSERT_NE(nullptr, words);
  // The final line break belongs to the text and must survive reading; only a terminator may be
  // dropped.
  EXPECT_EQ(String("Line one\nLine two\n"), words->text());
  EXPECT_EQ(ByteVector("eng"), words->language());
}
