/*
 * Checks the S3M reader and writer in the same way for fixtures, patched headers and saves. Sample
 * names have no fixed place in this format, so s3mFields() follows the file's own pointers to find
 * the bytes a save may change. Broken files are made by patching or cutting a good fixture, and
 * have to be refused by both reading and saving.
 */
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/mod/s3m/s3mfile.h"

#include "modtestutil.h"
#include "support/failingstream.h"

#include <gtest/gtest.h>

using namespace Orvalo;
using namespace ModTest;

namespace {

// The sample pointers come after the order table, which starts at 0x60 and takes one byte per
// order. A pointer counts units of 16 bytes: the value 0x10 means a header at 0x100 and a name at
// 0x130. The title is the first entry, so a file without samples yields one field.
Fields s3mFields(const std::string &b)
{
  Fields f = { { 0, 28 } };
  const unsigned int orders = le(b, 0x20, 2);
  for(unsigned int i = 0, n = le(b, 0x22, 2); i < n; ++i)
    f.push_back({ le(b, 0x60 + orders + 2 * i, 2) * 16 + 0x30, 28 });
  return f;
}

} // namespace

TEST(S3MFile, readsTheFixturesAsOpenmptDoes)
{
  // openmpt123 --info: 4 channels, 2 orders, 2 patterns, the titles below.
  const struct
  {
    const char *name, *title, *comment;
    unsigned short samples;
  } cases[] = {
    { "samples.s3m", "Scream song", "sample one\nsample two", 2 },
    { "nosamples.s3m", "silent song", "", 0 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    S3M::File f(TestUtil::dataPath(std::string("mod/") + c.name).c_str());
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(String(c.title), f.tag()->title());
    EXPECT_EQ(String(c.comment), f.tag()->comment());
    EXPECT_EQ(String("ScreamTracker III"), f.tag()->trackerName());
    const S3M::Properties *p = f.audioProperties();
    EXPECT_EQ(4, p->channels());
    EXPECT_EQ(2, p->lengthInPatterns());
    EXPECT_EQ(c.samples, p->sampleCount());
    EXPECT_EQ(2, p->patternCount());
    EXPECT_EQ(0, p->flags());
    EXPECT_EQ(0x1320, p->trackerVersion());
    EXPECT_EQ(2, p->fileFormatVersion());
    EXPECT_EQ(64, p->globalVolume());
    EXPECT_EQ(0x30, p->masterVolume());
    EXPECT_TRUE(p->stereo());
    // In this class tempo() is the 125 and bpmSpeed() the 6; XM::Properties has them the other way
    // round.
    EXPECT_EQ(125, p->tempo());
    EXPECT_EQ(6, p->bpmSpeed());
    EXPECT_EQ(0, p->lengthInMilliseconds());
  }
}

TEST(S3MFile, countsOrdersAndChannelsInUse)
{
  std::string b = putLE(fixture("nosamples.s3m"), 0x20, 6, 2);
  // 0xFE is skipped and 0xFF ends the list, so the orders 0, 1 and 2 count and the 3 behind the
  // end does not. The fixture has no samples, so the longer order table displaces no sample
  // pointer.
  b.replace(0x60, 6, std::string("\0\1\xfe\2\xff\3", 6));
  // A channel setting of 0xFF marks an unused channel; with all 32 set so, none is left.
  b.replace(0x40, 32, std::string(32, '\xff'));
  // The top bit of this byte is the stereo flag and the rest is the volume, so 0x20 means mono at
  // volume 0x20.
  b[0x33] = 0x20;
  ByteVectorStream s(bytes(b));
  S3M::File f(&s);
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(3, f.audioProperties()->lengthInPatterns());
  EXPECT_EQ(0, f.audioProperties()->channels());
  EXPECT_FALSE(f.audioProperties()->stereo());
  EXPECT_EQ(0x20, f.audioProperties()->masterVolume());
}

TEST(S3MFile, brokenHeadersMakeTheFileInvalid)
{
  const std::string original = fixture("samples.s3m");
  const size_t firstSample = le(original, 0x64, 2) * 16;
  // Replacements keep the file's length, so a case breaks just the one value it names. The pointer
  // 0xFFFF leads to offset 1048560, and 65535 samples would need a pointer table of 131070 bytes.
  // The cut at 0x40 falls inside the sample's name, which starts at 0x30.
  const struct
  {
    const char *what;
    std::string bytes;
  } cases[] = {
    { "marker", original.substr(0, 0x1C) + "\x1b" + original.substr(0x1D) },
    { "type", original.substr(0, 0x1D) + "\x11" + original.substr(0x1E) },
    { "SCRM", original.substr(0, 0x2C) + "SCRN" + original.substr(0x30) },
    { "65535 samples", putLE(original, 0x22, 0xFFFF, 2) },
    { "sample past the end", putLE(original, 0x64, 0xFFFF, 2) },
    { "cut in a sample header", original.substr(0, firstSample + 0x40) },
    { "cut in the header", original.substr(0, 0x50) },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream s(bytes(c.bytes));
    S3M::File f(&s);
    EXPECT_FALSE(f.isValid());
    // A changed title gives save() something to write, so the unchanged bytes show a real refusal.
    f.tag()->setTitle("x");
    EXPECT_FALSE(f.save());
    EXPECT_EQ(c.bytes, str(*s.data()));
  }
}

TEST(S3MFile, saveWritesOnlyTitleAndSampleNames)
{
  for(const char *name : { "samples.s3m", "nosamples.s3m" }) {
    SCOPED_TRACE(name);
    const std::string original = fixture(name);
    TestUtil::ScopedCopy copy(std::string("mod/") + name);
    {
      S3M::File f(copy.c_str());
      f.tag()->setTitle("A title that is longer than its field");
      f.tag()->setComment("a sample name longer than the field\nsecond\nthird");
      ASSERT_TRUE(f.save());
      // One line for two samples: the second name, written by the first save, has to be emptied.
      f.tag()->setComment("only one");
      ASSERT_TRUE(f.save());
    }
    const std::string saved = copy.contents();
    ASSERT_EQ(original.size(), saved.size());
    const Fields fields = s3mFields(original);
    EXPECT_EQ(outside(original, fields), outside(saved, fields));
    // 27 characters and a zero: unlike in a MOD file, the last byte of the 28 is kept for the
    // terminator.
    EXPECT_EQ(std::string("A title that is longer than\0", 28), saved.substr(0, 28));

    S3M::File again(copy.c_str());
    ASSERT_TRUE(again.isValid());
    EXPECT_EQ(String("A title that is longer than"), again.tag()->title());
    // Two samples always give two lines, hence the trailing line break; without samples the
    // comment is empty.
    EXPECT_EQ(String(fields.size() > 1 ? "only one\n" : ""), again.tag()->comment());
  }
}

TEST(S3MFile, refusedSavesWriteNothing)
{
  const std::string original = fixture("samples.s3m");
  TestUtil::FailingStream readOnly(bytes(original), "x.s3m");
  readOnly.setReadOnly(true);
  S3M::File f(&readOnly);
  ASSERT_TRUE(f.isValid());
  f.tag()->setTitle("x");
  EXPECT_FALSE(f.save());
  EXPECT_EQ(original, str(readOnly.data()));

  ByteVectorStream s(bytes(original));
  S3M::File g(&s);
  // The character has no Latin-1 form, so the save fails although the stream is writable.
  g.tag()->setComment(String("\u4e2d", String::UTF8));
  EXPECT_FALSE(g.save());
  EXPECT_EQ(original, str(*s.data()));
}

TEST(S3MFile, fileRefChoosesItByExtension)
{
  FileRef ref(TestUtil::dataPath("mod/samples.s3m").c_str());
  ASSERT_FALSE(ref.isNull());
  EXPECT_NE(nullptr, dynamic_cast<S3M::File *>(ref.file()));
  EXPECT_EQ(StringList("ScreamTracker III"), ref.properties()["TRACKERNAME"]);
}
