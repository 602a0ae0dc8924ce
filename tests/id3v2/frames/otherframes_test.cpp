/*
 * Checks how seven kinds of ID3v2 frame are read and written: event timing codes, ownership,
 * popularimeter, private data, relative volume, unique file identifier and podcast. Many tests
 * build a body byte by byte, wrap it with frame(), parse it, query the accessors and compare the
 * hex of render() with the bytes expected, so reading and writing are pinned separately. Others
 * start from setters and feed the rendered frame back in. The tests on fixtures go through a whole
 * tag instead, where frames arrive as base pointers and have to be cast. Bodies contain zero
 * bytes, so literals are passed with an explicit length.
 */
#include <gtest/gtest.h>

#include "orvalo/id3v2/frames/eventtimingcodesframe.h"
#include "orvalo/id3v2/frames/ownershipframe.h"
#include "orvalo/id3v2/frames/podcastframe.h"
#include "orvalo/id3v2/frames/popularimeterframe.h"
#include "orvalo/id3v2/frames/privateframe.h"
#include "orvalo/id3v2/frames/relativevolumeframe.h"
#include "orvalo/id3v2/frames/uniquefileidentifierframe.h"

#include "id3v2/frames/fixtureframes.h"
#include "id3v2/frametestutil.h"

using namespace Orvalo;
using namespace Orvalo::ID3v2;
using FixtureFrames::FixtureTag;
using FrameTestUtil::bytes;
using FrameTestUtil::frame;
using FrameTestUtil::hex;
using FrameTestUtil::text;

namespace {

// Gives nullptr both when the tag has no frame with this ID and when the first one is of another
// class, so a caller's single null check covers both. The frame comes from the tag's own list, and
// callers neither delete it nor use it after the tag is gone.
template <class T>
T *first(const ID3v2::Tag &tag, const char *id)
{
  const FrameList &frames = tag.frameList(id);
  return frames.isEmpty() ? nullptr : dynamic_cast<T *>(frames.front());
}

} // namespace

TEST(EventTimingCodesFrame, readsEventsAndIgnoresATrailingPartialOne)
{
  // The first byte is the timestamp format, then come five-byte entries of one type byte and a
  // big-endian time: 03 with 00 00 00 64 is type 3 at 100, and 04 with 00 00 01 f4 is type 4 at
  // 500.
  const ByteVector events = bytes({ 0x02, 0x03, 0, 0, 0, 0x64, 0x04, 0, 0, 0x01, 0xf4 });
  // The second pass adds 05 00 00, three bytes of a five-byte entry. It must be dropped, so both
  // passes share the same expectations.
  for(const ByteVector &body : { events, events + bytes({ 0x05, 0, 0 }) }) {
    EventTimingCodesFrame etco(frame("ETCO", body));
    EXPECT_EQ(EventTimingCodesFrame::AbsoluteMilliseconds, etco.timestampFormat());
    const EventTimingCodesFrame::SynchedEventList list = etco.synchedEvents();
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(100u, list.front().time);
    EXPECT_EQ(EventTimingCodesFrame::MainPartStart, list.front().type);
    EXPECT_EQ(500u, list.back().time);
    EXPECT_EQ(EventTimingCodesFrame::OutroStart, list.back().type);
    // Compared with events and not with body: after the second pass the leftover bytes must not be
    // written back.
    EXPECT_EQ(hex(frame("ETCO", events)), hex(etco.render()));
  }
}

TEST(EventTimingCodesFrame, keepsUnknownEventTypes)
{
  // A type without an enumerator of its own has to survive a write and a read as its raw number,
  // neither dropped nor replaced by a known one.
  EventTimingCodesFrame etco;
  etco.setTimestampFormat(EventTimingCodesFrame::AbsoluteMpegFrames);
  EventTimingCodesFrame::SynchedEventList list;
  list.append(
      EventTimingCodesFrame::SynchedEvent(7, static_cast<EventTimingCodesFrame::EventType>(0x99)));
  etco.setSynchedEvents(list);
  EventTimingCodesFrame again(etco.render());
  EXPECT_EQ(EventTimingCodesFrame::AbsoluteMpegFrames, again.timestampFormat());
  ASSERT_EQ(1u, again.synchedEvents().size());
  EXPECT_EQ(0x99, static_cast<int>(again.synchedEvents().front().type));
  // The description is empty even though the frame holds an event.
  EXPECT_EQ(String(), again.toString());
}

TEST(OwnershipFrame, readsAndDescribesItself)
{
  // Encoding byte, price with its terminator, eight date digits, then the seller up to the end of
  // the body: 1 + 8 + 8 + 15 = 32 bytes. The literal is split because the zero escape followed by
  // the digits 20 would be read as one octal escape.
  const ByteVector body = ByteVector("\0USD9.99\0"
                                     "20240131Example Records",
                                     32);
  OwnershipFrame owne(frame("OWNE", body));
  EXPECT_EQ(String("USD9.99"), owne.pricePaid());
  EXPECT_EQ(String("20240131"), owne.datePurchased());
  EXPECT_EQ(String("Example Records"), owne.seller());
  EXPECT_EQ(String("pricePaid=USD9.99 datePurchased=20240131 seller=Example Records"),
            owne.toString());
  EXPECT_EQ(hex(frame("OWNE", body)), hex(owne.render()));
}

TEST(OwnershipFrame, writesTheDateAsEightBytesSoTheSellerSurvives)
{
  // The date has no terminator: a short one would swallow the seller's
  // first characters on the next read.
  for(const char *date : { "", "2024", "2024013112" }) {
    OwnershipFrame owne;
    owne.setPricePaid("EUR1");
    owne.setDatePurchased(date);
    owne.setSeller("Shop");
    const ByteVector rendered = owne.render();
    // Header 10, encoding 1, "EUR1" with its terminator 5, date 8 and "Shop" 4 make 28 bytes,
    // whichever date was set.
    EXPECT_EQ(10u + 1 + 5 + 8 + 4, rendered.size()) << date;
    OwnershipFrame again(rendered);
    EXPECT_EQ(String("Shop"), again.seller()) << date;
    // Ten digits come back cut to "20240131", while "2024" and the empty date come back as set, so
    // whatever fills the field up to eight bytes must not show in the value read.
    EXPECT_EQ(String(date).substr(0, 8), again.datePurchased()) << date;
  }
}

TEST(OwnershipFrame, widensSellerForTheVersion)
{
  // Latin-1 is requested, but the seller holds U+2615, which Latin-1 cannot express. Rendering has
  // to pick a wider encoding: UTF-8 at the default version, UTF-16 once the header is set to
  // version 3.
  OwnershipFrame owne(String::Latin1);
  owne.setDatePurchased("20200101");
  owne.setSeller(String("Caf\xc3\xa9 \xe2\x98\x95", String::UTF8));
  // Index 10 is the first byte after the ten-byte frame header, which is the encoding byte.
  EXPECT_EQ(String::UTF8, static_cast<String::Type>(owne.render().at(10)));
  owne.header()->setVersion(3);
  const ByteVector v3 = owne.render();
  EXPECT_EQ(String::UTF16, static_cast<String::Type>(v3.at(10)));
  // mid(10) strips the 2.3 header and frame() supplies a new one, so the encoding byte within the
  // body is what tells the reader to expect UTF-16.
  OwnershipFrame again(frame("OWNE", v3.mid(10)));
  EXPECT_EQ(owne.seller(), again.seller());
}

TEST(PopularimeterFrame, readsRatingAndCounter)
{
  // Here body is what gets parsed and rendered is what must be written back. They differ where the
  // counter is absent or longer than four bytes, since writing produces a four-byte counter in
  // each case.
  struct Case
  {
    ByteVector body;
    int rating;
    unsigned int counter;
    ByteVector rendered;
  };
  // After "a@b" and its terminator comes the rating byte, then a big-endian counter. 00 00 01 02
  // reads as 258. With no counter bytes the value is 0, and a body that ends at the terminator
  // also gives rating 0. In the long case 00 00 00 01 05 yields 1 and the trailing 05 is lost on
  // writing.
  const Case cases[] = {
    { ByteVector("a@b\0\xff", 5), 255, 0, ByteVector("a@b\0\xff\0\0\0\0", 9) },
    { ByteVector("a@b\0\x80\0\0\x01\x02", 9), 128, 258, ByteVector("a@b\0\x80\0\0\x01\x02", 9) },
    // A counter of more than four bytes is cut to its first four.
    { ByteVector("a@b\0\x01\0\0\0\x01\x05", 10), 1, 1, ByteVector("a@b\0\x01\0\0\0\x01", 9) },
    { ByteVector("a@b\0", 4), 0, 0, ByteVector("a@b\0\0\0\0\0\0", 9) },
  };
  for(const Case &c : cases) {
    PopularimeterFrame popm(frame("POPM", c.body));
    EXPECT_EQ(String("a@b"), popm.email());
    EXPECT_EQ(c.rating, popm.rating());
    EXPECT_EQ(c.counter, popm.counter());
    EXPECT_EQ(hex(frame("POPM", c.rendered)), hex(popm.render()));
  }
}

TEST(PopularimeterFrame, describesItselfWithFullCounter)
{
  PopularimeterFrame popm;
  popm.setEmail("me@example.org");
  popm.setRating(3);
  // Larger than 2147483647, the highest signed 32-bit value, so a conversion to text through a
  // signed int would print a negative number.
  popm.setCounter(4000000000u);
  EXPECT_EQ(String("me@example.org rating=3 counter=4000000000"), popm.toString());
}

TEST(PrivateFrame, splitsOwnerFromData)
{
  // The owner ends at the first zero byte and the remainder is data: 6 + 2 = 8 bytes.
  PrivateFrame priv(frame("PRIV", ByteVector("owner\0\x01\x02", 8)));
  EXPECT_EQ(String("owner"), priv.owner());
  EXPECT_EQ(bytes({ 1, 2 }), priv.data());
  EXPECT_EQ(String("owner"), priv.toString());
  EXPECT_EQ(hex(frame("PRIV", ByteVector("owner\0\x01\x02", 8))), hex(priv.render()));

  PrivateFrame made;
  made.setOwner("x");
  // Zero bytes in the data must not be taken for terminators or trimmed: the result is 'x', the
  // owner's terminator, then both data bytes.
  made.setData(bytes({ 0, 0 }));
  EXPECT_EQ(hex(frame("PRIV", bytes({ 'x', 0, 0, 0 }))), hex(made.render()));
}

TEST(RelativeVolumeFrame, readsChannelsWithPeaks)
{
  // "track" with its terminator is followed by one channel entry: type 01, adjustment ff 00, peak
  // width 0x10 in bits, and the two peak bytes those 16 bits need.
  RelativeVolumeFrame rva2(frame("RVA2", ByteVector("track\0\x01\xff\0\x10\x7f\xff", 12)));
  EXPECT_EQ(String("track"), rva2.identification());
  ASSERT_EQ(1u, rva2.channels().size());
  EXPECT_EQ(RelativeVolumeFrame::MasterVolume, rva2.channels().front());
  // ff 00 is a signed big-endian 16-bit number, -256. The index counts 512 steps per decibel, so
  // the gain below is -256 / 512 = -0.5.
  EXPECT_EQ(-256, rva2.volumeAdjustmentIndex());
  EXPECT_FLOAT_EQ(-0.5f, rva2.volumeAdjustment());
  EXPECT_EQ(16, rva2.peakVolume().bitsRepresentingPeak);
  EXPECT_EQ(bytes({ 0x7f, 0xff }), rva2.peakVolume().peakVolume);
  // Asking for a channel the frame lacks is allowed and gives a zero index and an empty peak.
  EXPECT_EQ(0, rva2.volumeAdjustmentIndex(RelativeVolumeFrame::Subwoofer));
  EXPECT_TRUE(rva2.peakVolume(RelativeVolumeFrame::Subwoofer).peakVolume.isEmpty());
}

TEST(RelativeVolumeFrame, keepsChannelsOnceInOrder)
{
  // Front left, then master twice: the later master wins, master sorts first.
  const ByteVector body = ByteVector("x\0", 2) + bytes({ 3, 0, 2, 0 }) +
                          bytes({ 1, 0, 1, 8, 0x80 }) + bytes({ 1, 0, 4, 0 });
  // Each entry is type, two adjustment bytes, peak width and peak. Type 3 has index 2. The first
  // master has index 1 and an 8-bit peak of 0x80, the second has index 4 and no peak.
  RelativeVolumeFrame rva2(frame("RVA2", body));
  const List<RelativeVolumeFrame::ChannelType> channels = rva2.channels();
  ASSERT_EQ(2u, channels.size());
  EXPECT_EQ(RelativeVolumeFrame::MasterVolume, channels.front());
  EXPECT_EQ(RelativeVolumeFrame::FrontLeft, channels.back());
  EXPECT_EQ(4, rva2.volumeAdjustmentIndex());
  // The later entry replaces the earlier one whole. Merging the two would leave the 8-bit peak of
  // the first master behind.
  EXPECT_EQ(0, rva2.peakVolume().bitsRepresentingPeak);
  // Writing follows the order of the channel types, not that of the input, so type 1 comes before
  // type 3 and the duplicate is gone.
  EXPECT_EQ(
      hex(frame("RVA2", ByteVector("x\0", 2) + bytes({ 1, 0, 4, 0 }) + bytes({ 3, 0, 2, 0 }))),
      hex(rva2.render()));
}

TEST(RelativeVolumeFrame, settersCreateChannels)
{
  RelativeVolumeFrame rva2;
  rva2.setIdentification("album");
  rva2.setVolumeAdjustment(2.25f);
  rva2.setVolumeAdjustment(-1.001f, RelativeVolumeFrame::BackLeft);
  RelativeVolumeFrame::PeakVolume peak;
  peak.bitsRepresentingPeak = 12;
  peak.peakVolume = bytes({ 0xab });
  rva2.setPeakVolume(peak, RelativeVolumeFrame::BackLeft);
  // 2.25 * 512 = 1152 exactly.
  EXPECT_EQ(1152, rva2.volumeAdjustmentIndex());
  // -1.001 * 512 is about -512.5, just beyond the half. The fraction is cut towards zero; rounding
  // to nearest would give -513.
  EXPECT_EQ(-512, rva2.volumeAdjustmentIndex(RelativeVolumeFrame::BackLeft));
  // Out of range gains are held at the limits of the index.
  rva2.setVolumeAdjustment(1000.0f, RelativeVolumeFrame::Subwoofer);
  // 1000 * 512 = 512000 does not fit the signed 16-bit field, so without the limit the stored
  // value would wrap.
  EXPECT_EQ(32767, rva2.volumeAdjustmentIndex(RelativeVolumeFrame::Subwoofer));

  // The older single-channel interface.
  EXPECT_EQ(RelativeVolumeFrame::MasterVolume, rva2.channelType());
  // Selecting a channel through this setter has no effect: the getter still reports the master
  // channel.
  rva2.setChannelType(RelativeVolumeFrame::FrontRight);
  EXPECT_EQ(RelativeVolumeFrame::MasterVolume, rva2.channelType());

  // A 12-bit peak takes two bytes, whatever was set.
  RelativeVolumeFrame again(rva2.render());
  // Master, back left and subwoofer, the channels given values above. The setChannelType() call
  // must not have added front right.
  EXPECT_EQ(3u, again.channels().size());
  // One byte was set for 12 bits, so a zero byte is added after it. Written short, the peak would
  // take in the first byte of the next channel entry.
  EXPECT_EQ(bytes({ 0xab, 0 }), again.peakVolume(RelativeVolumeFrame::BackLeft).peakVolume);
  EXPECT_EQ(32767, again.volumeAdjustmentIndex(RelativeVolumeFrame::Subwoofer));
  EXPECT_EQ(String("album"), again.toString());
}

TEST(RelativeVolumeFrame, boundsReadingOfShortBodies)
{
  // The bodies stop at three points: before the identification's terminator, after a channel type
  // without its adjustment, and after a peak width of 255 bits with no peak bytes behind it.
  for(const ByteVector &body :
      { ByteVector("a", 1), ByteVector("a\0\x01", 3), ByteVector("a\0\x01\0\x01\xff", 6) }) {
    RelativeVolumeFrame rva2(frame("RVA2", body));
    // Whether a partial channel is kept or dropped is left open. What counts is that the reader
    // stops at the end of the body and invents no further channels.
    EXPECT_LE(rva2.channels().size(), 1u);
  }
}

TEST(UniqueFileIdentifierFrame, mapsMusicBrainzOwnerOnly)
{
  // 22 owner characters, a terminator and 7 identifier bytes make 30.
  UniqueFileIdentifierFrame mb(frame("UFID", ByteVector("http://musicbrainz.org\0abc-123", 30)));
  EXPECT_EQ(String("http://musicbrainz.org"), mb.owner());
  EXPECT_EQ(ByteVector("abc-123"), mb.identifier());
  PropertyMap map = mb.asProperties();
  EXPECT_EQ(StringList("abc-123"), map.value("MUSICBRAINZ_TRACKID", StringList()));
  EXPECT_TRUE(map.unsupportedData().isEmpty());

  // An owner without a matching property is reported as unsupported under "UFID/" plus the owner.
  // That entry does not count as content of the map, so isEmpty() stays true.
  UniqueFileIdentifierFrame other("other", bytes({ 1, 2 }));
  map = other.asProperties();
  EXPECT_TRUE(map.isEmpty());
  EXPECT_EQ(StringList("UFID/other"), map.unsupportedData());
  EXPECT_EQ(hex(frame("UFID", ByteVector("other\0\x01\x02", 8))), hex(other.render()));
  EXPECT_EQ(String(), other.toString());
}

TEST(UniqueFileIdentifierFrame, findsByOwner)
{
  FixtureTag fixture("others-v24.mp3");
  auto *mb = UniqueFileIdentifierFrame::findByOwner(&fixture.tag,
                                                    UniqueFileIdentifierFrame::musicBrainzOwner);
  ASSERT_NE(nullptr, mb);
  EXPECT_EQ(ByteVector("5d5c1bd0-9ad5-4a42-bc8e-25c8b5e9a5b7"), mb->identifier());
  auto *urn = UniqueFileIdentifierFrame::findByOwner(&fixture.tag, "urn:example");
  ASSERT_NE(nullptr, urn);
  EXPECT_EQ(bytes({ 1, 2, 3 }), urn->identifier());
  // "urn" is a prefix of an owner that is present, so this fails if owners are compared by
  // anything less than the full string.
  EXPECT_EQ(nullptr, UniqueFileIdentifierFrame::findByOwner(&fixture.tag, "urn"));
}

TEST(PodcastFrame, mapsToPodcastWithoutValues)
{
  PodcastFrame pcst;
  const PropertyMap map = pcst.asProperties();
  ASSERT_TRUE(map.contains("PODCAST"));
  // The default "x" tells two cases apart: a missing key would return it, while a key stored
  // without values returns an empty list.
  EXPECT_TRUE(map.value("PODCAST", StringList("x")).isEmpty());
  // A frame created from nothing writes four zero bytes as its body.
  EXPECT_EQ(hex(frame("PCST", bytes({ 0, 0, 0, 0 }))), hex(pcst.render()));

  // Bodies are kept as stored.
  PodcastFrame odd(frame("PCST", bytes({ 0, 0, 0, 1, 2 })));
  EXPECT_EQ(hex(frame("PCST", bytes({ 0, 0, 0, 1, 2 }))), hex(odd.render()));
}

TEST(OtherFrames, readFixturesOfBothVersions)
{
  // Both fixtures must satisfy the same expectations, so a new value has to be true of each of
  // them.
  for(const char *name : { "others-v24.mp3", "others-v23.mp3" }) {
    SCOPED_TRACE(name);
    FixtureTag fixture(name);
    const ID3v2::Tag &tag = fixture.tag;

    ASSERT_EQ(2u, tag.frameList("POPM").size());
    for(Frame *f : tag.frameList("POPM")) {
      auto *popm = dynamic_cast<PopularimeterFrame *>(f);
      ASSERT_NE(nullptr, popm);
      // The two frames are told apart by email, not by position. The else branch asserts the other
      // address, so an unexpected third one fails.
      if(popm->email() == "rater@example.org") {
        EXPECT_EQ(196, popm->rating());
        EXPECT_EQ(42u, popm->counter());
      }
      else {
        EXPECT_EQ(String("norating@example.org"), popm->email());
        EXPECT_EQ(255, popm->rating());
        EXPECT_EQ(0u, popm->counter());
      }
    }

    ASSERT_EQ(2u, tag.frameList("PRIV").size());
    for(Frame *f : tag.frameList("PRIV")) {
      auto *priv = dynamic_cast<PrivateFrame *>(f);
      ASSERT_NE(nullptr, priv);
      if(priv->owner() == "com.example.app")
        EXPECT_EQ(bytes({ 0, 1, 2, 0xff }), priv->data());
      else
        EXPECT_EQ(16u, priv->data().size());
    }

    ASSERT_EQ(2u, tag.frameList("RVA2").size());
    for(Frame *f : tag.frameList("RVA2")) {
      auto *rva2 = dynamic_cast<RelativeVolumeFrame *>(f);
      ASSERT_NE(nullptr, rva2);
      if(rva2->identification() == "track") {
        EXPECT_FLOAT_EQ(-0.5f, rva2->volumeAdjustment());
        EXPECT_EQ(bytes({ 0x60, 0x00 }), rva2->peakVolume().peakVolume);
      }
      else {
        EXPECT_EQ(String("album"), rva2->identification());
        EXPECT_FLOAT_EQ(2.25f, rva2->volumeAdjustment(RelativeVolumeFrame::FrontLeft));
        // The album gain sits on the front left channel. Called without a channel the accessor
        // asks for the master one, which reads as 0 here.
        EXPECT_EQ(0, rva2->volumeAdjustmentIndex());
      }
    }

    auto *etco = first<EventTimingCodesFrame>(tag, "ETCO");
    ASSERT_NE(nullptr, etco);
    ASSERT_EQ(4u, etco->synchedEvents().size());
    EXPECT_EQ(EventTimingCodesFrame::IntroStart, etco->synchedEvents().front().type);
    EXPECT_EQ(EventTimingCodesFrame::IntroEnd, etco->synchedEvents().back().type);
    EXPECT_EQ(1000u, etco->synchedEvents().back().time);

    auto *owne = first<OwnershipFrame>(tag, "OWNE");
    ASSERT_NE(nullptr, owne);
    EXPECT_EQ(String("pricePaid=USD9.99 datePurchased=20240131 seller=Example Records"),
              owne->toString());

    EXPECT_NE(nullptr, first<PodcastFrame>(tag, "PCST"));
  }

  FixtureTag eyed3("eyed3-v24.mp3");
  auto *popm = first<PopularimeterFrame>(eyed3.tag, "POPM");
  ASSERT_NE(nullptr, popm);
  EXPECT_EQ(String("fan@example.org rating=128 counter=7"), popm->toString());
  auto *ufid = first<UniqueFileIdentifierFrame>(eyed3.tag, "UFID");
  ASSERT_NE(nullptr, ufid);
  EXPECT_EQ(StringList("0a1b2c3d-aaaa-bbbb-cccc-0123456789ab"),
            ufid->asProperties().value("MUSICBRAINZ_TRACKID", StringList()));
}
