/*
 * Converts between a list of timed events and a body made of one format byte followed by 5-byte
 * records. Parsing replaces the whole list and rendering writes it in the order held, without
 * sorting.
 */
#include "orvalo/id3v2/frames/eventtimingcodesframe.h"

#include "orvalo/core/recordpool_p.h"

using namespace Orvalo;
using namespace ID3v2;

class EventTimingCodesFrame::EventTimingCodesFramePrivate : public PooledRecord
{
public:
  TimestampFormat timestampFormat = AbsoluteMilliseconds;
  SynchedEventList synchedEvents;
};

EventTimingCodesFrame::EventTimingCodesFrame() : Frame("ETCO"), d(new EventTimingCodesFramePrivate)
{}

EventTimingCodesFrame::EventTimingCodesFrame(const ByteVector &data) :
  Frame(data), d(new EventTimingCodesFramePrivate)
{
  setData(data);
}

EventTimingCodesFrame::EventTimingCodesFrame(const ByteVector &data, Header *h) :
  Frame(h), d(new EventTimingCodesFramePrivate)
{
  parseFields(fieldData(data));
}

EventTimingCodesFrame::~EventTimingCodesFrame() { delete d; }

String EventTimingCodesFrame::toString() const { return String(); }

EventTimingCodesFrame::TimestampFormat EventTimingCodesFrame::timestampFormat() const
{
  return d->timestampFormat;
}

void EventTimingCodesFrame::setTimestampFormat(TimestampFormat f) { d->timestampFormat = f; }

EventTimingCodesFrame::SynchedEventList EventTimingCodesFrame::synchedEvents() const
{
  return d->synchedEvents;
}

void EventTimingCodesFrame::setSynchedEvents(const SynchedEventList &e) { d->synchedEvents = e; }

void EventTimingCodesFrame::parseFields(const ByteVector &data)
{
  // timestamp format (1), then events: type (1), time (4)
  const unsigned int end = data.size();
  // An empty body changes nothing, whereas one of 1 to 5 bytes sets the format and leaves the list
  // empty.
  if(end == 0)
    return;

  d->timestampFormat = static_cast<TimestampFormat>(static_cast<unsigned char>(data[0]));
  d->synchedEvents.clear();
  if(end < 6)
    return;

  // pos advances only when 5 bytes remain, so the unsigned end - pos cannot wrap. With 13 bytes,
  // events are read at 1 and 6, and the last 2 bytes are dropped.
  for(unsigned int pos = 1; end - pos >= 5; pos += 5) {
    const auto type = static_cast<EventType>(static_cast<unsigned char>(data[pos]));
    // The type comes first in the bytes but second in the constructor.
    d->synchedEvents.append(SynchedEvent(data.toUInt(pos + 1, true), type));
  }
}

ByteVector EventTimingCodesFrame::renderFields() const
{
  ByteVector v;
  v.append(static_cast<char>(d->timestampFormat));
  // Without events the body is just the format byte, which parseFields reads back as an empty
  // list.
  for(const SynchedEvent &event : d->synchedEvents) {
    v.append(static_cast<char>(event.type));
    v.append(ByteVector::fromUInt(event.time, true));
  }
  return v;
}
