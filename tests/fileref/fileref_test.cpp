/*
 * Checks how a path or a stream leads to a file class, and how copies of a reference share the
 * resulting file. A registered resolver may claim the name, the extension may pick the class, or
 * the content may decide. Stub files and counting resolvers make it visible who was asked and who
 * won. The resolvers stay registered for the whole process, so the tests compare counters with an
 * earlier reading and never expect fixed totals. Fixtures are opened as copies or read into
 * memory, so saving does not touch the originals.
 */
#include "orvalo/fileref/fileref.h"

#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/file.h"
#include "orvalo/core/tag.h"
#include "orvalo/mpeg/mpegfile.h"
#include "orvalo/mpeg/mpegproperties.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <string>

using namespace Orvalo;
using TestUtil::ScopedCopy;

namespace {

// taggedTitle has to match the title stored in this fixture, so the two must be changed together.
const char *const taggedFixture = "mpeg/id3v23.mp3";
const char *const taggedTitle = "Title 2.3";

// A file that any resolver can hand out; it remembers who made it and counts
// the live instances, so the tests see which resolver won and when a shared
// file is deleted.
class StubFile : public File
{
public:
  StubFile(const char *fileName, int maker) : File(fileName), maker(maker) { ++alive; }
  StubFile(IOStream *stream, int maker) : File(stream), maker(maker) { ++alive; }
  ~StubFile() override { --alive; }

  // With neither tag nor audio properties, a stub serves only for watching selection and lifetime.
  Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }

  const int maker;
  static int alive;
};

int StubFile::alive = 0;

// Gives -1 both for a reference without a file and for a file that is not a stub; the makers in
// use are 0 or higher, so they cannot be confused with it.
int makerOf(const FileRef &ref)
{
  const auto *stub = dynamic_cast<const StubFile *>(ref.file());
  return stub ? stub->maker : -1;
}

// Takes ".stub" files whose base name contains its marker (all of them with
// an empty marker); counts how often it was asked.
class NameResolver : public FileRef::FileTypeResolver
{
public:
  NameResolver(const char *marker, int id) : marker(marker), id(id) {}

  File *createFile(const char *fileName, bool, AudioProperties::ReadStyle) const override
  {
    // Counted before the name is examined, so requests that are declined count as well.
    ++calls;
    // Only the part after the last slash is matched, so a directory that happens to contain "-b"
    // or ".stub" has no influence.
    const char *slash = std::strrchr(fileName, '/');
    const char *baseName = slash ? slash + 1 : fileName;
    // Both texts may stand anywhere in the base name, and strstr finds an empty marker in any
    // string. "y-b.stub.streamstub" would therefore be accepted here too, which the test of the
    // stream order relies on.
    if(!std::strstr(baseName, ".stub") || !std::strstr(baseName, marker))
      return nullptr;
    return new StubFile(fileName, id);
  }

  const char *marker;
  const int id;
  // Mutable because createFile() is const but still has to count.
  mutable int calls = 0;
};

class StreamResolver : public FileRef::StreamTypeResolver
{
public:
  File *createFile(const char *, bool, AudioProperties::ReadStyle) const override
  {
    // Paths are declined, so this resolver can win only when a stream is given.
    return nullptr;
  }
  File *createFileFromStream(IOStream *stream, bool, AudioProperties::ReadStyle) const override
  {
    ++calls;
    if(!std::strstr(stream->name(), ".streamstub"))
      return nullptr;
    return new StubFile(stream, streamMaker);
  }

  static constexpr int streamMaker = 3;
  mutable int calls = 0;
};

// The registry is process-wide and cannot be emptied, so the resolvers are
// registered once and take only names that no other test uses.
struct Resolvers
{
  NameResolver first{ "", 1 };    // any ".stub" name
  NameResolver second{ "-b", 2 }; // ".stub" names with "-b", asked before first
  StreamResolver streams;
  NameResolver passer{ "never-taken-by-anyone", 4 };

  // For paths the asking order is the reverse of this one: passer, streams, second, first. Since
  // passer comes first and declines each name used here, its counter shows how many lookups by
  // name took place.
  Resolvers()
  {
    FileRef::addFileTypeResolver(&first);
    FileRef::addFileTypeResolver(&second);
    FileRef::addFileTypeResolver(&streams);
    FileRef::addFileTypeResolver(&passer);
  }
};

// The first call registers the resolvers, so a test that needs them must call this before it opens
// anything. The static object keeps the registered pointers valid after that test has ended.
Resolvers &resolvers()
{
  static Resolvers r;
  return r;
}

// A memory stream that carries a file name.
class NamedStream : public ByteVectorStream
{
public:
  NamedStream(const ByteVector &data, const char *name) : ByteVectorStream(data), m_name(name) {}
  // The pointer belongs to the stream and is valid only as long as the stream lives.
  const char *name() const override { return m_name.c_str(); }

private:
  std::string m_name;
};

ByteVector fixtureBytes(const char *fixture)
{
  const std::string bytes = TestUtil::readFile(TestUtil::dataPath(fixture));
  // The length is passed explicitly because audio data may contain zero bytes.
  return ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

// The fixed seed yields the same bytes on each run, so data that no format recognises stays that
// way. The bytes come from bits 16 to 23 of the state, since the lowest bits of such a generator
// repeat after very few steps.
std::string randomBytes(size_t size)
{
  std::string s(size, '\0');
  unsigned int x = 12345;
  for(char &c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return s;
}

// The count includes "." and ".." and the descriptor that opendir itself holds. These extras are
// the same in each call, so only the difference between two results has a meaning. Returns -1
// where the directory cannot be opened.
int openDescriptors()
{
  DIR *dir = opendir("/proc/self/fd");
  if(!dir)
    return -1;
  int count = 0;
  while(readdir(dir))
    ++count;
  closedir(dir);
  return count;
}

} // namespace

TEST(FileRef, opensMp3WhateverItsName)
{
  // The extension picks MPEG where it names it; otherwise the content does.
  const char *const names[] = { "song.mp3", "song.MP3", "song.Mp3", "song",
                                "song.",    "song.ogg", "song.xyz" };
  for(const char *name : names) {
    SCOPED_TRACE(name);
    const ScopedCopy copy(taggedFixture, name);
    const FileRef ref(copy.c_str());
    ASSERT_FALSE(ref.isNull());
    // For "song.ogg" the extension belongs to another format, so an MPEG file here proves that the
    // content was examined.
    EXPECT_NE(nullptr, dynamic_cast<MPEG::File *>(ref.file()));
    ASSERT_NE(nullptr, ref.tag());
    EXPECT_EQ(String(taggedTitle), ref.tag()->title());
    ASSERT_NE(nullptr, ref.audioProperties());
    EXPECT_EQ(44100, ref.audioProperties()->sampleRate());
  }
}

TEST(FileRef, withoutAudioPropertiesHasNone)
{
  const ScopedCopy copy(taggedFixture);
  const FileRef ref(copy.c_str(), false);
  ASSERT_FALSE(ref.isNull());
  EXPECT_EQ(nullptr, ref.audioProperties());
  EXPECT_NE(nullptr, ref.tag());
}

TEST(FileRef, unusablePathsGiveANullReference)
{
  const ScopedCopy noise = ScopedCopy::fromBytes(randomBytes(4096), "noise.ogg");
  const ScopedCopy noiseMp3 = ScopedCopy::fromBytes(randomBytes(4096), "noise.mp3");
  // The directory holding the copy serves as a path that exists but is not a regular file.
  const std::string directory = noise.path().substr(0, noise.path().rfind('/'));
  const std::string paths[] = { noise.path(), noiseMp3.path(), directory,
                                directory + "/missing.mp3", "" };
  for(const std::string &path : paths) {
    SCOPED_TRACE(path);
    FileRef ref(path.c_str());
    EXPECT_TRUE(ref.isNull());
    EXPECT_EQ(nullptr, ref.file());
    EXPECT_EQ(nullptr, ref.tag());
    EXPECT_EQ(nullptr, ref.audioProperties());
    // A null reference must still accept each call: the getters give null and save() reports
    // failure.
    EXPECT_FALSE(ref.save());
  }
  // The casts select the overload, as a bare nullptr would fit more than one constructor.
  EXPECT_TRUE(FileRef(static_cast<const char *>(nullptr)).isNull());
  EXPECT_TRUE(FileRef(static_cast<IOStream *>(nullptr)).isNull());
}

TEST(FileRef, invalidFileHasNoTagButIsKept)
{
  const ScopedCopy copy(taggedFixture);
  const std::string missing = copy.path() + ".gone.mp3";
  // A file handed over ready-made is kept even when it is invalid, whereas a path that cannot be
  // opened leaves file() null. The reference counts as null in both cases.
  FileRef ref(new MPEG::File(missing.c_str()));
  EXPECT_TRUE(ref.isNull());
  EXPECT_NE(nullptr, ref.file());
  EXPECT_EQ(nullptr, ref.tag());
  EXPECT_EQ(nullptr, ref.audioProperties());
  EXPECT_FALSE(ref.save());
  EXPECT_TRUE(ref.properties().isEmpty());
  PropertyMap map;
  map.insert("TITLE", StringList(String("kept")));
  // Nothing can be stored without a valid file, so the complete map comes back as the part not
  // stored.
  EXPECT_EQ(map, ref.setProperties(map));

  EXPECT_TRUE(FileRef().isNull());
  EXPECT_EQ(nullptr, FileRef().file());
}

TEST(FileRef, createUsesTheExtensionAlone)
{
  struct Case
  {
    const char *name;
    bool opens;
  };
  // "song.mp3.bak" does not open because only the text after the last dot counts. The plain "song"
  // fails too, although its content is the same MP3 that a FileRef would recognise.
  const Case cases[] = {
    { "song.mp3", true },  { "song.MP3", true },      { "song", false },
    { "song.xyz", false }, { "song.mp3.bak", false },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedCopy copy(taggedFixture, c.name);
    File *file = FileRef::create(copy.c_str());
    EXPECT_EQ(c.opens, file != nullptr);
    if(file) {
      EXPECT_TRUE(file->isValid());
      ASSERT_NE(nullptr, dynamic_cast<MPEG::File *>(file));
      EXPECT_EQ(String(taggedTitle), file->tag()->title());
      EXPECT_NE(nullptr, file->audioProperties());
    }
    // The caller owns what create() returns. Deleting null is harmless, so the names that do not
    // open need no special case.
    delete file;
  }

  // A known extension gives the class even when the path cannot be opened.
  const ScopedCopy copy(taggedFixture);
  const std::string missing = copy.path() + ".missing.mp3";
  File *file = FileRef::create(missing.c_str());
  ASSERT_NE(nullptr, file);
  EXPECT_NE(nullptr, dynamic_cast<MPEG::File *>(file));
  // create() does not test the file it made; checking isValid() is left to the caller.
  EXPECT_FALSE(file->isValid());
  delete file;

  EXPECT_EQ(nullptr, FileRef::create(nullptr));
}

// MP2 from ffmpeg and Layer I streams open by their own extensions, through
// create() too, which probes nothing.
TEST(FileRef, mp2AndMp1OpenByTheirExtensions)
{
  const struct
  {
    const char *fixture;
    int layer;
  } cases[] = { { "mpeg/layer2.mp2", 2 },
                { "mpeg/mpeg2-layer2.mp2", 2 },
                { "mpeg/layer1-44100.mp1", 1 },
                { "mpeg/layer1-32000-crc.mp1", 1 } };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.fixture);
    const ScopedCopy copy(c.fixture);
    File *file = FileRef::create(copy.c_str());
    ASSERT_NE(nullptr, dynamic_cast<MPEG::File *>(file));
    EXPECT_TRUE(file->isValid());
    delete file;

    const FileRef ref(copy.c_str());
    ASSERT_NE(nullptr, dynamic_cast<MPEG::File *>(ref.file()));
    // The layer exists only in the MPEG class, so the base pointer is cast down. The cast also
    // gives null when there are no properties at all, and the assertion covers both cases.
    const auto *properties = dynamic_cast<const MPEG::Properties *>(ref.audioProperties());
    ASSERT_NE(nullptr, properties);
    EXPECT_EQ(c.layer, properties->layer());
  }
}

TEST(FileRef, streamsResolveByNameThenContent)
{
  const ByteVector mp3 = fixtureBytes(taggedFixture);

  // No name: neither the name resolvers nor the extension are asked.
  Resolvers &r = resolvers();
  // Other tests may already have raised this counter, so only the change from here on counts.
  const int asked = r.passer.calls;
  // The reference does not take over a stream passed by address. Each stream is declared before
  // its reference and so outlives it.
  ByteVectorStream unnamed(mp3);
  const FileRef byContent(&unnamed);
  EXPECT_EQ(asked, r.passer.calls);
  ASSERT_FALSE(byContent.isNull());
  EXPECT_NE(nullptr, dynamic_cast<MPEG::File *>(byContent.file()));
  EXPECT_EQ(String(taggedTitle), byContent.tag()->title());

  NamedStream named(mp3, "song.MP3");
  const FileRef byName(&named);
  // The name is offered to the resolvers once. They decline it, and the file opens as MP3 all the
  // same.
  EXPECT_EQ(asked + 1, r.passer.calls);
  ASSERT_FALSE(byName.isNull());
  EXPECT_EQ(String(taggedTitle), byName.tag()->title());

  const std::string noise = randomBytes(2048);
  NamedStream notMp3(ByteVector(noise.data(), static_cast<unsigned int>(noise.size())),
                     "noise.ogg");
  EXPECT_TRUE(FileRef(&notMp3).isNull());
}

TEST(FileRef, lastRegisteredResolverIsAskedFirst)
{
  Resolvers &r = resolvers();
  // A single byte is enough content, because the resolvers look at nothing but the name.
  const ScopedCopy claimedBySecond = ScopedCopy::fromBytes("x", "x-b.stub");
  const ScopedCopy passedToFirst = ScopedCopy::fromBytes("x", "x.stub");

  const int passerCalls = r.passer.calls;
  const int firstCalls = r.first.calls;
  EXPECT_EQ(2, makerOf(FileRef(claimedBySecond.c_str())));
  // The search ends at the first resolver that returns a file, so first is not asked about a name
  // that second has claimed.
  EXPECT_EQ(firstCalls, r.first.calls);
  EXPECT_EQ(1, makerOf(FileRef(passedToFirst.c_str())));
  // Two references were opened, and passer was asked once for each, ahead of the resolver that
  // won.
  EXPECT_EQ(passerCalls + 2, r.passer.calls);

  // create() consults the registered resolvers as well, and not just the extension.
  File *created = FileRef::create(claimedBySecond.c_str());
  ASSERT_NE(nullptr, created);
  EXPECT_EQ(2, dynamic_cast<StubFile *>(created)->maker);
  delete created;

  // Whatever a resolver returns is taken, valid or not.
  const FileRef missing((passedToFirst.path() + ".missing.stub").c_str());
  EXPECT_EQ(1, makerOf(missing));
  // The stub is kept as the file, but its path cannot be opened, so the reference is null although
  // file() is not.
  EXPECT_TRUE(missing.isNull());
}

TEST(FileRef, streamResolversComeBeforeNameResolvers)
{
  Resolvers &r = resolvers();
  const int streamCalls = r.streams.calls;

  // This name suits the stream resolver as well as both stub name resolvers, so only the asking
  // order can decide; maker 3 shows that the stream was offered first.
  NamedStream forStreams(ByteVector("x"), "y-b.stub.streamstub");
  const FileRef ref(&forStreams);
  EXPECT_EQ(StreamResolver::streamMaker, makerOf(ref));
  EXPECT_FALSE(ref.isNull());

  // A stream the stream resolver declines goes to the name resolvers.
  NamedStream forNames(ByteVector("x"), "y.stub");
  // Without "-b" in the name second declines too, which leaves first as the one to make the file.
  EXPECT_EQ(1, makerOf(FileRef(&forNames)));
  EXPECT_EQ(streamCalls + 2, r.streams.calls);
}

TEST(FileRef, copiesShareOneFile)
{
  // Counts below are relative to this reading, so stubs that exist elsewhere do not matter.
  const int before = StubFile::alive;
  {
    // The cast picks the constructor for a file name over the one for a stream. The reference
    // takes ownership of the stub.
    FileRef a(new StubFile(static_cast<const char *>(nullptr), 0));
    FileRef b(a);
    FileRef c;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(a != c);
    c = b;
    const FileRef &alias = c;
    // Self-assignment through an alias: letting go of the old file before taking a share in the
    // new one could delete the very file being assigned.
    c = alias;
    EXPECT_TRUE(c == a);
    EXPECT_EQ(before + 1, StubFile::alive);

    FileRef other(new StubFile(static_cast<const char *>(nullptr), 0));
    File *const otherFile = other.file();
    // After the swap a is the only holder of the second stub, while other shares the first one
    // with b and c. No file is created or deleted.
    other.swap(a);
    EXPECT_EQ(otherFile, a.file());
    EXPECT_TRUE(other == b);
    EXPECT_EQ(before + 2, StubFile::alive);

    // Replacing the only holder deletes its stub at once, taking the count from two down to one.
    // The first stub lives on through other, b and c.
    a = FileRef();
    EXPECT_EQ(before + 1, StubFile::alive);
  }
  EXPECT_EQ(before, StubFile::alive);

  EXPECT_TRUE(FileRef() == FileRef());

  const ScopedCopy copy(taggedFixture);
  const FileRef first(copy.c_str());
  const FileRef second(copy.c_str());
  // Equality means sharing the same file object. Opening one path twice gives two objects, and
  // these are not equal.
  EXPECT_FALSE(first == second);
}

TEST(FileRef, lastCopyClosesThePathItOpened)
{
  const ScopedCopy copy(taggedFixture);
  // Taken before anything is opened, as the baseline for both later counts.
  const int closed = openDescriptors();
  if(closed < 0)
    GTEST_SKIP() << "no /proc/self/fd";
  // Declared outside the block so that it outlives ref. The file must stay open through this copy
  // alone, which makes exactly one descriptor more than the baseline.
  FileRef outer;
  {
    const FileRef ref(copy.c_str());
    ASSERT_FALSE(ref.isNull());
    outer = ref;
  }
  EXPECT_EQ(closed + 1, openDescriptors());
  outer = FileRef();
  EXPECT_EQ(closed, openDescriptors());
}

TEST(FileRef, editsAndSavesThroughTheFile)
{
  const ScopedCopy copy(taggedFixture, "edit.mp3");
  {
    FileRef ref(copy.c_str());
    ASSERT_FALSE(ref.isNull());
    EXPECT_EQ(StringList(String(taggedTitle)), ref.properties()["TITLE"]);

    // The edit starts from the complete current map and changes two keys, so the other properties
    // are passed back as they were.
    PropertyMap map = ref.properties();
    map.replace("TITLE", StringList(String("Through the map")));
    map.replace("ALBUMARTIST", StringList(String("Album artist")));
    EXPECT_TRUE(ref.setProperties(map).isEmpty());
    // Set after the map has been applied, because the map was read earlier and would bring back
    // any artist it holds.
    ref.tag()->setArtist(String("New artist"));
    EXPECT_TRUE(ref.save());
  }
  // The editing reference ended with the block, so these values are read anew from the saved copy
  // and not from memory.
  const FileRef again(copy.c_str());
  ASSERT_FALSE(again.isNull());
  EXPECT_EQ(String("Through the map"), again.tag()->title());
  EXPECT_EQ(String("New artist"), again.tag()->artist());
  EXPECT_EQ(StringList(String("Album artist")), again.properties()["ALBUMARTIST"]);
}

TEST(FileRef, defaultFileExtensions)
{
  const StringList extensions = FileRef::defaultFileExtensions();
  // The 31 first published, then "mp2" and "mp1".
  EXPECT_EQ(33u, extensions.size());
  EXPECT_EQ(String("ogg"), extensions.front());
  // Index 30 is the last of the first 31 entries. Finding "xm" there shows that the two later
  // extensions were appended and did not disturb the earlier positions.
  EXPECT_EQ(String("xm"), extensions[30]);
  EXPECT_EQ(String("mp1"), extensions.back());
  EXPECT_TRUE(extensions.contains("mp3"));
  // Upper-casing must change each entry, so one without a lower-case letter fails.
  for(const String &e : extensions)
    EXPECT_NE(e.upper(), e) << "not lower case: " << e.to8Bit(true);
}
