/*
 * Pairs an owner identifier with a block of opaque bytes for a "PRIV" frame. The first zero byte
 * separates the two, both when reading and when writing.
 */
#include "orvalo/id3v2/frames/privateframe.h"

#include "orvalo/core/recordpool_p.h"

using namespace Orvalo;
using namespace ID3v2;

class PrivateFrame::PrivateFramePrivate : public PooledRecord
{
public:
  String owner;
  ByteVector data;
};

PrivateFrame::PrivateFrame() : Frame("PRIV"), d(new PrivateFramePrivate) {}

PrivateFrame::PrivateFrame(const ByteVector &data) : Frame(data), d(new PrivateFramePrivate)
{
  // The qualification matters: this class's own setData hides the one in Frame and would store the
  // whole frame, header included, as private data.
  Frame::setData(data);
}

PrivateFrame::PrivateFrame(const ByteVector &data, Header *h) : Frame(h), d(new PrivateFramePrivate)
{
  parseFields(fieldData(data));
}

PrivateFrame::~PrivateFrame() { delete d; }

String PrivateFrame::toString() const { return d->owner; }

String PrivateFrame::owner() const { return d->owner; }

void PrivateFrame::setOwner(const String &s) { d->owner = s; }

ByteVector PrivateFrame::data() const { return d->data; }

void PrivateFrame::setData(const ByteVector &v) { d->data = v; }

void PrivateFrame::parseFields(const ByteVector &data)
{
  // owner (Latin-1, terminated), private data
  if(data.size() < 2)
    return;

  // For the bytes 61 62 00 01 00 02, end is 2: the owner is "ab" and the data is 01 00 02. Later
  // zero bytes belong to the data.
  const int end = data.find('\0');
  if(end < 0) {
    d->owner = String(data, String::Latin1);
    d->data = data;
    return;
  }
  d->owner = String(data.mid(0, end), String::Latin1);
  d->data = data.mid(end + 1);
}

ByteVector PrivateFrame::renderFields() const
{
  ByteVector v;
  v.append(d->owner.data(String::Latin1));
  // Written even for an empty owner, because parseFields needs it to find where the data starts.
  v.append(textDelimiter(String::Latin1));
  v.append(d->data);
  return v;
}
