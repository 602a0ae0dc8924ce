/*
 * Checks how MP4::Atoms turns a file or byte stream into a tree of atoms, and that MP4::File
 * rejects malformed ones. Real fixtures supply normal layouts; ftyp, atom() and wide() build small
 * files in memory whose declared sizes may disagree with their bytes. Such strings pass through
 * bytes() into a ByteVectorStream, then a BareFile, then Atoms, while the damaged ones go straight
 * to MP4::File. Each source is declared before its reader, so it outlives it.
 */
#include <gtest/gtest.h>

#include <string>

#include "orvalo/core/bytevectorstream.h"
#include "orvalo/mp4/mp4atoms.h"
#include "orvalo/mp4/mp4file.h"
#include "support/barefile.h"
#include "support/testutil.h"
#include "tests/mp4/mp4testutil.h"

using namespace Orvalo;
using Mp4Test::atom;
using Mp4Test::be32;
using Mp4Test::bytes;

namespace {

// 24 bytes in all, 8 of header and 16 of content, so an atom appended to it starts at offset 24.
const std::string ftyp = atom("ftyp", "M4A " + be32(0) + "M4A isom");

// Builds an atom in the long form: a 32-bit size of 1, the type, then the real size in 8 bytes,
// high byte first. The size is taken as given and not worked out from content, so a test can
// declare far more or less than it supplies. An honest size would be 16 + content.size().
std::string wide(const std::string &type, unsigned long long size, const std::string &content)
{
  std::string b = be32(1) + type;
  for(int i = 7; i >= 0; --i)
    b += static_cast<char>((size >> (8 * i)) & 0xff);
  return b + content;
}

} // namespace

TEST(MP4Atoms, readsTheTreeOfRealFiles)
{
  struct Case
  {
    const char *fixture;
    const char *topLevel;
  };
  const Case cases[] = {
    { "mp4/aac.m4a", "ftyp moov free mdat" },
    { "mp4/alac.m4a", "ftyp free mdat moov" },
    { "mp4/alac-atomicparsley.m4a", "ftyp free moov mdat" },
    { "mp4/large-sizes.m4a", "ftyp mdat moov" },
    { "mp4/frag.m4a", "ftyp moov moof mdat moof mdat moof mdat moof mdat moof mdat mfra" },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.fixture);
    TestUtil::BareFile file(TestUtil::dataPath(c.fixture).c_str());
    MP4::Atoms atoms(&file);
    std::string names;
    for(const MP4::Atom *a : atoms.atoms())
      names += (names.empty() ? "" : " ") + Mp4Test::str(a->name());
    EXPECT_EQ(c.topLevel, names);
    EXPECT_TRUE(atoms.isComplete());
    EXPECT_EQ(4u, atoms.path("moov", "udta", "meta", "ilst").size());
    EXPECT_NE(nullptr, atoms.find("moov", "trak", "mdia", "mdhd"));
    EXPECT_NE(nullptr, atoms.find("moov", "trak", "mdia", "minf")->find("stbl", "stsd"));
  }
}

TEST(MP4Atoms, sixtyFourBitSizesAreRead)
{
  TestUtil::BareFile file(TestUtil::dataPath("mp4/large-sizes.m4a").c_str());
  MP4::Atoms atoms(&file);
  const MP4::Atom *moov = atoms.find("moov");
  ASSERT_NE(nullptr, moov);
  EXPECT_EQ(16u, moov->headerSize());
  EXPECT_EQ(file.length(), moov->offset() + moov->length());
  EXPECT_EQ(16u, atoms.find("mdat")->headerSize());
  // The first child starts behind the long header.
  EXPECT_EQ(moov->offset() + 16, moov->children().front()->offset());

  // A leaf of 4294967304 bytes (past 4 GiB) keeps its length.
  ByteVectorStream stream(bytes(ftyp + wide("mdat", 4294967304ULL, "xxxxxxxx")));
  TestUtil::BareFile big(&stream);
  MP4::Atoms bigAtoms(&big);
  ASSERT_EQ(2u, bigAtoms.atoms().size());
  EXPECT_EQ(4294967304L, bigAtoms.atoms().back()->length());
}

TEST(MP4Atoms, sizeZeroRunsToTheEndOfTheFile)
{
  const std::string data = ftyp + be32(0) + "mdat" + std::string(100, 'a');
  ByteVectorStream stream(bytes(data));
  TestUtil::BareFile file(&stream);
  MP4::Atoms atoms(&file);
  ASSERT_EQ(2u, atoms.atoms().size());
  // The header counts too: 8 + 100.
  EXPECT_EQ(108, atoms.atoms().back()->length());
  EXPECT_TRUE(atoms.isComplete());
}

TEST(MP4Atoms, metaWithAndWithoutVersionAndFlags)
{
  const std::string hdlr = atom("hdlr", std::string(8, '\0') + "mdirappl" + std::string(9, '\0'));
  const std::string ilst = atom("ilst", atom("\251nam", atom("data", be32(1) + be32(0) + "T")));
  // With full, 4 zero bytes of version and flags come first; without it, the size field of hdlr
  // stands in their place. Both forms must yield the same two children.
  for(bool full : { true, false }) {
    SCOPED_TRACE(full);
    const std::string meta =
        atom("meta", (full ? std::string(4, '\0') : std::string()) + hdlr + ilst);
    ByteVectorStream stream(bytes(ftyp + atom("moov", atom("udta", meta))));
    TestUtil::BareFile file(&stream);
    MP4::Atoms atoms(&file);
    EXPECT_TRUE(atoms.isComplete());
    const MP4::Atom *m = atoms.find("moov", "udta", "meta");
    ASSERT_NE(nullptr, m);
    ASSERT_EQ(2u, m->children().size());
    EXPECT_EQ("hdlr", Mp4Test::str(m->children()[0]->name()));
    EXPECT_EQ("ilst", Mp4Test::str(m->children()[1]->name()));
  }
}

TEST(MP4Atoms, findAllAndPathFollowTheFirstOfEachName)
{
  TestUtil::BareFile file(TestUtil::dataPath("mp4/video-first.mp4").c_str());
  MP4::Atoms atoms(&file);
  MP4::Atom *moov = atoms.find("moov");
  ASSERT_NE(nullptr, moov);
  EXPECT_EQ(2u, moov->findall("trak").size());
  EXPECT_EQ(0u, moov->findall("stco").size());
  EXPECT_EQ(2u, moov->findall("stco", true).size());
  // Only the first trak is followed: it holds the video description.
  EXPECT_NE(nullptr, moov->find("trak", "mdia", "minf", "stbl"));
  MP4::AtomList path;
  EXPECT_TRUE(moov->path(path, "trak", "mdia"));
  // The path starts with the atom that was asked: moov, trak, mdia. A name that isn't found
  // empties the whole list instead of leaving the part that matched.
  EXPECT_EQ(3u, path.size());
  EXPECT_TRUE(atoms.path("moov", "nope").isEmpty());
  EXPECT_EQ(moov, moov->find(nullptr));
}

// Each must end the walk quickly, leave the file invalid and never read past
// the bytes.
TEST(MP4Atoms, impossibleSizesMakeTheFileInvalid)
{
  // 16 bytes. A moov that declares 16 has room for 8 bytes of children, so this trak ends 8 bytes
  // past it.
  const std::string trak = atom("trak", atom("mdia", ""));
  struct Case
  {
    const char *what;
    std::string data;
  };
  std::string deep = atom("free", "");
  for(int i = 0; i < 40; ++i)
    deep = atom("moov", deep);
  // In the last case mdat starts at 24, so the next atom would start at 0x7ffffffffffffffb, 4
  // below the largest signed 64-bit value; adding an 8-byte header to that overflows.
  const Case cases[] = {
    { "size below the header", ftyp + be32(4) + "moov" + trak },
    { "64-bit size below the long header", ftyp + wide("moov", 12, trak) },
    { "child past its parent", ftyp + be32(16) + "moov" + trak },
    { "huge 64-bit size of a container", ftyp + wide("moov", 0x7fffffffffffffffULL, trak) },
    { "negative 64-bit size", ftyp + wide("moov", 0xffffffffffffff00ULL, trak) },
    { "zero-size child", ftyp + atom("moov", be32(0) + "trak") },
    { "child header cut short", ftyp + atom("moov", trak + std::string(3, '\0')) },
    { "nesting deeper than any file", ftyp + deep },
    { "no moov", ftyp + atom("mdat", "x") },
    { "leaf size that wraps the next offset", ftyp + wide("mdat", 0x7fffffffffffffe3ULL, "xxxx") },
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream stream(bytes(c.data));
    MP4::File file(&stream);
    EXPECT_FALSE(file.isValid());
    EXPECT_FALSE(file.save());
    EXPECT_EQ(nullptr, file.audioProperties());
    // tag() is dereferenced although the file is invalid: it must still return an object, whereas
    // audioProperties() gives null.
    EXPECT_TRUE(file.tag()->isEmpty());
  }
}

TEST(MP4Atoms, isSupportedLooksForFtypAtOffsetFour)
{
  ByteVectorStream good(bytes(ftyp));
  EXPECT_TRUE(MP4::File::isSupported(&good));
  ByteVectorStream shifted(bytes("ftyp" + be32(16) + "M4A "));
  EXPECT_FALSE(MP4::File::isSupported(&shifted));
  ByteVectorStream tiny(bytes("\0\0\0\x08"
                              "fty"));
  EXPECT_FALSE(MP4::File::isSupported(&tiny));
}
