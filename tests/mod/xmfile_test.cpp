/*
 * Checks the XM reader and writer, whose headers state their own sizes and so put the names at
 * varying offsets. xmFields() walks those headers independently of the reader; tests use its
 * result to mask the fields a save may change and to find headers worth damaging. The cases cover
 * short but legal headers, broken ones, saves, and refused saves that must leave the stream as it
 * was.
 */
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/mod/xm/xmfile.h"

#include "modtestutil.h"
#include "support/failingstream.h"

#include <gtest/gtest.h>

using namespace Orvalo;
using namespace ModTest;

namespace {

// The name fields of an XM file, found by walking its headers.
Fields xmFields(const std::string &b)
{
  // Title and tracker name are fixed, with one byte at 37 between them. The header size at 60
  // counts from its own position, so a size of 276 puts the first pattern at 336.
  Fields f = { { 17, 20 }, { 38, 20 } };
  size_t pos = 60 + le(b, 60, 4);
  // A pattern takes its header length plus the packed data size stored 7 bytes into the header.
  for(unsigned int i = 0, n = le(b, 70, 2); i < n; ++i)
    pos += le(b, pos, 4) + le(b, pos + 7, 2);
  for(unsigned int i = 0, n = le(b, 72, 2); i < n; ++i) {
    const unsigned int size = le(b, pos, 4);
    f.push_back({ pos + 4, 22 });
    // The 2-byte sample count at 27 needs an instrument header of at least 29 bytes. The sample
    // header size at 29 is read only when there are samples.
    const unsigned int samples = size > 28 ? le(b, pos + 27, 2) : 0;
    const unsigned int sampleSize = samples ? le(b, pos + 29, 4) : 0;
    pos += size;
    // All sample headers of an instrument come first and their data follows in one run, so the
    // data sizes are summed and skipped after the last header.
    size_t data = 0;
    for(unsigned int s = 0; s < samples; ++s) {
      data += le(b, pos, 4);
      f.push_back({ pos + 18, 22 });
      pos += sampleSize;
    }
    pos += data;
  }
  return f;
}

// Entries are in file order: title, tracker name, then each instrument followed by its samples.
// Index 2 is therefore the first instrument's name, 4 bytes into its header, and index 3 its first
// sample's, 18 bytes in, if it has one.
Fields namesOf(const std::string &b) { return xmFields(b); }

} // namespace

TEST(XMFile, readsTheFixturesAsOpenmptDoes)
{
  // openmpt123 --info: 4 channels, 2 orders, 2 patterns, the titles and
  // tracker names below.
  const struct
  {
    const char *name, *title, *tracker, *comment;
    unsigned short instruments;
    unsigned int samples;
  } cases[] = {
    { "samples.xm", "Extended song", "FastTracker v2.00",
      "piano\nempty one\ndrum\npiano C4\npiano C5\nkick", 3, 3 },
    { "nosamples.xm", "Names only", "OpenMPT 1.30", "a\nb", 2, 0 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    XM::File f(TestUtil::dataPath(std::string("mod/") + c.name).c_str());
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(String(c.title), f.tag()->title());
    EXPECT_EQ(String(c.tracker), f.tag()->trackerName());
    EXPECT_EQ(String(c.comment), f.tag()->comment());
    const XM::Properties *p = f.audioProperties();
    EXPECT_EQ(4, p->channels());
    EXPECT_EQ(2, p->lengthInPatterns());
    EXPECT_EQ(0x0104, p->version());
    EXPECT_EQ(0, p->restartPosition());
    EXPECT_EQ(2, p->patternCount());
    EXPECT_EQ(c.instruments, p->instrumentCount());
    EXPECT_EQ(c.samples, p->sampleCount());
    EXPECT_EQ(XM::Properties::LinearFreqTable, p->flags());
    EXPECT_EQ(6, p->tempo());
    EXPECT_EQ(125, p->bpmSpeed());
    EXPECT_EQ(0, p->lengthInMilliseconds());
  }
}

TEST(XMFile, headersShorterOrLongerThanTheKnownFields)
{
  const std::string original = fixture("samples.xm");
  // Zero bytes in place of the identifier are accepted.
  {
    std::string b = original;
    b.replace(0, 17, std::string(17, '\0'));
    ByteVectorStream s(bytes(b));
    EXPECT_TRUE(XM::File(&s).isValid());
  }
  // A header of 4 bytes holds none of the fields: no patterns, no instruments.
  {
    // The size 4 covers just the size field itself, so the header ends at 64, where the file ends
    // too.
    std::string b = putLE(original.substr(0, 64), 60, 4, 4);
    ByteVectorStream s(bytes(b));
    XM::File f(&s);
    EXPECT_TRUE(f.isValid());
    EXPECT_TRUE(f.tag()->comment().isEmpty());
    EXPECT_EQ(0, f.audioProperties()->channels());
    EXPECT_EQ(0, f.audioProperties()->patternCount());
  }
  // A header of 10 bytes holds the first three fields.
  {
    // 60 + 10 = 70: song length, restart position and channels fit, while the pattern count at 70
    // is already outside and reads as 0.
    std::string b = putLE(original.substr(0, 70), 60, 10, 4);
    ByteVectorStream s(bytes(b));
    XM::File f(&s);
    EXPECT_TRUE(f.isValid());
    EXPECT_EQ(2, f.audioProperties()->lengthInPatterns());
    EXPECT_EQ(4, f.audioProperties()->channels());
    EXPECT_EQ(0, f.audioProperties()->patternCount());
    EXPECT_EQ(0, f.audioProperties()->tempo());
  }
  // An instrument with samples needs room for the sample header size.
  {
    const std::string b = fixture("nosamples.xm");
    const size_t first = namesOf(b)[2].first - 4;
    ASSERT_EQ(29u, le(b, first, 4));
    // A header of 29 bytes ends right behind the sample count. A count of 1 calls for the size
    // field at 29, which is no longer part of the header.
    ByteVectorStream s(bytes(putLE(b, first + 27, 1, 2)));
    XM::File f(&s);
    EXPECT_FALSE(f.isValid());
    EXPECT_FALSE(f.save());
  }
}

TEST(XMFile, brokenHeadersMakeTheFileInvalid)
{
  const std::string original = fixture("samples.xm");
  const Fields names = namesOf(original);
  const size_t firstInstrument = names[2].first - 4;
  const size_t firstSample = names[3].first - 18;
  // Sizes below their minimum, such as 3 for a field that is itself 4 bytes long, must fail just
  // like sizes past the end. 0xFFFFFFF0 + 60 would wrap to 44 in 32 bits and look like a valid
  // offset. The cut at 70 fails here, though the same length passed above, because the header
  // still claims its full size.
  const struct
  {
    const char *what;
    std::string bytes;
  } cases[] = {
    { "identifier", std::string("Extended Module! ") + original.substr(17) },
    { "escape byte", original.substr(0, 37) + "\x1b" + original.substr(38) },
    { "header size 3", putLE(original, 60, 3, 4) },
    { "header size past the end", putLE(original, 60, 0xFFFFFFF0u, 4) },
    { "pattern length 0", putLE(original, 336, 0, 4) },
    { "instrument size 0", putLE(original, firstInstrument, 0, 4) },
    { "sample header size 0", putLE(original, firstInstrument + 29, 0, 4) },
    { "65535 samples", putLE(original, firstInstrument + 27, 0xFFFF, 2) },
    { "sample headers past the end", putLE(original, firstInstrument + 29, 0x10000000, 4) },
    { "cut in a sample header", original.substr(0, firstSample + 20) },
    { "cut in the header", original.substr(0, 50) },
    { "cut in the header's fields", original.substr(0, 70) },
    { "cut in a pattern header", original.substr(0, 336 + 6) },
    { "cut in an instrument's sample header size", original.substr(0, firstInstrument + 31) },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream s(bytes(c.bytes));
    XM::File f(&s);
    EXPECT_FALSE(f.isValid());
    f.tag()->setTitle("x");
    EXPECT_FALSE(f.save());
    EXPECT_EQ(c.bytes, str(*s.data()));
  }
}

TEST(XMFile, saveWritesOnlyTheNameFields)
{
  for(const char *name : { "samples.xm", "nosamples.xm" }) {
    SCOPED_TRACE(name);
    const std::string original = fixture(name);
    TestUtil::ScopedCopy copy(std::string("mod/") + name);
    {
      XM::File f(copy.c_str());
      f.tag()->setTitle("A new module name that is long");
      f.tag()->setTrackerName("orvalo");
      f.tag()->setComment("first\nsecond\nthird\nsample one\nthis sample name is much too long");
      ASSERT_TRUE(f.save());
      // A repeated save with nothing changed must succeed and leave the same layout.
      ASSERT_TRUE(f.save());
    }
    const std::string saved = copy.contents();
    ASSERT_EQ(original.size(), saved.size());
    const Fields fields = xmFields(original);
    EXPECT_EQ(outside(original, fields), outside(saved, fields));
    EXPECT_EQ("A new module name th", saved.substr(17, 20));
    EXPECT_EQ("orvalo", field(saved, 38, 20));

    XM::File again(copy.c_str());
    ASSERT_TRUE(again.isValid());
    EXPECT_EQ(String("A new module name th"), again.tag()->title());
    EXPECT_EQ(String("orvalo"), again.tag()->trackerName());
    // Lines four and five go to the first two samples, the fifth cut to 22 characters, and the
    // third sample ends up empty. The other fixture has two instruments and no samples, so the
    // last three lines are dropped.
    if(std::string(name) == "samples.xm")
      EXPECT_EQ(String("first\nsecond\nthird\nsample one\nthis sample name is mu\n"),
                again.tag()->comment());
    else
      EXPECT_EQ(String("first\nsecond"), again.tag()->comment());
  }
}

TEST(XMFile, shortSampleHeadersTakeNoName)
{
  // The first instrument's samples get 18-byte headers (the file stays
  // consistent: the instrument's data follows them).
  std::string b = fixture("samples.xm");
  const Fields names = namesOf(b);
  const size_t instrument = names[2].first - 4;
  const size_t firstSample = names[3].first - 18;
  // Each of the two 40-byte headers keeps its first 18 bytes, which ends it just before the name.
  // The sample data starts at firstSample + 80 and is kept whole.
  std::string cut = b.substr(0, firstSample) + b.substr(firstSample, 18) +
                    b.substr(firstSample + 40, 18) + b.substr(firstSample + 80);
  cut = putLE(cut, instrument + 29, 18, 4);
  ByteVectorStream s(bytes(cut));
  {
    XM::File f(&s);
    ASSERT_TRUE(f.isValid());
    // The two nameless samples still show up as empty lines when read.
    EXPECT_EQ(String("piano\nempty one\ndrum\n\n\nkick"), f.tag()->comment());
    f.tag()->setComment("p\ne\nd\nsample");
    ASSERT_TRUE(f.save());
  }
  XM::File again(&s);
  // When writing, a sample without a name field uses up no line: the fourth line goes to the last
  // sample and not to the first. Reading back puts it in sixth place, so the comment does not
  // survive the round trip line by line.
  EXPECT_EQ(String("p\ne\nd\n\n\nsample"), again.tag()->comment());
}

TEST(XMFile, refusedSavesWriteNothing)
{
  const std::string original = fixture("samples.xm");
  TestUtil::FailingStream readOnly(bytes(original), "x.xm");
  readOnly.setReadOnly(true);
  XM::File f(&readOnly);
  ASSERT_TRUE(f.isValid());
  f.tag()->setTitle("x");
  EXPECT_FALSE(f.save());
  // Still on the read-only stream, with text that could not be stored either.
  f.tag()->setTitle(String("\u4e2d", String::UTF8));
  EXPECT_FALSE(f.save());
  EXPECT_EQ(original, str(readOnly.data()));

  TestUtil::FailingStream failing(bytes(original), "x.xm");
  failing.failWritesAfter(0);
  XM::File g(&failing);
  g.tag()->setTitle("x");
  EXPECT_FALSE(g.save());
}

TEST(XMFile, fileRefChoosesItByExtension)
{
  FileRef ref(TestUtil::dataPath("mod/samples.xm").c_str());
  ASSERT_FALSE(ref.isNull());
  EXPECT_NE(nullptr, dynamic_cast<XM::File *>(ref.file()));
  EXPECT_EQ(StringList("FastTracker v2.00"), ref.properties()["TRACKERNAME"]);
}
