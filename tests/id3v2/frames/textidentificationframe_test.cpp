/*
 * Exercises text frames and the user-defined TXXX kind from both ends: raw bytes that frame()
 * wraps in a header are parsed, and frames built from an identifier and an encoding are filled
 * with setText() and rendered. What comes out is compared in fieldList(), render() or
 * asProperties(). The frame header takes ten bytes here, so byte 10 of a rendered frame is the
 * encoding byte and the text starts at byte 11. The encoding a frame stores and the one it writes
 * can differ, because render() also looks at the header's version and at the characters.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../frametestutil.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/id3v2/frames/textidentificationframe.h"
#include "orvalo/id3v2/id3v2tag.h"

using namespace Orvalo;
using namespace FrameTestUtil;

namespace {

// Items are decoded as UTF-8, so "\xc3\xa9" becomes the single character U+00E9. An empty item
// stays in the list: list({ "" }) has one field and is not equal to StringList().
StringList list(std::initializer_list<const char *> items)
{
  StringList l;
  for(const char *s : items)
    l.append(String(s, String::UTF8));
  return l;
}

} // namespace

// Each encoding renders to its own bytes and reads back to the same fields.
TEST(TextIdentificationFrame, roundTripsInEveryEncoding)
{
  // The second field holds U+0141 and U+017A, which Latin-1 lacks, so that encoding is tested
  // apart with other fields. Its "d" is written as \x64 because a plain d would be read as one
  // more hex digit of \xb3.
  const StringList fields = list({ "Caf\xc3\xa9 Noir", "\xc5\x81\xc3\xb3\x64\xc5\xba", "x" });
  struct Case
  {
    String::Type encoding;
    ByteVector firstFieldBytes;
  };
  // Only the first four characters of "Café Noir" are compared. UTF-16 puts the mark FF FE in
  // front and writes the low byte first; UTF-16BE has no mark and writes the high byte first.
  const Case cases[] = {
    { String::UTF16, bytes({ 0xFF, 0xFE, 'C', 0, 'a', 0, 'f', 0, 0xE9, 0 }) },
    { String::UTF16BE, bytes({ 0, 'C', 0, 'a', 0, 'f', 0, 0xE9 }) },
    { String::UTF8, text("Caf\xc3\xa9") },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.encoding);
    ID3v2::TextIdentificationFrame f(ByteVector("TPE1"), c.encoding);
    f.setText(fields);
    const ByteVector rendered = f.render();
    // The enum value itself is the byte in the frame, so the numbering of String::Type is part of
    // the file format.
    EXPECT_EQ(static_cast<char>(c.encoding), rendered[10]);
    EXPECT_EQ(c.firstFieldBytes, rendered.mid(11, c.firstFieldBytes.size()));

    ID3v2::TextIdentificationFrame back(rendered);
    EXPECT_EQ(ByteVector("TPE1"), back.frameID());
    EXPECT_EQ(c.encoding, back.textEncoding());
    EXPECT_EQ(fields, back.fieldList());
    // Reading must not lose anything that render() needs: the same fields in the same encoding
    // give the same bytes.
    EXPECT_EQ(rendered, back.render());
  }

  // Latin-1 holds only Latin-1 fields.
  const StringList latin = list({ "Caf\xc3\xa9", "Noir" });
  ID3v2::TextIdentificationFrame f(ByteVector("TPE1"), String::Latin1);
  f.setText(latin);
  const ByteVector rendered = f.render();
  // A single zero separates the two fields and none follows the last one.
  EXPECT_EQ(frame("TPE1", bytes({ 0, 'C', 'a', 'f', 0xE9, 0, 'N', 'o', 'i', 'r' })), rendered);
  ID3v2::TextIdentificationFrame back(rendered);
  EXPECT_EQ(latin, back.fieldList());
  EXPECT_EQ(String::Latin1, back.textEncoding());
}

// Zeros at the end count as padding, and an empty field between two others is dropped too. That
// holds for ordinary text frames like TPE1; TIPL, TMCL and TXXX keep empty fields, because there a
// field's position gives it its meaning.
TEST(TextIdentificationFrame, readsFieldsAndIgnoresTrailingZeros)
{
  struct Case
  {
    const char *name;
    ByteVector body;
    StringList fields;
  };
  // UTF-16 padding has to be cut in whole code units. In 41 00 00 00 the first pair is "A" and the
  // second is padding; cutting zero bytes one at a time would leave a lone 41. A field without a
  // mark follows the mark before it: 'B' 0 is "B" after FF FE, and 0 'B' is "B" after FE FF.
  const Case cases[] = {
    { "latin-1 with terminator", bytes({ 0, 'A', 0, 'B', 0, 0 }), list({ "A", "B" }) },
    { "utf-16 fields after the first take its byte order",
      bytes({ 1, 0xFF, 0xFE, 'A', 0, 0, 0, 'B', 0 }), list({ "A", "B" }) },
    { "utf-16 big-endian mark", bytes({ 1, 0xFE, 0xFF, 0, 'A', 0, 0, 0, 'B' }),
      list({ "A", "B" }) },
    { "utf-16 fields with their own marks",
      bytes({ 1, 0xFF, 0xFE, 'A', 0, 0, 0, 0xFE, 0xFF, 0, 'B', 0, 0 }), list({ "A", "B" }) },
    { "utf-16 keeps a last unit ending in zero", bytes({ 1, 0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00 }),
      list({ "A" }) },
    // Without any mark (as older FFmpeg versions wrote): little-endian.
    { "utf-16 without marks", bytes({ 1, 'A', 0, 0, 0, 'B', 0 }), list({ "A", "B" }) },
    { "utf-16 without a first mark, then a marked field",
      bytes({ 1, 'A', 0, 0, 0, 0xFE, 0xFF, 0, 'B' }), list({ "A", "B" }) },
    { "utf-16be", bytes({ 2, 0, 'A', 0, 0, 0, 'B', 0, 0 }), list({ "A", "B" }) },
    { "utf-8", bytes({ 3, 0xC3, 0xA9, 0, 'B' }), list({ "\xc3\xa9", "B" }) },
    { "empty fields are skipped", bytes({ 0, 'A', 0, 0, 'B' }), list({ "A", "B" }) },
    { "only zeros", bytes({ 0, 0, 0 }), StringList() },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ID3v2::TextIdentificationFrame f(frame("TPE1", c.body));
    EXPECT_EQ(c.fields, f.fieldList());
  }

  ID3v2::TextIdentificationFrame f(frame("TPE1", bytes({ 0, 'A', 0, 'B', 0, 0 })));
  // The padding is not written back, so a frame that was read and left alone can still come out
  // shorter.
  EXPECT_EQ(frame("TPE1", bytes({ 0, 'A', 0, 'B' })), f.render());
  EXPECT_EQ(String("A B"), f.toString());
}

TEST(TextIdentificationFrame, tooShortBodyChangesNothing)
{
  // The byte 3 would select UTF-8, but a body without any text is left unparsed, so even the
  // encoding keeps its Latin-1 default.
  ID3v2::TextIdentificationFrame f(frame("TPE1", bytes({ 3 })));
  EXPECT_TRUE(f.fieldList().isEmpty());
  EXPECT_EQ(String::Latin1, f.textEncoding());
}

// U+0141 does not fit Latin-1, so render() widens the text as it writes. Version 2.4 gets UTF-8
// (C5 81), while version 2.3, which has no UTF-8, gets little-endian UTF-16 with a mark (41 01
// after FF FE).
TEST(TextIdentificationFrame, widensLatin1PerVersion)
{
  ID3v2::TextIdentificationFrame f(ByteVector("TIT2"), String::Latin1);
  f.setText(String(L"\x0141", String::UTF16BE));

  const ByteVector v4 = f.render();
  EXPECT_EQ(bytes({ 3, 0xC5, 0x81 }), v4.mid(10));

  // Only the header changes between the two calls, so the version has to be set before render()
  // for it to count.
  f.header()->setVersion(3);
  const ByteVector v3 = f.render();
  EXPECT_EQ(bytes({ 1, 0xFF, 0xFE, 0x41, 0x01 }), v3.mid(10));
  // The stored encoding is only a wish.
  EXPECT_EQ(String::Latin1, f.textEncoding());
}

// Encoding bytes 2 and 3 exist only from version 2.4 on. A 2.3 frame falls back to UTF-16 with a
// mark, even for plain ASCII that Latin-1 could hold.
TEST(TextIdentificationFrame, version3WritesUtf16ForEncodingsItLacks)
{
  const String::Type requested[] = { String::UTF8, String::UTF16BE };
  for(String::Type t : requested) {
    ID3v2::TextIdentificationFrame f(ByteVector("TIT2"), t);
    f.setText("ab");
    f.header()->setVersion(3);
    EXPECT_EQ(bytes({ 1, 0xFF, 0xFE, 'a', 0, 'b', 0 }), f.render().mid(10));
  }
}

TEST(TextIdentificationFrame, mapsGenreNumbersAndDateTimes)
{
  ID3v2::TextIdentificationFrame genre(ByteVector("TCON"), String::Latin1);
  genre.setText(list({ "17", "Rock", "(17)", "-1" }));
  // A plain number is looked up in the genre list, where 17 is Rock; a name and the bracketed form
  // pass through as they are. "-1" names no genre and gives an empty string, so the result still
  // has one value per field.
  EXPECT_EQ(list({ "Rock", "Rock", "(17)", "" }), genre.asProperties()["GENRE"]);

  ID3v2::TextIdentificationFrame date(ByteVector("TDRC"), String::Latin1);
  date.setText("2004-06-12T10:30");
  // The T between date and time becomes a space in the property.
  EXPECT_EQ(StringList("2004-06-12 10:30"), date.asProperties()["DATE"]);

  ID3v2::TextIdentificationFrame title(ByteVector("TIT2"), String::Latin1);
  title.setText(list({ "a", "b" }));
  const PropertyMap m = title.asProperties();
  EXPECT_EQ(1U, m.size());
  EXPECT_EQ(list({ "a", "b" }), m["TITLE"]);

  ID3v2::TextIdentificationFrame unknown(ByteVector("TXYZ"), String::Latin1);
  unknown.setText("x");
  // A frame without a property key adds no entry, but its identifier is reported as unsupported so
  // that the caller can tell it was there.
  EXPECT_TRUE(unknown.asProperties().isEmpty());
  EXPECT_EQ(StringList("TXYZ"), unknown.asProperties().unsupportedData());
}

TEST(TextIdentificationFrame, mapsInvolvedPeopleInPairs)
{
  ID3v2::TextIdentificationFrame tipl(ByteVector("TIPL"), String::Latin1);
  // Fields alternate between role and names. Names are split at commas and a repeated role adds to
  // its key, so the first and third pairs together give A, B and D.
  tipl.setText(list({ "PRODUCER", "A,B", "DJ-MIX", "C", "PRODUCER", "D" }));
  PropertyMap m = tipl.asProperties();
  EXPECT_EQ(2U, m.size());
  EXPECT_EQ(list({ "A", "B", "D" }), m["PRODUCER"]);
  EXPECT_EQ(StringList("C"), m["DJMIXER"]);
  EXPECT_TRUE(m.unsupportedData().isEmpty());

  // Each list fails for its own reason: a role without a name, a role that is not in the map, and
  // a known role in lower case, as TIPL roles are compared with case. The frame is then reported
  // as unsupported.
  const StringList broken[] = { list({ "PRODUCER" }), list({ "LEAD", "A" }),
                                list({ "producer", "A" }) };
  for(const auto &fields : broken) {
    tipl.setText(fields);
    m = tipl.asProperties();
    EXPECT_TRUE(m.isEmpty());
    EXPECT_EQ(StringList("TIPL"), m.unsupportedData());
  }

  ID3v2::TextIdentificationFrame tmcl(ByteVector("TMCL"), String::Latin1);
  tmcl.setText(list({ "guitar", "A", "bass", "B,C" }));
  m = tmcl.asProperties();
  // The instrument is upper-cased and becomes part of the key, with no lookup in the map of roles.
  EXPECT_EQ(StringList("A"), m["PERFORMER:GUITAR"]);
  EXPECT_EQ(list({ "B", "C" }), m["PERFORMER:BASS"]);

  // An empty instrument leaves nothing to put behind "PERFORMER:", so the pair cannot be mapped.
  tmcl.setText(list({ "", "A" }));
  EXPECT_EQ(StringList("TMCL"), tmcl.asProperties().unsupportedData());
}

TEST(TextIdentificationFrame, involvedPeopleKeepEmptyEntriesInTheirPairs)
{
  // An empty name must not pull the next role into its place.
  const String::Type encodings[] = { String::Latin1, String::UTF16, String::UTF16BE, String::UTF8 };
  for(const char *id : { "TIPL", "TMCL" }) {
    for(String::Type t : encodings) {
      SCOPED_TRACE(std::string(id) + " " + std::to_string(t));
      ID3v2::TextIdentificationFrame f(ByteVector(id), t);
      // Only the field lists are compared here, so it does not matter that TIPL would not map a
      // role in lower case.
      f.setText(list({ "producer", "", "mix", "M1" }));
      ID3v2::TextIdentificationFrame back(f.render());
      EXPECT_EQ(f.fieldList(), back.fieldList());
      // An empty last name ends the frame in zeros, which read as padding.
      f.setText(list({ "producer", "P1", "mix", "" }));
      // Losing the last field would leave three, and a role without its name makes the frame
      // unsupported.
      ID3v2::TextIdentificationFrame emptyLast(f.render());
      EXPECT_EQ(f.fieldList(), emptyLast.fieldList());
    }
  }

  // The first zero after PRODUCER ends the role and the second ends an empty name. MIX therefore
  // stays a role and M1 its name.
  ID3v2::TextIdentificationFrame read(frame("TIPL", bytes({ 3 }) + text("PRODUCER") +
                                                        bytes({ 0, 0 }) + text("MIX") +
                                                        bytes({ 0 }) + text("M1")));
  EXPECT_EQ(list({ "PRODUCER", "", "MIX", "M1" }), read.fieldList());
  EXPECT_EQ(StringList("M1"), read.asProperties()["MIXER"]);
}

TEST(TextIdentificationFrame, createsInvolvedPeopleFramesFromProperties)
{
  PropertyMap m;
  m.insert("PRODUCER", list({ "A", "B" }));
  m.insert("MIXER", StringList("C"));
  m.insert("TITLE", StringList("skipped"));
  m.insert("PERFORMER:GUITAR", StringList("G"));

  // The create functions return a new frame that the caller has to delete, hence the unique_ptr.
  std::unique_ptr<ID3v2::TextIdentificationFrame> tipl(
      ID3v2::TextIdentificationFrame::createTIPLFrame(m));
  EXPECT_EQ(ByteVector("TIPL"), tipl->frameID());
  // Keys that belong to neither frame, such as TITLE, are left out without an error. The values of
  // one key are joined with commas into one field, and MIX comes first although PRODUCER was
  // inserted first.
  EXPECT_EQ(list({ "MIX", "C", "PRODUCER", "A,B" }), tipl->fieldList());

  std::unique_ptr<ID3v2::TextIdentificationFrame> tmcl(
      ID3v2::TextIdentificationFrame::createTMCLFrame(m));
  EXPECT_EQ(ByteVector("TMCL"), tmcl->frameID());
  EXPECT_EQ(list({ "GUITAR", "G" }), tmcl->fieldList());

  // And they read back as the same properties.
  PropertyMap expected;
  expected.insert("PRODUCER", list({ "A", "B" }));
  expected.insert("MIXER", StringList("C"));
  EXPECT_EQ(expected, tipl->asProperties());

  // This map leads from the property key to the role in the frame; asProperties() goes the
  // opposite way.
  const auto &roles = ID3v2::TextIdentificationFrame::involvedPeopleMap();
  EXPECT_EQ(5U, roles.size());
  EXPECT_EQ(String("DJ-MIX"), roles["DJMIXER"]);
}

TEST(UserTextIdentificationFrame, readsDescriptionAndValues)
{
  // The first field is the description and the rest are values. The description decides the key:
  // this one is translated to a fixed name, while "my tag" below is only upper-cased.
  ID3v2::UserTextIdentificationFrame mb(
      frame("TXXX", bytes({ 0 }) + text("MusicBrainz Album Id") + bytes({ 0 }) + text("x")));
  EXPECT_EQ(String("MusicBrainz Album Id"), mb.description());
  PropertyMap m = mb.asProperties();
  EXPECT_EQ(1U, m.size());
  EXPECT_EQ(StringList("x"), m["MUSICBRAINZ_ALBUMID"]);
  EXPECT_EQ(String("[MusicBrainz Album Id] x"), mb.toString());

  // A description alone still gets a value.
  ID3v2::UserTextIdentificationFrame lone(frame("TXXX", bytes({ 0 }) + text("desc")));
  EXPECT_EQ(list({ "desc", "" }), lone.fieldList());

  // Even with no text at all the frame keeps two fields, an empty description and an empty value.
  ID3v2::UserTextIdentificationFrame empty(frame("TXXX", bytes({ 0, 0 })));
  EXPECT_EQ(list({ "", "" }), empty.fieldList());

  // The leading zero closes an empty description, which then maps to the empty key.
  ID3v2::UserTextIdentificationFrame undescribed(frame("TXXX", bytes({ 0, 0 }) + text("v")));
  EXPECT_EQ(list({ "", "v" }), undescribed.fieldList());
  EXPECT_EQ(StringList("v"), undescribed.asProperties()[""]);

  ID3v2::UserTextIdentificationFrame several(frame(
      "TXXX", bytes({ 0 }) + text("my tag") + bytes({ 0 }) + text("a") + bytes({ 0 }) + text("b")));
  EXPECT_EQ(list({ "a", "b" }), several.asProperties()["MY TAG"]);
}

TEST(UserTextIdentificationFrame, setTextKeepsTheDescription)
{
  ID3v2::UserTextIdentificationFrame f(String::Latin1);
  EXPECT_EQ(ByteVector("TXXX"), f.frameID());
  EXPECT_EQ(list({ "", "" }), f.fieldList());

  // The description is field 0. setText() replaces just the fields behind it, whether it gets one
  // string or a list.
  f.setDescription("d");
  f.setText("v");
  EXPECT_EQ(list({ "d", "v" }), f.fieldList());
  f.setText(list({ "a", "b" }));
  EXPECT_EQ(list({ "d", "a", "b" }), f.fieldList());

  ID3v2::UserTextIdentificationFrame g("desc", list({ "1", "2" }), String::UTF8);
  EXPECT_EQ(list({ "desc", "1", "2" }), g.fieldList());
}

TEST(UserTextIdentificationFrame, roundTripsInEveryEncoding)
{
  // An empty description is a field of its own, not one to skip: the value
  // behind it must not become the description.
  const String descriptions[] = { String("Descr\xc3\xa9", String::UTF8), String() };
  const String::Type encodings[] = { String::Latin1, String::UTF16, String::UTF16BE, String::UTF8 };
  for(const String &description : descriptions) {
    for(String::Type t : encodings) {
      SCOPED_TRACE(description.toCString(true) + std::string(" ") + std::to_string(t));
      // Latin-1 can take part because U+00E9 fits it. A character outside Latin-1 would be widened
      // on writing, and the check of the encoding below would fail.
      ID3v2::UserTextIdentificationFrame f(description, list({ "v1", "v\xc3\xa9" }), t);
      ID3v2::UserTextIdentificationFrame back(f.render());
      EXPECT_EQ(t, back.textEncoding());
      EXPECT_EQ(f.fieldList(), back.fieldList());
    }
  }
}

TEST(UserTextIdentificationFrame, findMatchesTheDescriptionExactly)
{
  ID3v2::Tag tag;
  auto *a = new ID3v2::UserTextIdentificationFrame("alpha", StringList("1"), String::Latin1);
  auto *b = new ID3v2::UserTextIdentificationFrame("Beta", StringList("2"), String::Latin1);
  // The tag takes over the frames, so the test does not delete them, and find() hands back the
  // very same pointers.
  tag.addFrame(a);
  tag.addFrame(b);
  EXPECT_EQ(b, ID3v2::UserTextIdentificationFrame::find(&tag, "Beta"));
  // Case counts here, although property keys made from descriptions are upper-cased.
  EXPECT_EQ(nullptr, ID3v2::UserTextIdentificationFrame::find(&tag, "beta"));
  EXPECT_EQ(a, ID3v2::UserTextIdentificationFrame::find(&tag, "alpha"));
}

// Encoding bytes run from 0 to 3. For another value the text is not decoded and one empty field
// stands in for it; render() then writes UTF-16 with a mark instead of repeating the unknown byte.
TEST(TextIdentificationFrame, encodingByteOfNoEncodingReadsEmptyAndWritesUtf16)
{
  // 0x7F and 0xFF lie on both sides of the sign change: where char is signed, 0xFF is -1 and would
  // pass a check for an upper limit alone.
  const unsigned char bad[] = { 5, 0x7F, 0xFF };
  for(unsigned char b : bad) {
    SCOPED_TRACE(int(b));
    ID3v2::TextIdentificationFrame f(frame("TIT2", bytes({ b, 'a', 'b' })));
    EXPECT_EQ(list({ "" }), f.fieldList());
    f.setText("ab");
    EXPECT_EQ(bytes({ 1, 0xFF, 0xFE, 'a', 0, 'b', 0 }), f.render().mid(10));
  }
}
