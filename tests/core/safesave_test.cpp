// The safe save records a save's writes against the unchanged file.  Whatever
// a format's save does through the stream, what it reads back and what the
// file holds afterwards must be what the same writes give in place.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include <sys/stat.h>

#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/editjournal_p.h"
#include "orvalo/core/file.h"
#include "orvalo/core/safesave_p.h"
#include "support/barefile.h"
#include "support/testutil.h"

using namespace Orvalo;
using TestUtil::BareFile;

namespace {

std::string randomBytes(std::mt19937 &random, size_t size)
{
  std::string s(size, '\0');
  for(char &c : s)
    c = static_cast<char>(random() & 0xff);
  return s;
}

ByteVector bytes(const std::string &s)
{
  return ByteVector(s.data(), static_cast<unsigned int>(s.size()));
}

std::string whole(File &file)
{
  file.seek(0);
  const ByteVector v = file.readBlock(static_cast<unsigned long>(file.length()) + 10);
  return std::string(v.data(), v.size());
}

ino_t inode(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// One edit, as a format's save would make it.
struct Operation
{
  int kind;
  long offset;
  unsigned long length;
  std::string data;
};

bool apply(File &file, const Operation &op)
{
  switch(op.kind) {
  case 0:
    file.seek(op.offset);
    return file.writeBlock(bytes(op.data));
  case 1:
    return file.insert(bytes(op.data), static_cast<unsigned long>(op.offset), op.length);
  case 2:
    return file.removeBlock(static_cast<unsigned long>(op.offset), op.length);
  default:
    return file.truncate(op.offset);
  }
}

Operation randomOperation(std::mt19937 &random, long length)
{
  Operation op;
  op.kind = static_cast<int>(random() % 4);
  // Now and then beyond the end, where the gap fills with zeros.
  op.offset = static_cast<long>(random() % static_cast<unsigned long>(length + 200));
  op.length = random() % 3000;
  op.data = randomBytes(random, random() % 3000);
  return op;
}

} // namespace

TEST(SafeSave, recordedEditsReadAndSaveAsInPlaceEdits)
{
  std::mt19937 random(17);
  for(int round = 0; round < 40; ++round) {
    const std::string original = randomBytes(random, 1000 + random() % 20000);
    TestUtil::ScopedCopy plain = TestUtil::ScopedCopy::fromBytes(original, "plain.bin");
    TestUtil::ScopedCopy safe = TestUtil::ScopedCopy::fromBytes(original, "safe.bin");
    BareFile inPlace(plain.c_str());
    BareFile recorded(safe.c_str());
    recorded.setSaveMode(File::Safe);
    // Some rounds only overwrite bytes, which must stay in place.
    const bool overwriteOnly = round % 4 == 0;
    const ino_t before = inode(safe.path());

    const int count = 1 + static_cast<int>(random() % 8);
    const bool saved = recorded.saveWithMode([&] {
      for(int i = 0; i < count; ++i) {
        Operation op = randomOperation(random, inPlace.length());
        if(overwriteOnly) {
          op.kind = 0;
          op.offset %= inPlace.length();
          op.data.resize(std::min<size_t>(op.data.size(), inPlace.length() - op.offset));
        }
        EXPECT_TRUE(apply(inPlace, op));
        EXPECT_TRUE(apply(recorded, op));
        EXPECT_EQ(inPlace.length(), recorded.length()) << "round " << round << " op " << i;
        EXPECT_EQ(inPlace.tell(), recorded.tell()) << "round " << round << " op " << i;
        // The original is untouched until the save is over.
        EXPECT_EQ(original, safe.contents());
        EXPECT_EQ(whole(inPlace), whole(recorded)) << "round " << round << " op " << i;
      }
      return true;
    });
    ASSERT_TRUE(saved) << recorded.saveError();
    EXPECT_EQ(plain.contents(), safe.contents()) << "round " << round;
    EXPECT_EQ(whole(inPlace), whole(recorded)) << "after the save, round " << round;
    if(overwriteOnly) {
      EXPECT_EQ(before, inode(safe.path())) << "an overwrite did not stay in place";
    }
  }
}

TEST(SafeSave, journalKeepsOriginalPiecesAtTheirOffsetsForOverwrites)
{
  EditJournal journal(100);
  journal.write(10, bytes("abc"));
  journal.replace(50, 4, bytes("wxyz"));
  EXPECT_TRUE(journal.isOverwriteOnly());
  EXPECT_FALSE(journal.isUnchanged());
  EXPECT_EQ(7u, journal.memoryBytes());

  // A removal and an insert of the same size at the same place cancel out.
  journal.remove(20, 5);
  EXPECT_FALSE(journal.isOverwriteOnly());
  journal.replace(20, 0, bytes("12345"));
  EXPECT_TRUE(journal.isOverwriteOnly());

  journal.truncate(99);
  EXPECT_FALSE(journal.isOverwriteOnly());
  EXPECT_EQ(99, journal.length());
}

TEST(SafeSave, editsOutsideSaveWithModeAreRefusedInTheSafeModes)
{
  const std::string original(4096, 'x');
  TestUtil::ScopedCopy copy = TestUtil::ScopedCopy::fromBytes(original, "f.bin");
  BareFile file(copy.c_str());
  file.setSaveMode(File::Safe);
  EXPECT_FALSE(file.insert(bytes("abc"), 0, 0));
  EXPECT_NE(std::string(), file.saveError());
  EXPECT_EQ(original, copy.contents());

  file.setSaveMode(File::InPlace);
  EXPECT_TRUE(file.insert(bytes("abc"), 0, 0));
  EXPECT_EQ("abc" + original, copy.contents());
}

// A save that makes more edits than the journal keeps goes on in the new
// file; what it reads and what it leaves are still those of the same edits
// in place.
TEST(SafeSave, saveWithManyEditsMovesToTheNewFileHalfWay)
{
  std::mt19937 random(5);
  const std::string original = randomBytes(random, 64 * 1024);
  TestUtil::ScopedCopy plain = TestUtil::ScopedCopy::fromBytes(original, "plain.bin");
  TestUtil::ScopedCopy safe = TestUtil::ScopedCopy::fromBytes(original, "safe.bin");
  BareFile inPlace(plain.c_str());
  BareFile recorded(safe.c_str());
  recorded.setSaveMode(File::Safe);
  static bool copied;
  copied = false;
  SafeSave::setHook([](const char *, long long) { return copied = true; });
  const bool saved = recorded.saveWithMode([&] {
    for(int i = 0; i < 3000; ++i) {
      Operation op = { i % 50 == 0 ? 1 : 0, static_cast<long>(random() % 60000), 0,
                       randomBytes(random, 1 + random() % 8) };
      if(!apply(inPlace, op) || !apply(recorded, op))
        return false;
      if(i % 1000 == 999 && whole(inPlace) != whole(recorded))
        return false;
    }
    EXPECT_TRUE(copied) << "the journal never moved to the new file";
    return true;
  });
  SafeSave::setHook(nullptr);
  ASSERT_TRUE(saved) << recorded.saveError();
  EXPECT_TRUE(plain.contents() == safe.contents());
}

TEST(SafeSave, streamNotFromAPathIsRefusedOrSavedInPlace)
{
  ByteVectorStream stream(bytes("0123456789"));
  BareFile file(&stream);
  file.setSaveMode(File::Safe);
  EXPECT_FALSE(file.saveWithMode([&] { return file.insert(bytes("ab"), 0, 0); }));
  EXPECT_NE(std::string::npos, std::string(file.saveError()).find("not opened from a path"));
  EXPECT_EQ(10, file.length());

  file.setSaveMode(File::SafeOrInPlace);
  EXPECT_TRUE(file.saveWithMode([&] { return file.insert(bytes("ab"), 0, 0); }));
  EXPECT_EQ("ab0123456789", whole(file));
}
