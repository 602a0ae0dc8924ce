#ifndef ORVALO_EVENTTIMINGCODESFRAME_H
#define ORVALO_EVENTTIMINGCODESFRAME_H

#include "orvalo/core/export.h"
#include "orvalo/core/list.h"
#include "orvalo/id3v2/id3v2frame.h"

namespace Orvalo {
namespace ID3v2 {

//! Event timing codes ("ETCO"): key events of the audio (intro start, verse
//! start, end of silence, ...) with their times.  Has no property mapping.
class ORVALO_EXPORT EventTimingCodesFrame : public Frame
{
  friend class FrameFactory;

public:
  //! Unit of the times; any byte read is kept.
  enum TimestampFormat : unsigned char {
    Unknown = 0x00,
    AbsoluteMpegFrames = 0x01,
    AbsoluteMilliseconds = 0x02
  };

  //! The event types of ID3v2; other byte values are kept as read.
  enum EventType : unsigned char {
    Padding = 0x00,
    EndOfInitialSilence = 0x01,
    IntroStart = 0x02,
    MainPartStart = 0x03,
    OutroStart = 0x04,
    OutroEnd = 0x05,
    VerseStart = 0x06,
    RefrainStart = 0x07,
    InterludeStart = 0x08,
    ThemeStart = 0x09,
    VariationStart = 0x0a,
    KeyChange = 0x0b,
    TimeChange = 0x0c,
    MomentaryUnwantedNoise = 0x0d,
    SustainedNoise = 0x0e,
    SustainedNoiseEnd = 0x0f,
    IntroEnd = 0x10,
    MainPartEnd = 0x11,
    VerseEnd = 0x12,
    RefrainEnd = 0x13,
    ThemeEnd = 0x14,
    Profanity = 0x15,
    ProfanityEnd = 0x16,
    NotPredefinedSynch0 = 0xe0,
    NotPredefinedSynch1 = 0xe1,
    NotPredefinedSynch2 = 0xe2,
    NotPredefinedSynch3 = 0xe3,
    NotPredefinedSynch4 = 0xe4,
    NotPredefinedSynch5 = 0xe5,
    NotPredefinedSynch6 = 0xe6,
    NotPredefinedSynch7 = 0xe7,
    NotPredefinedSynch8 = 0xe8,
    NotPredefinedSynch9 = 0xe9,
    NotPredefinedSynchA = 0xea,
    NotPredefinedSynchB = 0xeb,
    NotPredefinedSynchC = 0xec,
    NotPredefinedSynchD = 0xed,
    NotPredefinedSynchE = 0xee,
    NotPredefinedSynchF = 0xef,
    AudioEnd = 0xfd,
    AudioFileEnds = 0xfe
  };

  //! One event: its time, in the unit of timestampFormat(), and its type.
  struct SynchedEvent
  {
    //! An event of \a t at \a ms.
    SynchedEvent(unsigned int ms, EventType t) : time(ms), type(t) {}
    //! The time, in the unit of the frame's timestampFormat().
    unsigned int time;
    //! What happens at that time.
    EventType type;
  };
  //! Events in playing order.
  typedef List<SynchedEvent> SynchedEventList;

  //! An empty "ETCO" frame.
  EventTimingCodesFrame();
  //! Whole frame bytes with a version 2.4 header.
  explicit EventTimingCodesFrame(const ByteVector &data);
  ~EventTimingCodesFrame() override;

  //! Empty: the events have no text form.
  String toString() const override;

  //! The unit of the event times.
  TimestampFormat timestampFormat() const;
  //! Sets the unit of the event times.
  void setTimestampFormat(TimestampFormat f);

  //! The events, in the order stored.
  SynchedEventList synchedEvents() const;
  //! Replaces the events.
  void setSynchedEvents(const SynchedEventList &e);

protected:
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

  //! For the factory: takes ownership of the header read from the tag.
  EventTimingCodesFrame(const ByteVector &data, Header *h);

private:
  class EventTimingCodesFramePrivate;
  EventTimingCodesFramePrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
