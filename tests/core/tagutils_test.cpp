/*
 * Pins down the offsets that the probes report for ID3v1, ID3v2 and APE tags, and the bytes that
 * readHeader takes from a stream. Apart from two fixtures and a path that does not exist, the
 * inputs are built in memory: a marker is written into a zeroed block, which is wrapped in a
 * stream and, for the probes, in a BareFile. Each stream is declared before the file using it, so
 * it is destroyed later.
 */
#include <gtest/gtest.h>

#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/file.h"
#include "orvalo/core/filestream.h"
#include "orvalo/core/tagutils_p.h"
#include "support/barefile.h"
#include "support/bytes.h"
#include "support/testutil.h"

using namespace Orvalo;

namespace {

using TestUtil::BareFile;

// Overwrites existing bytes without growing the data and leaves out the terminating zero; offset
// plus text length must fit.
void put(ByteVector &data, unsigned int offset, const char *text)
{
  for(unsigned int i = 0; text[i]; ++i)
    data[offset + i] = text[i];
}

// An ID3v2 header for a body of \a bodySize bytes, then the body.
ByteVector id3v2Tag(unsigned int bodySize, char fill)
{
  // The explicit length keeps the zero bytes for revision and flags, where a C string would end
  // after \x04.
  ByteVector tag("ID3\x04\x00\x00", 6);
  // The size is stored with seven bits per byte and excludes the 10-byte header, so a body of 100
  // makes a tag of 110 bytes.
  tag.append(TestUtil::bytes(TestUtil::synchSafe(bodySize)));
  tag.append(ByteVector(bodySize, fill));
  return tag;
}

} // namespace

TEST(TagUtils, findID3v1InRealFiles)
{
  FileStream tagged(TestUtil::dataPath("id3v1/id3v2-v11.mp3").c_str(), true);
  BareFile taggedFile(&tagged);
  EXPECT_EQ(taggedFile.length() - 128, Utils::findID3v1(&taggedFile));

  FileStream plain(TestUtil::dataPath("id3v1/carrier.mp3").c_str(), true);
  BareFile plainFile(&plain);
  EXPECT_EQ(-1, Utils::findID3v1(&plainFile));
}

TEST(TagUtils, findID3v1AtTheEdges)
{
  // text is written at offset at. "APETAGEX" at 1869 puts its letters TAG on 1872, just where an
  // ID3v1 tag would start, and must not be taken for one; "XXXTAG" puts them on the same spot and
  // is accepted.
  struct Case
  {
    const char *name;
    unsigned int size;
    unsigned int at;
    const char *text;
    long expected;
  } const cases[] = {
    { "exactly128", 128, 0, "TAG", 0 },
    { "between128And131", 130, 2, "TAG", 2 },
    { "shorterThan128", 100, 0, "TAG", -1 },
    { "apeIdentifierHidesTAG", 2000, 2000 - 131, "APETAGEX", -1 },
    { "tagBehindOtherBytes", 2000, 2000 - 131, "XXXTAG", 2000 - 128 },
    { "noTag", 2000, 0, "TAG", -1 },
  };

  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ByteVector data(c.size, 0);
    put(data, c.at, c.text);
    ByteVectorStream stream(data);
    BareFile file(&stream);
    EXPECT_EQ(c.expected, Utils::findID3v1(&file));
  }
}

TEST(TagUtils, findID3v2OnlyAtTheStart)
{
  ByteVectorStream atStart(id3v2Tag(20, 0));
  BareFile atStartFile(&atStart);
  EXPECT_EQ(0, Utils::findID3v2(&atStartFile));

  ByteVector later(10, 0);
  later.append(id3v2Tag(20, 0));
  ByteVectorStream behind(later);
  BareFile behindFile(&behind);
  EXPECT_EQ(-1, Utils::findID3v2(&behindFile));

  ByteVectorStream tiny(ByteVector("ID", 2));
  BareFile tinyFile(&tiny);
  EXPECT_EQ(-1, Utils::findID3v2(&tinyFile));
}

TEST(TagUtils, findAPEInFrontOfTheID3v1TagOrAtTheEnd)
{
  ByteVector data(2000, 0);
  // The 32-byte APE footer ends where the ID3v1 tag begins: 1000 - 32 = 968. Passing -1 means
  // there is no ID3v1 tag, so the end of the file counts instead.
  put(data, 968, "APETAGEX");
  put(data, 2000 - 32, "APETAGEX");
  ByteVectorStream stream(data);
  BareFile file(&stream);
  EXPECT_EQ(968, Utils::findAPE(&file, 1000));
  EXPECT_EQ(2000 - 32, Utils::findAPE(&file, -1));
  EXPECT_EQ(-1, Utils::findAPE(&file, 1001));
  // Offset 20 leaves no room for a 32-byte footer in front of it.
  EXPECT_EQ(-1, Utils::findAPE(&file, 20));

  ByteVectorStream tiny(ByteVector("APETAGEX", 8));
  BareFile tinyFile(&tiny);
  EXPECT_EQ(-1, Utils::findAPE(&tinyFile, -1));
}

TEST(TagUtils, probesRejectAnInvalidFile)
{
  ByteVector data(200, 0);
  put(data, 72, "TAG");
  ByteVectorStream stream(data);
  BareFile file(&stream);
  EXPECT_EQ(72, Utils::findID3v1(&file));

  FileStream missing("no/such/file", true);
  BareFile missingFile(&missing);
  EXPECT_EQ(-1, Utils::findID3v1(&missingFile));
  EXPECT_EQ(-1, Utils::findID3v2(&missingFile));
  EXPECT_EQ(-1, Utils::findAPE(&missingFile, -1));
  EXPECT_EQ(-1, Utils::findID3v1(nullptr));
}

TEST(TagUtils, readHeaderSkipsOneLeadingID3v2Tag)
{
  ByteVector data = id3v2Tag(100, 'a');
  data.append(id3v2Tag(50, 'b'));
  data.append(ByteVector(6000, 'c'));
  ByteVectorStream stream(data);
  stream.seek(5000);

  long start = -1;
  const ByteVector header = Utils::readHeader(&stream, 16, true, &start);
  // The first tag takes 10 + 100 bytes. The second one starts at 110 and is not skipped, so the
  // header begins with "ID3" again.
  EXPECT_EQ(110, start);
  EXPECT_EQ(data.mid(110, 16), header);
  EXPECT_TRUE(header.startsWith("ID3"));
  // The stream is put back where the caller left it.
  EXPECT_EQ(5000, stream.tell());

  EXPECT_EQ(data.mid(0, 4), Utils::readHeader(&stream, 4, false, &start));
  EXPECT_EQ(0, start);
  EXPECT_EQ(5000, stream.tell());

  // Near the end fewer bytes come back.
  ByteVectorStream small(id3v2Tag(5, 'a') + ByteVector("xyz"));
  EXPECT_EQ(ByteVector("xyz"), Utils::readHeader(&small, 1024, true, nullptr));
}

TEST(TagUtils, readHeaderOfNoStream)
{
  // A marker value that must survive, as start is not written when nothing can be read.
  long start = 77;
  EXPECT_TRUE(Utils::readHeader(nullptr, 10, true, &start).isEmpty());
  FileStream missing("no/such/file", true);
  EXPECT_TRUE(Utils::readHeader(&missing, 10, true, &start).isEmpty());
  EXPECT_EQ(77, start);
}
