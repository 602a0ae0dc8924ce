/*
 * Checks how Impulse Tracker modules are read, rejected and saved, mostly by editing fixture bytes
 * in memory and comparing the stream afterwards. The comment seen through the tag is one text made
 * of instrument names, sample names and then the message, one name per line, so a new comment is
 * split back in that order. Saving may change only the title, the names, the header's message
 * fields and the message itself.
 */
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/mod/it/itfile.h"

#include "modtestutil.h"
#include "support/failingstream.h"

#include <gtest/gtest.h>

using namespace Orvalo;
using namespace ModTest;

namespace {

// The title, the names and the header's message fields.
Fields itFields(const std::string &b)
{
  // Offset and length pairs: the 26-byte title, the special flags at 0x2E, and the message's
  // length (2 bytes at 0x36) and offset (4 bytes at 0x38).
  Fields f = { { 4, 26 }, { 0x2E, 2 }, { 0x36, 6 } };
  const unsigned int orders = le(b, 0x20, 2), instruments = le(b, 0x22, 2);
  // The offset table follows the order list, instruments before samples, 4 bytes per entry. With 4
  // order bytes and 2 instruments it starts at 0xC4 and the first sample entry is at 0xC4 + 8 =
  // 0xCC. The name lies 0x20 into an instrument but 0x14 into a sample.
  for(unsigned int i = 0, n = instruments + le(b, 0x24, 2); i < n; ++i)
    f.push_back({ le(b, 0xC0 + orders + 4 * i, 4) + (i < instruments ? 0x20 : 0x14), 26 });
  return f;
}

std::string message(const std::string &b) { return b.substr(le(b, 0x38, 4), le(b, 0x36, 2)); }

} // namespace

TEST(ITFile, readsTheFixturesAsOpenmptDoes)
{
  // openmpt123 --info: "Impulse Tracker 2.14", 2 orders, 2 patterns, the
  // titles below.
  const struct
  {
    const char *name, *title, *comment;
    unsigned short instruments, samples, flags, special;
  } cases[] = {
    { "message.it", "Impulse song", "lead\nbass\nlead wave\nbass wave\nfirst line\nsecond line", 2,
      2, 5, 1 },
    { "nomessage.it", "Quiet song", "only sample", 0, 1, 1, 0 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    IT::File f(TestUtil::dataPath(std::string("mod/") + c.name).c_str());
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(String(c.title), f.tag()->title());
    EXPECT_EQ(String(c.comment), f.tag()->comment());
    EXPECT_EQ(String("Impulse Tracker"), f.tag()->trackerName());
    const IT::Properties *p = f.audioProperties();
    // Channel 3 has volume 0; channel 4's panning 100 (surround) still counts.
    EXPECT_EQ(63, p->channels());
    EXPECT_EQ(2, p->lengthInPatterns());
    EXPECT_EQ(c.instruments, p->instrumentCount());
    EXPECT_EQ(c.samples, p->sampleCount());
    EXPECT_EQ(2, p->patternCount());
    EXPECT_EQ(0x0214, p->version());
    EXPECT_EQ(0x0214, p->compatibleVersion());
    EXPECT_EQ(c.flags, p->flags());
    EXPECT_TRUE(p->stereo());
    EXPECT_EQ(c.special, p->special());
    EXPECT_EQ(128, p->globalVolume());
    EXPECT_EQ(48, p->mixVolume());
    EXPECT_EQ(6, p->bpmSpeed());
    EXPECT_EQ(125, p->tempo());
    EXPECT_EQ(128, p->panningSeparation());
    EXPECT_EQ(0, p->pitchWheelDepth());
    EXPECT_EQ(0, p->lengthInMilliseconds());
  }
}

TEST(ITFile, channelsNeedPanningBelow128AndAVolume)
{
  std::string b = fixture("nomessage.it");
  b.replace(0x40, 64, std::string(64, '\x80'));
  b.replace(0x80, 64, std::string(64, '\x40'));
  // Starting from 64 channels with panning 128, which don't count, the first gets panning 100 and
  // keeps volume 64, so it counts. The second gets panning 0 but also volume 0, so it doesn't.
  // Clearing the low flags byte at 0x2C turns stereo off.
  b[0x40] = 100;
  b[0x41] = 0;
  b[0x81] = 0;
  b[0x2C] = 0;
  ByteVectorStream s(bytes(b));
  IT::File f(&s);
  EXPECT_EQ(1, f.audioProperties()->channels());
  EXPECT_FALSE(f.audioProperties()->stereo());
}

TEST(ITFile, brokenHeadersMakeTheFileInvalid)
{
  const std::string original = fixture("message.it");
  const size_t instrument = le(original, 0xC4, 4);
  const size_t sample = le(original, 0xCC, 4);
  // Each case breaks one thing. The 23-byte message moved to 3 bytes before the end would run 20
  // bytes past it; the cut at 0x90 leaves only 16 of the 64 channel volumes that start at 0x80.
  const struct
  {
    const char *what;
    std::string bytes;
  } cases[] = {
    { "IMPM", "IMPN" + original.substr(4) },
    { "IMPI", original.substr(0, instrument) + "IMPX" + original.substr(instrument + 4) },
    { "IMPS", original.substr(0, sample) + "IMPX" + original.substr(sample + 4) },
    { "message past the end",
      putLE(original, 0x38, static_cast<unsigned int>(original.size() - 3), 4) },
    { "65535 instruments", putLE(original, 0x22, 0xFFFF, 2) },
    { "instrument past the end", putLE(original, 0xC4, 0xFFFFFFF0u, 4) },
    { "cut in the header", original.substr(0, 0x90) },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream s(bytes(c.bytes));
    IT::File f(&s);
    EXPECT_FALSE(f.isValid());
    f.tag()->setTitle("x");
    EXPECT_FALSE(f.save());
    EXPECT_EQ(c.bytes, str(*s.data()));
  }
}

TEST(ITFile, saveWithoutAMessageAppendsOne)
{
  const std::string original = fixture("nomessage.it");
  ByteVectorStream s(bytes(original));
  IT::File f(&s);
  f.tag()->setTitle("New title");
  ASSERT_TRUE(f.save());
  std::string saved = str(*s.data());
  // Only the title changed, yet save adds an empty message: a single zero byte at the old end,
  // with length 1, its offset in the header and bit 0 of the special flags set.
  ASSERT_EQ(original.size() + 1, saved.size());
  EXPECT_EQ(1u, le(saved, 0x2E, 2) & 1);
  EXPECT_EQ(1u, le(saved, 0x36, 2));
  EXPECT_EQ(original.size(), le(saved, 0x38, 4));
  EXPECT_EQ('\0', saved.back());
  const Fields fields = itFields(original);
  EXPECT_EQ(outside(original, fields), outside(saved.substr(0, original.size()), fields));

  // The message at the end takes the size it needs, also when it shrinks.
  f.tag()->setComment("only sample\na\nb");
  ASSERT_TRUE(f.save());
  saved = str(*s.data());
  // The one sample name takes the first line and the rest becomes "a\rb" plus a zero, 4 bytes.
  // They replace the earlier single byte, so the growth is 4 and not 5.
  EXPECT_EQ(original.size() + 4, saved.size());
  EXPECT_EQ(std::string("a\rb\0", 4), message(saved));
  {
    IT::File again(&s);
    EXPECT_EQ(String("New title"), again.tag()->title());
    EXPECT_EQ(String("only sample\na\nb"), again.tag()->comment());
    ASSERT_TRUE(again.save());
    EXPECT_EQ(saved, str(*s.data()));
  }
  // Stored messages stop at 8000 bytes including the final zero, so 7999 of the 9000 characters
  // remain.
  f.tag()->setComment(String("only sample\n") + String(std::string(9000, 'x')));
  ASSERT_TRUE(f.save());
  saved = str(*s.data());
  EXPECT_EQ(8000u, le(saved, 0x36, 2));
  EXPECT_EQ(original.size() + 8000, saved.size());
  EXPECT_EQ(std::string(7999, 'x') + '\0', message(saved));
}

TEST(ITFile, messageBeforeOtherDataKeepsItsPlaceAndSize)
{
  const std::string original = fixture("message.it");
  const std::string oldMessage = message(original);
  ASSERT_EQ(std::string("first line\rsecond line\0", 23), oldMessage);
  const Fields fields = itFields(original);
  const Fields withMessage = [&] {
    Fields f = fields;
    f.push_back({ le(original, 0x38, 4), oldMessage.size() });
    return f;
  }();
  // Four lines for the two instrument and two sample names, so that the text after them lands in
  // the message.
  const std::string prefix = "lead\nbass\nlead wave\nbass wave\n";
  // The old message holds 23 bytes and must keep that size: longer text is cut to 22 characters
  // plus a zero, while "short" leaves 18 bytes after its 5 characters.
  const struct
  {
    const char *message;
    std::string stored;
  } cases[] = {
    { "a much longer message than the old one", std::string("a much longer message \0", 23) },
    { "short", std::string("short") + std::string(18, '\0') },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.message);
    ByteVectorStream s(bytes(original));
    {
      IT::File f(&s);
      f.tag()->setComment(String(prefix + c.message));
      ASSERT_TRUE(f.save());
    }
    const std::string saved = str(*s.data());
    ASSERT_EQ(original.size(), saved.size());
    EXPECT_EQ(outside(original, withMessage), outside(saved, withMessage));
    EXPECT_EQ(c.stored.size(), message(saved).size());
    // Going through c_str() ends both sides at the first zero, so this compares the text and not
    // the bytes after it.
    EXPECT_EQ(std::string(c.stored.c_str()), std::string(message(saved).c_str()));
    EXPECT_EQ('\0', saved[le(saved, 0x38, 4) + le(saved, 0x36, 2) - 1]);
    IT::File again(&s);
    EXPECT_TRUE(again.isValid());
  }
}

TEST(ITFile, saveWritesNamesZeroTerminated)
{
  TestUtil::ScopedCopy copy("mod/message.it");
  {
    IT::File f(copy.c_str());
    f.tag()->setTitle("A title much longer than its field");
    f.tag()->setComment("an instrument name longer than its field\nb");
    ASSERT_TRUE(f.save());
  }
  const std::string saved = copy.contents();
  // A 26-byte field holds at most 25 characters, since the last byte stays zero.
  EXPECT_EQ(std::string("A title much longer than \0", 26), saved.substr(4, 26));
  IT::File again(copy.c_str());
  // The new comment had two lines, which went to the instruments. Both sample names are now empty
  // but still take a line each; the empty message adds none.
  EXPECT_EQ(String("an instrument name longer\nb\n\n"), again.tag()->comment());
}

TEST(ITFile, refusedSavesWriteNothing)
{
  const std::string original = fixture("message.it");
  TestUtil::FailingStream readOnly(bytes(original), "x.it");
  readOnly.setReadOnly(true);
  IT::File f(&readOnly);
  ASSERT_TRUE(f.isValid());
  f.tag()->setTitle("x");
  EXPECT_FALSE(f.save());
  EXPECT_EQ(original, str(readOnly.data()));

  // A message over the header's tables would overwrite them.
  const std::string overTables = putLE(original, 0x38, 0xC4, 4);
  ByteVectorStream s(bytes(overTables));
  IT::File g(&s);
  ASSERT_TRUE(g.isValid());
  EXPECT_FALSE(g.save());
  EXPECT_EQ(overTables, str(*s.data()));
}

TEST(ITFile, fileRefChoosesItByExtension)
{
  FileRef ref(TestUtil::dataPath("mod/message.it").c_str());
  ASSERT_FALSE(ref.isNull());
  EXPECT_NE(nullptr, dynamic_cast<IT::File *>(ref.file()));
  EXPECT_EQ(StringList("Impulse Tracker"), ref.properties()["TRACKERNAME"]);
}
