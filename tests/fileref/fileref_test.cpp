#include "orvalo/fileref/fileref.h"

#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/file.h"
#include "orvalo/core/tag.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Orvalo;
using TestUtil::ScopedCopy;

namespace {

// A file that any resolver can hand out; it remembers who made it and counts
// the live instances, so the tests see which resolver won and when a shared
// file is deleted.
class StubFile : public File
{
public:
  StubFile(const char *fileName, int maker) : File(fileName), maker(maker) { ++alive; }
  StubFile(IOStream *stream, int maker) : File(stream), maker(maker) { ++alive; }
  ~StubFile() override { --alive; }

  Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }

  const int maker;
  static int alive;
};

int StubFile::alive = 0;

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
    ++calls;
    const char *slash = std::strrchr(fileName, '/');
    const char *baseName = slash ? slash + 1 : fileName;
    if(!std::strstr(baseName, ".stub") || !std::strstr(baseName, marker))
      return nullptr;
    return new StubFile(fileName, id);
  }

  const char *marker;
  const int id;
  mutable int calls = 0;
};

class StreamResolver : public FileRef::StreamTypeResolver
{
public:
  File *createFile(const char *, bool, AudioProperties::ReadStyle) const override
  {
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
  NameResolver first { "", 1 };      // any ".stub" name
  NameResolver second { "-b", 2 };   // ".stub" names with "-b", asked before first
  StreamResolver streams;
  NameResolver passer { "never-taken-by-anyone", 4 };

  Resolvers()
  {
    FileRef::addFileTypeResolver(&first);
    FileRef::addFileTypeResolver(&second);
    FileRef::addFileTypeResolver(&streams);
    FileRef::addFileTypeResolver(&passer);
  }
};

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
  const char *name() const override { return m_name.c_str(); }

private:
  std::string m_name;
};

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

} // namespace

TEST(FileRef, unusablePathsGiveANullReference)
{
  const ScopedCopy noise = ScopedCopy::fromBytes(randomBytes(4096), "noise.ogg");
  const std::string directory = noise.path().substr(0, noise.path().rfind('/'));
  const std::string paths[] = { noise.path(), directory, directory + "/missing.mp3", "" };
  for(const std::string &path : paths) {
    SCOPED_TRACE(path);
    FileRef ref(path.c_str());
    EXPECT_TRUE(ref.isNull());
    EXPECT_EQ(nullptr, ref.file());
    EXPECT_EQ(nullptr, ref.tag());
    EXPECT_EQ(nullptr, ref.audioProperties());
    EXPECT_FALSE(ref.save());
  }
  EXPECT_TRUE(FileRef(static_cast<const char *>(nullptr)).isNull());
  EXPECT_TRUE(FileRef(static_cast<IOStream *>(nullptr)).isNull());
}

TEST(FileRef, lastRegisteredResolverIsAskedFirst)
{
  Resolvers &r = resolvers();
  const ScopedCopy claimedBySecond = ScopedCopy::fromBytes("x", "x-b.stub");
  const ScopedCopy passedToFirst = ScopedCopy::fromBytes("x", "x.stub");

  const int passerCalls = r.passer.calls;
  const int firstCalls = r.first.calls;
  EXPECT_EQ(2, makerOf(FileRef(claimedBySecond.c_str())));
  EXPECT_EQ(firstCalls, r.first.calls);
  EXPECT_EQ(1, makerOf(FileRef(passedToFirst.c_str())));
  EXPECT_EQ(passerCalls + 2, r.passer.calls);

  File *created = FileRef::create(claimedBySecond.c_str());
  ASSERT_NE(nullptr, created);
  EXPECT_EQ(2, dynamic_cast<StubFile *>(created)->maker);
  delete created;

  // Whatever a resolver returns is taken, valid or not.
  const FileRef missing((passedToFirst.path() + ".missing.stub").c_str());
  EXPECT_EQ(1, makerOf(missing));
  EXPECT_TRUE(missing.isNull());
}

TEST(FileRef, streamResolversComeBeforeNameResolvers)
{
  Resolvers &r = resolvers();
  const int streamCalls = r.streams.calls;

  NamedStream forStreams(ByteVector("x"), "y-b.stub.streamstub");
  const FileRef ref(&forStreams);
  EXPECT_EQ(StreamResolver::streamMaker, makerOf(ref));
  EXPECT_FALSE(ref.isNull());

  // A stream the stream resolver declines goes to the name resolvers.
  NamedStream forNames(ByteVector("x"), "y.stub");
  EXPECT_EQ(1, makerOf(FileRef(&forNames)));
  EXPECT_EQ(streamCalls + 2, r.streams.calls);
}

TEST(FileRef, copiesShareOneFile)
{
  const int before = StubFile::alive;
  {
    FileRef a(new StubFile(static_cast<const char *>(nullptr), 0));
    FileRef b(a);
    FileRef c;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(a != c);
    c = b;
    const FileRef &alias = c;
    c = alias;
    EXPECT_TRUE(c == a);
    EXPECT_EQ(before + 1, StubFile::alive);

    FileRef other(new StubFile(static_cast<const char *>(nullptr), 0));
    File *const otherFile = other.file();
    other.swap(a);
    EXPECT_EQ(otherFile, a.file());
    EXPECT_TRUE(other == b);
    EXPECT_EQ(before + 2, StubFile::alive);

    a = FileRef();
    EXPECT_EQ(before + 1, StubFile::alive);
  }
  EXPECT_EQ(before, StubFile::alive);

  EXPECT_TRUE(FileRef() == FileRef());
}

TEST(FileRef, defaultFileExtensions)
{
  const StringList extensions = FileRef::defaultFileExtensions();
  EXPECT_EQ(31u, extensions.size());
  EXPECT_EQ(String("ogg"), extensions.front());
  EXPECT_EQ(String("xm"), extensions.back());
  EXPECT_TRUE(extensions.contains("mp3"));
  for(const String &e : extensions)
    EXPECT_NE(e.upper(), e) << "not lower case: " << e.to8Bit(true);
}
