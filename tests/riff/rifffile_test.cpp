/*
 * Checks the chunk layer under WAV and AIFF through ChunkFile, using real fixtures and small
 * containers built by hand. The reading tests compare its chunk list with the one from walk(), or
 * with known counts for damaged input. The editing tests have no save step: a change goes to the
 * stream at once, and the list in memory, the global size and the bytes must all agree afterwards.
 * Much of the work is about the pad byte behind odd chunks, which some files leave out.
 */
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/riff/rifffile.h"

#include "rifftestutil.h"

#include <gtest/gtest.h>

using namespace Orvalo;
using namespace RiffTest;

namespace {

// --- reading ------------------------------------------------------------

TEST(RIFFFile, listsTheChunksOfRealFiles)
{
  const struct
  {
    const char *fixture;
    bool bigEndian;
  } cases[] = {
    { "pcm24.wav", false },      // odd "data" chunk with its pad byte
    { "chunks.wav", false },     // bext, cue, smpl, odd iXML, two LIST types
    { "id3.wav", false },        // mutagen's "id3 " chunk
    { "id3-ffmpeg.aifc", true }, // odd "ID3 " chunk, big-endian sizes
    { "none.aifc", true },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string b = fixture(c.fixture);
    const std::vector<Chunk> expected = walk(b, c.bigEndian);
    ByteVectorStream stream(bytes(b));
    ChunkFile f(&stream, c.bigEndian);
    // The global size leaves out the 8 bytes of the container's own identifier and size field.
    EXPECT_EQ(b.size() - 8, f.riffSize());
    ASSERT_EQ(expected.size(), f.chunkCount());
    for(unsigned int i = 0; i < f.chunkCount(); ++i) {
      EXPECT_EQ(expected[i].name, str(f.chunkName(i)));
      // The offset is that of a chunk's data, behind its 8-byte header.
      EXPECT_EQ(static_cast<long long>(expected[i].offset), f.chunkOffset(i));
      EXPECT_EQ(expected[i].data.size(), f.chunkDataSize(i));
      // All these fixtures are padded as they should be, so an odd size always means one pad byte
      // here.
      EXPECT_EQ(expected[i].data.size() & 1, f.chunkPadding(i));
      EXPECT_EQ(expected[i].data, str(f.chunkData(i)));
    }
    EXPECT_FALSE(f.hasTruncatedChunk());
  }
}

TEST(RIFFFile, believesAPadByteWhenItIsZeroOrAChunkNameFollows)
{
  // An odd chunk "odd " of 3 bytes, then what follows its data.
  const struct
  {
    const char *what;
    std::string behind;
    // The data of "odd " ends at 12 + 8 + 3 = 23. A zero there is a pad byte, and so is an "x"
    // with the readable name "next" behind it. When "next" itself starts at 23, one byte further
    // on would stand "ext" and the size byte 2, which is no name, so there is no padding. A lone
    // "x" at the end has nothing behind it to confirm it.
    unsigned int padding;
    unsigned int chunks;
  } cases[] = {
    { "zero pad byte", std::string(1, '\0') + chunk("next", "ab"), 1, 2 },
    { "other pad byte, then a chunk", "x" + chunk("next", "ab"), 1, 2 },
    { "no pad byte, next chunk at once", chunk("next", "ab"), 0, 2 },
    { "odd chunk ends the file", "", 0, 1 },
    { "a lone non-zero byte", "x", 0, 1 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The global size is left at 0, yet the chunks must be found: reading goes by the length of
    // the file.
    const std::string b =
        "RIFF" + u32(0, false) + "WAVE" + "odd " + u32(3, false) + "abc" + c.behind;
    ByteVectorStream stream(bytes(b));
    ChunkFile f(&stream, false);
    ASSERT_EQ(c.chunks, f.chunkCount());
    EXPECT_EQ(c.padding, f.chunkPadding(0));
    if(c.chunks > 1) {
      EXPECT_EQ("next", str(f.chunkName(1)));
      EXPECT_EQ("ab", str(f.chunkData(1)));
    }
  }
}

TEST(RIFFFile, stopsAtAChunkThatCannotBeRight)
{
  const std::string good = chunk("fmt ", "0123456789abcdef");
  const struct
  {
    const char *what;
    std::string chunks;
    unsigned int count;
    // Set only when a readable header claims more data than the file has. A bad name or half a
    // header just ends the list, as stray bytes at the end would.
    bool truncated;
  } cases[] = {
    { "size one past the file", good + "data" + u32(5, false) + "abcd", 1, true },
    { "size 0xFFFFFFFF", good + "data" + u32(0xffffffff, false) + "abcd", 1, true },
    { "control bytes in the name", good + chunk(std::string("da\x01a", 4), "ab"), 1, false },
    { "byte 0x7F in the name", good + chunk("dat\x7f", "ab"), 1, false },
    { "header cut short", good + "data" + "\x02", 1, false },
    { "size 0 is a chunk", good + chunk("zero", "") + chunk("next", "x"), 3, false },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream stream(bytes(container(c.chunks)));
    ChunkFile f(&stream, false);
    EXPECT_EQ(c.count, f.chunkCount());
    EXPECT_EQ("fmt ", str(f.chunkName(0)));
    EXPECT_EQ(c.truncated, f.hasTruncatedChunk());
  }
}

TEST(RIFFFile, accessorsIgnoreIndexesOutOfRange)
{
  ByteVectorStream stream(bytes(container(chunk("fmt ", "ab"))));
  ChunkFile f(&stream, false);
  // With one chunk, index 1 is the first one out of range. Readers answer with empty or zero
  // values and changes with false, so no caller has to check the index first.
  EXPECT_TRUE(f.chunkName(1).isEmpty());
  EXPECT_EQ(0, f.chunkOffset(1));
  EXPECT_EQ(0u, f.chunkDataSize(1));
  EXPECT_EQ(0u, f.chunkPadding(1));
  EXPECT_TRUE(f.chunkData(1).isEmpty());
  EXPECT_FALSE(f.setChunkData(1, bytes("x")));
  EXPECT_FALSE(f.removeChunk(1));
  EXPECT_EQ(1u, f.chunkCount());
}

TEST(RIFFFile, thousandsOfTinyChunksAreReadInBoundedWork)
{
  // Empty chunks advance by their 8-byte header alone, the smallest step that reading can take.
  std::string chunks;
  for(int i = 0; i < 20000; ++i)
    chunks += chunk("tiny", "");
  ByteVectorStream stream(bytes(container(chunks)));
  ChunkFile f(&stream, false);
  EXPECT_EQ(20000u, f.chunkCount());
  // 12 bytes of container header, 19999 empty chunks of 8 bytes, then the last one's own header:
  // its data would start at 160012.
  EXPECT_EQ(12 + 19999 * 8 + 8, f.chunkOffset(19999));
}

// --- changing chunks ----------------------------------------------------

struct Edit
{
  const char *what;
  // A plain function pointer, so the lambdas below cannot capture anything and have to spell out
  // their data.
  bool (*apply)(ChunkFile &);
  // The full list expected after the edit, both in memory and in the file.
  std::vector<std::pair<std::string, std::string>> after; // name, data
};

TEST(RIFFFile, editsKeepTheChunkListTheFileAndTheGlobalSizeInStep)
{
  // Sizes 10, 6 and 5, the last one odd, so edits meet chunks with and without a pad byte.
  // Replacing the 10 bytes with 7 needs 8 with the pad, which moves all later chunks forward by 2:
  // the data of "bbbb" goes from offset 38 to 36.
  const std::string first = "0123456789";
  const std::string middle = "middle";
  const std::string last = "last!";
  const Edit edits[] = {
    { "replace 10 bytes with 7",
      [](ChunkFile &f) { return f.setChunkData(0, bytes("seven!!")); },
      { { "aaaa", "seven!!" }, { "bbbb", "middle" }, { "cccc", "last!" } } },
    { "replace with an even size",
      [](ChunkFile &f) { return f.setChunkData(2, bytes("even")); },
      { { "aaaa", "0123456789" }, { "bbbb", "middle" }, { "cccc", "even" } } },
    { "replace by name",
      [](ChunkFile &f) { return f.setChunkData(bytes("bbbb"), bytes("x")); },
      { { "aaaa", "0123456789" }, { "bbbb", "x" }, { "cccc", "last!" } } },
    { "append a new name",
      [](ChunkFile &f) { return f.setChunkData(bytes("dddd"), bytes("new")); },
      { { "aaaa", "0123456789" }, { "bbbb", "middle" }, { "cccc", "last!" }, { "dddd", "new" } } },
    { "always create LIST",
      [](ChunkFile &f) {
        // The last argument asks for a new chunk even if the name exists. Without it the second
        // call would replace "INFO" with "adtl".
        return f.setChunkData(bytes("LIST"), bytes("INFO"), true) &&
               f.setChunkData(bytes("LIST"), bytes("adtl"), true);
      },
      { { "aaaa", "0123456789" },
        { "bbbb", "middle" },
        { "cccc", "last!" },
        { "LIST", "INFO" },
        { "LIST", "adtl" } } },
    { "remove the first",
      [](ChunkFile &f) { return f.removeChunk(0); },
      { { "bbbb", "middle" }, { "cccc", "last!" } } },
    { "remove the odd last one",
      [](ChunkFile &f) { return f.removeChunk(bytes("cccc")); },
      { { "aaaa", "0123456789" }, { "bbbb", "middle" } } },
    { "remove, then append",
      [](ChunkFile &f) { return f.removeChunk(1) && f.setChunkData(bytes("eeee"), bytes("e")); },
      { { "aaaa", "0123456789" }, { "cccc", "last!" }, { "eeee", "e" } } },
    { "remove every chunk",
      [](ChunkFile &f) { return f.removeChunk(2) && f.removeChunk(1) && f.removeChunk(0); },
      {} },
  };
  // Each edit runs in both byte orders, since the chunk sizes and the global size have to be
  // rewritten in the file's own order.
  for(bool bigEndian : { false, true }) {
    for(const Edit &e : edits) {
      SCOPED_TRACE(std::string(e.what) + (bigEndian ? " (big-endian)" : ""));
      const std::string b =
          container(chunk("aaaa", first, bigEndian) + chunk("bbbb", middle, bigEndian) +
                        chunk("cccc", last, bigEndian),
                    bigEndian, bigEndian ? "AIFF" : "WAVE");
      ByteVectorStream stream(bytes(b));
      {
        ChunkFile f(&stream, bigEndian);
        // Edits made of several calls join them with &&, so a later step relies on the list the
        // earlier one left behind.
        ASSERT_TRUE(e.apply(f));
        // The list in memory is what the file now holds.
        const std::string saved = str(*stream.data());
        const std::vector<Chunk> onDisk = walk(saved, bigEndian);
        ASSERT_EQ(e.after.size(), f.chunkCount());
        ASSERT_EQ(e.after.size(), onDisk.size());
        for(unsigned int i = 0; i < f.chunkCount(); ++i) {
          EXPECT_EQ(e.after[i].first, onDisk[i].name);
          EXPECT_EQ(e.after[i].second, onDisk[i].data);
          // Offsets behind the edited chunk must have moved with the data, or the next edit would
          // write in the wrong place.
          EXPECT_EQ(static_cast<long long>(onDisk[i].offset), f.chunkOffset(i));
          EXPECT_EQ(e.after[i].second, str(f.chunkData(i)));
        }
        EXPECT_TRUE(isWellFormed(saved, bigEndian));
        // Holds with no chunks left as well: the 12-byte header alone gives a global size of 4.
        EXPECT_EQ(saved.size() - 8, f.riffSize());
        EXPECT_EQ(b.substr(8, 4), saved.substr(8, 4));
      }
      // And a new reading agrees.
      ChunkFile again(&stream, bigEndian);
      EXPECT_EQ(e.after.size(), again.chunkCount());
    }
  }
}

TEST(RIFFFile, appendingBehindAnOddEndWithoutPadByteInsertsItFirst)
{
  // The writer left out the pad byte of the last chunk.
  const std::string b = container(chunk("fmt ", "ab") + "odd " + u32(3, false) + "abc");
  ByteVectorStream stream(bytes(b));
  ChunkFile f(&stream, false);
  // "odd " is the last chunk and nothing follows its data, so the reader must not assume a pad
  // byte that is not there.
  ASSERT_EQ(0u, f.chunkPadding(1));
  // The odd data ends at offset 12 + 10 + 8 + 3 = 33. The pad byte has to go in first so that "new
  // " starts at 34; the global size then grows by 1 + 8 + 2 = 11.
  ASSERT_TRUE(f.setChunkData(bytes("new "), bytes("xy")));
  const std::string body = chunk("fmt ", "ab") + "odd " + u32(3, false) + "abc" +
                           std::string(1, '\0') + chunk("new ", "xy");
  EXPECT_EQ(container(body), str(*stream.data()));
  // The list must learn of the inserted byte too, as later edits take the chunk's full extent from
  // it.
  EXPECT_EQ(1u, f.chunkPadding(1));
  EXPECT_TRUE(isWellFormed(str(*stream.data())));
}

TEST(RIFFFile, alwaysCreateIsForListChunksOnly)
{
  const std::string b = container(chunk("fmt ", "ab") + chunk("data", "1234"));
  ByteVectorStream stream(bytes(b));
  ChunkFile f(&stream, false);
  // For another name the request is refused outright: it neither adds a second "data" nor falls
  // back to replacing the first.
  EXPECT_FALSE(f.setChunkData(bytes("data"), bytes("xx"), true));
  EXPECT_EQ(b, str(*stream.data()));
  EXPECT_EQ(2u, f.chunkCount());
}

TEST(RIFFFile, aFileWithoutChunksGetsNone)
{
  const std::string b = container("");
  ByteVectorStream stream(bytes(b));
  ChunkFile f(&stream, false);
  EXPECT_EQ(0u, f.chunkCount());
  // With no chunk to append behind, both ways of adding one fail and leave the bytes as they were.
  EXPECT_FALSE(f.setChunkData(bytes("LIST"), bytes("INFO"), true));
  EXPECT_FALSE(f.setChunkData(bytes("ID3 "), bytes("ID3")));
  EXPECT_EQ(b, str(*stream.data()));
}

} // namespace

namespace {

TEST(RIFFFile, changesBehindAChunkWithoutItsPadByteKeepTheChunksReadable)
{
  // "skip" has an odd size and no pad byte, so "smpl" and "data" start at
  // odd offsets; "data"'s size byte 0x41 would read as the end of a chunk
  // name if "smpl" were taken to have a pad byte.
  const std::string body = chunk("fmt ", std::string(16, 'f')) + "skip" + u32(11, false) +
                           "elevenbytes" + "smpl" + u32(3, false) + "abc" + "data" +
                           u32(0x41, false) + std::string(0x41, 'z') + std::string(1, '\0');
  const struct
  {
    const char *what;
    // Removing "skip" takes out 8 + 11 = 19 bytes, and replacing it with 4 bytes shortens the file
    // by 7. Both are odd numbers, so without further care the chunks behind it would change
    // between odd and even offsets, and a pad byte could be seen where there is none.
    bool (*apply)(ChunkFile &);
  } edits[] = {
    { "remove it", [](ChunkFile &f) { return f.removeChunk(1); } },
    { "replace it", [](ChunkFile &f) { return f.setChunkData(1, bytes("even")); } },
    { "replace it, then remove it",
      [](ChunkFile &f) {
        return f.setChunkData(1, bytes("odd")) && f.removeChunk(bytes("skip"));
      } },
  };
  for(const auto &e : edits) {
    SCOPED_TRACE(e.what);
    ByteVectorStream stream(bytes(container(body)));
    ChunkFile f(&stream, false);
    // Four chunks show that "smpl" was read without a pad byte. Skipping one byte behind its data
    // would have given "ataA", which looks like a name, and "data" would have been lost.
    ASSERT_EQ(4u, f.chunkCount());
    ASSERT_TRUE(e.apply(f));
    // Reads the edited stream from the start, without what the first object knows about missing
    // pad bytes. The two lists can only match if the bytes alone make the layout clear.
    ChunkFile again(&stream, false);
    ASSERT_EQ(f.chunkCount(), again.chunkCount());
    for(unsigned int i = 0; i < f.chunkCount(); ++i) {
      EXPECT_EQ(f.chunkName(i), again.chunkName(i));
      EXPECT_EQ(f.chunkOffset(i), again.chunkOffset(i));
      EXPECT_EQ(f.chunkData(i), again.chunkData(i));
    }
    // Counted from the end, because "smpl" and "data" stay last whether the edit leaves three
    // chunks or four.
    EXPECT_EQ("abc", str(again.chunkData(again.chunkCount() - 2)));
    EXPECT_EQ(std::string(0x41, 'z'), str(again.chunkData(again.chunkCount() - 1)));
    EXPECT_TRUE(isWellFormed(str(*stream.data())));
  }
}

} // namespace
