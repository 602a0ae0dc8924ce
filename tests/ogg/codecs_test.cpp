/*
 * Runs the same checks over Ogg Vorbis, Opus, Speex and FLAC through the common Ogg::File
 * interface. The codecs table supplies a fixture, a way to open it and the expected values, and
 * the tests loop over it. Saved files are judged by the page walker of the test utilities as well
 * as by reopening them, so an error shared by the library's reader and writer can still show up.
 * Streams are declared before the file objects that use them and so outlive them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ogg/oggtestutil.h"
#include "orvalo/core/bytevectorlist.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/filestream.h"
#include "orvalo/ogg/flac/oggflacfile.h"
#include "orvalo/ogg/oggpage.h"
#include "orvalo/ogg/opus/opusfile.h"
#include "orvalo/ogg/speex/speexfile.h"
#include "orvalo/ogg/vorbis/vorbisfile.h"
#include "support/failingstream.h"
#include "support/testutil.h"

#include <sys/stat.h>

using namespace Orvalo;
using namespace OggTest;

namespace {

// The result is a new object that the caller owns; the tests put it straight into a unique_ptr.
typedef std::function<Ogg::File *(IOStream *)> Opener;

struct Codec
{
  const char *fixture;
  Opener open;
  std::function<bool(IOStream *)> isSupported;
  // The first packet that is not a header (Ogg FLAC: behind its padding block).
  unsigned int firstAudioPacket;
  const char *title;
  int lengthMs;
};

// Vorbis has three header packets, Opus and Speex two, hence the first audio packets 3, 2 and 2.
// Some tests compare the addresses of entries to tell whether two codecs are the same, so loops
// must take the entries by reference.
const Codec codecs[] = {
  { "ogg/vorbis.ogg", [](IOStream *s) -> Ogg::File * { return new Vorbis::File(s); },
    Vorbis::File::isSupported, 3, "Vorbis Title", 1000 },
  { "ogg/opus.opus", [](IOStream *s) -> Ogg::File * { return new Ogg::Opus::File(s); },
    Ogg::Opus::File::isSupported, 2, "Opus Title", 1000 },
  { "ogg/speex.spx", [](IOStream *s) -> Ogg::File * { return new Ogg::Speex::File(s); },
    Ogg::Speex::File::isSupported, 2, "Speex Title", 1000 },
  { "ogg/flac.oga", [](IOStream *s) -> Ogg::File * { return new Ogg::FLAC::File(s); },
    Ogg::FLAC::File::isSupported, 5, "FLAC Title", 500 },
};

// The cast is unchecked and relies on these four codecs having a XiphComment as their tag. A null
// tag stays null, so the result can be tested for it.
Ogg::XiphComment *comment(Ogg::File &f) { return static_cast<Ogg::XiphComment *>(f.tag()); }

// Fills the data with the top byte of i times a large odd constant, modulo 2^32: 0x00, 0x9E, 0x3C
// and so on. The bytes are the same in each run but do not repeat in a simple way. The picture is
// handed over as a raw pointer and goes to addPicture(), after which the test does not delete it.
FLAC::Picture *bigCover(unsigned int size)
{
  auto *p = new FLAC::Picture;
  p->setType(FLAC::Picture::FrontCover);
  p->setMimeType("image/jpeg");
  ByteVector data(size);
  for(unsigned int i = 0; i < size; ++i)
    data[static_cast<int>(i)] = static_cast<char>((i * 2654435761u) >> 24);
  p->setData(data);
  return p;
}

// The packets of the first stream from the first audio packet on.
std::vector<std::string> audioPackets(const std::string &file, unsigned int first)
{
  const auto pages = walkPages(file);
  auto packets = packetsOf(pages, pages.front().serial);
  // The file must hold at least this many packets, or the start iterator would lie past the end.
  return std::vector<std::string>(packets.begin() + first, packets.end());
}

// Returns an empty string for a well-formed file and a description otherwise, so that a failed
// comparison prints the reason. Coverage is checked first, because stray bytes between pages would
// not show in the pages themselves.
std::string problems(const std::string &file)
{
  bool whole = false;
  const auto pages = walkPages(file, &whole);
  if(!whole)
    return "pages do not cover the file";
  return streamProblems(pages, pages.front().serial);
}

} // namespace

TEST(OggCodecs, saveRoundTripsKeepAudioPacketsAndValidPages)
{
  for(const Codec &c : codecs) {
    SCOPED_TRACE(c.fixture);
    TestUtil::ScopedCopy copy(c.fixture);
    const std::string original = copy.contents();
    const auto audio = audioPackets(original, c.firstAudioPacket);
    ASSERT_FALSE(audio.empty());

    FileStream stream(copy.c_str());
    // Kept outside the block to compare with the bitrate after the file is reopened with a much
    // larger comment.
    int bitrate = 0;
    {
      std::unique_ptr<Ogg::File> f(c.open(&stream));
      ASSERT_TRUE(f->isValid());
      ASSERT_NE(comment(*f), nullptr);
      EXPECT_EQ(comment(*f)->title(), c.title);
      const String vendor = comment(*f)->vendorID();
      ASSERT_NE(f->audioProperties(), nullptr);
      bitrate = f->audioProperties()->bitrate();

      // Grow past one page with a 200 KiB cover, then save again through
      // the same object with a changed title.
      comment(*f)->addPicture(bigCover(200 * 1024));
      comment(*f)->setArtist(String("\xC3\x89 artist", String::UTF8));
      ASSERT_TRUE(f->save());
      comment(*f)->setTitle("Second save");
      ASSERT_TRUE(f->save());
      EXPECT_EQ(comment(*f)->vendorID(), vendor);
    }
    std::string grown = copy.contents();
    EXPECT_GT(grown.size(), original.size() + 200 * 1024);
    EXPECT_EQ(problems(grown), "");
    EXPECT_EQ(audioPackets(grown, c.firstAudioPacket), audio);
    {
      std::unique_ptr<Ogg::File> f(c.open(&stream));
      ASSERT_TRUE(f->isValid());
      EXPECT_EQ(comment(*f)->title(), "Second save");
      EXPECT_EQ(comment(*f)->artist(), String("\xC3\x89 artist", String::UTF8));
      FLAC::PictureList pictures = comment(*f)->pictureList();
      // The added cover is looked for at the end of the list because a fixture may bring its own
      // picture, as the Opus one does.
      ASSERT_FALSE(pictures.isEmpty());
      EXPECT_EQ(pictures.back()->data().size(), 200u * 1024);
      ASSERT_NE(f->audioProperties(), nullptr);
      EXPECT_EQ(f->audioProperties()->lengthInMilliseconds(), c.lengthMs);
      // The audio bytes are those behind the header pages, whatever their size.
      EXPECT_EQ(f->audioProperties()->bitrate(), bitrate);

      // Shrink back and strip everything.
      comment(*f)->removeAllPictures();
      comment(*f)->removeAllFields();
      ASSERT_TRUE(f->save());
    }
    const std::string stripped = copy.contents();
    EXPECT_LT(stripped.size(), original.size());
    EXPECT_EQ(problems(stripped), "");
    EXPECT_EQ(audioPackets(stripped, c.firstAudioPacket), audio);
    {
      std::unique_ptr<Ogg::File> f(c.open(&stream));
      ASSERT_TRUE(f->isValid());
      EXPECT_TRUE(comment(*f)->isEmpty());
      EXPECT_EQ(comment(*f)->fieldCount(), 0u);
    }
  }
}

TEST(OggCodecs, refusedWritesLeaveTheFileUnchanged)
{
  for(const Codec &c : codecs) {
    SCOPED_TRACE(c.fixture);
    // The length is passed along because the file has zero bytes in it. The temporary string lives
    // until the end of the full expression, so the pointer into it is good for the call.
    const ByteVector original = ByteVector::fromCString(
        TestUtil::readFile(TestUtil::dataPath(c.fixture)).data(),
        static_cast<unsigned int>(TestUtil::readFile(TestUtil::dataPath(c.fixture)).size()));

    TestUtil::FailingStream readOnly(original, c.fixture);
    readOnly.setReadOnly(true);
    std::unique_ptr<Ogg::File> f(c.open(&readOnly));
    ASSERT_TRUE(f->isValid());
    comment(*f)->setTitle("never written");
    EXPECT_FALSE(f->save());
    EXPECT_EQ(readOnly.data(), original);

    // This stream is not marked read-only, so the refusal comes from the write itself and not from
    // a check made beforehand.
    TestUtil::FailingStream full(original, c.fixture);
    full.failWritesAfter(0);
    std::unique_ptr<Ogg::File> g(c.open(&full));
    comment(*g)->setTitle("never written");
    EXPECT_FALSE(g->save());
    EXPECT_EQ(full.data(), original);
  }
}

TEST(OggCodecs, isSupportedAcceptsOnlyItsOwnSignature)
{
  for(const Codec &probe : codecs) {
    for(const Codec &file : codecs) {
      const std::string bytes = TestUtil::readFile(TestUtil::dataPath(file.fixture));
      ByteVectorStream stream(ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size())));
      // Of the 16 pairs only the four on the diagonal may be accepted; comparing addresses picks
      // them out.
      EXPECT_EQ(probe.isSupported(&stream), &probe == &file)
          << probe.fixture << " " << file.fixture;
    }
  }
  // The capture pattern alone is not enough; a codec signature has to be found too.
  ByteVectorStream notOgg(ByteVector("OggS but no codec at all"));
  for(const Codec &probe : codecs)
    EXPECT_FALSE(probe.isSupported(&notOgg));
}

TEST(OggCodecs, wrongCodecIsNotValid)
{
  for(const Codec &opener : codecs) {
    for(const Codec &file : codecs) {
      if(&opener == &file)
        continue;
      const std::string bytes = TestUtil::readFile(TestUtil::dataPath(file.fixture));
      ByteVectorStream stream(ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size())));
      std::unique_ptr<Ogg::File> f(opener.open(&stream));
      EXPECT_FALSE(f->isValid()) << opener.fixture << " on " << file.fixture;
      // With a foreign codec there is neither a tag nor properties, and save() has to return false
      // without needing them.
      EXPECT_EQ(f->tag(), nullptr);
      EXPECT_EQ(f->audioProperties(), nullptr);
      EXPECT_FALSE(f->save());
    }
  }
}

TEST(OggCodecs, commentPacketPrefixesAndFramingBit)
{
  // Ogg FLAC is left out: its comment sits in a metadata block with a header of its own instead of
  // behind a fixed prefix.
  const struct
  {
    const char *fixture;
    ByteVector prefix;
    bool framing;
  } cases[] = {
    { "ogg/vorbis.ogg", ByteVector("\x03vorbis"), true },
    { "ogg/opus.opus", ByteVector("OpusTags"), false },
    { "ogg/speex.spx", ByteVector(), true },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.fixture);
    TestUtil::ScopedCopy copy(c.fixture);
    for(const Codec &codec : codecs) {
      if(std::string(codec.fixture) != c.fixture)
        continue;
      FileStream stream(copy.c_str());
      std::unique_ptr<Ogg::File> f(codec.open(&stream));
      comment(*f)->removeAllPictures();
      comment(*f)->removeAllFields();
      comment(*f)->setTitle("T");
      ASSERT_TRUE(f->save());
    }
    PlainFile plain(copy.c_str());
    const ByteVector packet = plain.packet(1);
    ASSERT_TRUE(c.prefix.isEmpty() || packet.startsWith(c.prefix));
    Ogg::XiphComment expected;
    expected.setTitle("T");
    const ByteVector body = packet.mid(c.prefix.size());
    // With "T" as the only field, a packet without the framing bit ends in the letter T, 0x54,
    // which cannot be mistaken for the 1 of the framing byte.
    EXPECT_EQ(body.at(body.size() - 1) == 1, c.framing);
    EXPECT_EQ(Ogg::XiphComment(body).title(), "T");
    // The expected comment has no vendor string while the saved one keeps the file's, so the
    // vendor's UTF-8 bytes are added. Any other difference in size would mean padding or leftover
    // fields.
    EXPECT_EQ(body.size(), expected.render(c.framing).size() +
                               Ogg::XiphComment(body).vendorID().data(String::UTF8).size());
  }
}

TEST(OggCodecs, picturesThroughTheFileInterfaceKeepEveryField)
{
  Picture cover(ByteVector("\x89PNG\r\n\x1a\n image"), "image/png", Picture::BackCover, "back");
  // The four numbers all differ, so two fields swapped on the way through the file would be
  // noticed.
  cover.setWidth(8);
  cover.setHeight(4);
  cover.setColorDepth(24);
  cover.setNumColors(2);
  const Picture empty;
  for(const Codec &c : codecs) {
    SCOPED_TRACE(c.fixture);
    TestUtil::ScopedCopy copy(c.fixture);
    FileStream stream(copy.c_str());
    {
      std::unique_ptr<Ogg::File> f(c.open(&stream));
      EXPECT_EQ(f->pictureFields(), Picture::AllFields);
      // An empty picture cannot be stored and comes back in the returned list, while the cover is
      // taken.
      const PictureList unstored = f->setPictures(PictureList{ cover, empty });
      ASSERT_EQ(unstored.size(), 1u);
      EXPECT_TRUE(unstored.front().isEmpty());
      ASSERT_TRUE(f->save());
    }
    std::unique_ptr<Ogg::File> f(c.open(&stream));
    // Exactly one picture is left, so setPictures() replaces those of the fixture instead of
    // adding to them.
    EXPECT_EQ(f->pictures(), PictureList{ cover });
    EXPECT_EQ(comment(*f)->pictureList().front()->type(), FLAC::Picture::BackCover);
  }
}
