/*
 * Checks that FileRef picks the Ogg file class that matches the codec, and that property edits
 * made through it reach the file on disk. The first test opens temporary copies of the fixtures by
 * path, through create and through a nameless stream, and compares dynamic types. The second saves
 * in an inner scope and reads the same copy back through a new FileRef.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/ogg/flac/oggflacfile.h"
#include "orvalo/ogg/opus/opusfile.h"
#include "orvalo/ogg/speex/speexfile.h"
#include "orvalo/ogg/vorbis/vorbisfile.h"
#include "support/testutil.h"

using namespace Orvalo;

namespace {

// The last row gives Vorbis content the .oga extension that the row before uses for FLAC, so a
// choice made from the extension alone would fail one of them.
const struct
{
  const char *fixture;
  const char *name;
  const std::type_info &type;
} fixtures[] = {
  { "ogg/vorbis.ogg", "a.ogg", typeid(Vorbis::File) },
  { "ogg/opus.opus", "a.opus", typeid(Ogg::Opus::File) },
  { "ogg/speex.spx", "a.spx", typeid(Ogg::Speex::File) },
  { "ogg/flac.oga", "a.oga", typeid(Ogg::FLAC::File) },
  { "ogg/vorbis.ogg", "vorbis.oga", typeid(Vorbis::File) },
};

} // namespace

TEST(OggFileRef, opensEachCodecByPathStreamAndCreate)
{
  for(const auto &f : fixtures) {
    SCOPED_TRACE(f.name);
    TestUtil::ScopedCopy copy(f.fixture, f.name);
    std::unique_ptr<File> created(FileRef::create(copy.c_str()));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->isValid());
    // Dereferencing inside typeid yields the dynamic type, so a different codec class fails here
    // even though the static type is File.
    EXPECT_EQ(typeid(*created), f.type);

    FileRef byPath(copy.c_str());
    ASSERT_FALSE(byPath.isNull());
    EXPECT_EQ(typeid(*byPath.file()), f.type);

    // A nameless stream is recognised by its content.
    const std::string bytes = copy.contents();
    ByteVectorStream stream(ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size())));
    FileRef byContent(&stream);
    ASSERT_FALSE(byContent.isNull());
    EXPECT_EQ(typeid(*byContent.file()), f.type);
    ASSERT_NE(byContent.audioProperties(), nullptr);
    EXPECT_EQ(byContent.audioProperties()->channels(), 1);
  }
  const StringList extensions = FileRef::defaultFileExtensions();
  for(const char *e : { "ogg", "oga", "opus", "spx" })
    EXPECT_TRUE(extensions.contains(e)) << e;
}

TEST(OggFileRef, propertiesEditThroughTheFileRef)
{
  TestUtil::ScopedCopy copy("ogg/vorbis.ogg");
  {
    FileRef ref(copy.c_str());
    PropertyMap props = ref.properties();
    EXPECT_EQ(props["TITLE"], StringList{ "Vorbis Title" });
    EXPECT_EQ(props["DESCRIPTION"], StringList{ "oggenc description" });
    // An empty value list asks for the field to be removed, which the reload below confirms for
    // GENRE.
    props["GENRE"] = StringList();
    props["LYRICS"] = StringList{ "la la" };
    EXPECT_TRUE(ref.setProperties(props).isEmpty());
    EXPECT_TRUE(ref.save());
  }
  FileRef ref(copy.c_str());
  const PropertyMap props = ref.properties();
  EXPECT_FALSE(props.contains("GENRE"));
  EXPECT_EQ(props["LYRICS"], StringList{ "la la" });
  EXPECT_EQ(ref.tag()->title(), "Vorbis Title");
}
