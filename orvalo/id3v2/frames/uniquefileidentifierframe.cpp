/*
 * Reads, holds and writes a frame whose body is an owner string, a terminator and raw identifier
 * bytes. parseFields() and renderFields() keep the same field order, and both work on the private
 * record that the accessors share. Property mapping and lookup go by the owner alone.
 */
#include "orvalo/id3v2/frames/uniquefileidentifierframe.h"

#include "orvalo/core/recordpool_p.h"
#include "orvalo/id3v2/id3v2tag.h"

using namespace Orvalo;
using namespace ID3v2;

const String UniqueFileIdentifierFrame::musicBrainzOwner("http://musicbrainz.org");

class UniqueFileIdentifierFrame::UniqueFileIdentifierFramePrivate : public PooledRecord
{
public:
  String owner;
  ByteVector identifier;
};

UniqueFileIdentifierFrame::UniqueFileIdentifierFrame(const String &owner, const ByteVector &id) :
  Frame("UFID"), d(new UniqueFileIdentifierFramePrivate)
{
  d->owner = owner;
  d->identifier = id;
}

UniqueFileIdentifierFrame::UniqueFileIdentifierFrame(const ByteVector &data) :
  Frame(data), d(new UniqueFileIdentifierFramePrivate)
{
  // Parsing starts here and not in Frame's constructor, because the virtual parseFields() resolves
  // to this class only once the base is built; it also needs d.
  setData(data);
}

UniqueFileIdentifierFrame::UniqueFileIdentifierFrame(const ByteVector &data, Header *h) :
  Frame(h), d(new UniqueFileIdentifierFramePrivate)
{
  parseFields(fieldData(data));
}

UniqueFileIdentifierFrame::~UniqueFileIdentifierFrame() { delete d; }

String UniqueFileIdentifierFrame::toString() const { return String(); }

String UniqueFileIdentifierFrame::owner() const { return d->owner; }

void UniqueFileIdentifierFrame::setOwner(const String &s) { d->owner = s; }

ByteVector UniqueFileIdentifierFrame::identifier() const { return d->identifier; }

void UniqueFileIdentifierFrame::setIdentifier(const ByteVector &v) { d->identifier = v; }

PropertyMap UniqueFileIdentifierFrame::asProperties() const
{
  PropertyMap map;
  if(d->owner == musicBrainzOwner)
    map.insert("MUSICBRAINZ_TRACKID", String(d->identifier, String::Latin1));
  else
    map.unsupportedData().append("UFID/" + d->owner);
  return map;
}

UniqueFileIdentifierFrame *UniqueFileIdentifierFrame::findByOwner(const Tag *tag, const String &o)
{
  const FrameList &frames = tag->frameList("UFID");
  for(Frame *frame : frames) {
    // A frame with this identifier can be of another class, such as an UnknownFrame holding an
    // encrypted body; the cast skips it.
    auto *ufid = dynamic_cast<UniqueFileIdentifierFrame *>(frame);
    if(ufid && ufid->owner() == o)
      return ufid;
  }
  return nullptr;
}

void UniqueFileIdentifierFrame::parseFields(const ByteVector &data)
{
  // owner (Latin-1, terminated), identifier (up to 64 bytes, not enforced)
  if(data.isEmpty())
    return;

  int pos = 0;
  d->owner = readStringField(data, String::Latin1, &pos);
  // For the bytes 'a', 'b', 0, 7 the owner is "ab", pos becomes 3 and the identifier is the single
  // byte 7. Without a terminator pos stays 0, so the owner is empty and the whole body becomes the
  // identifier.
  d->identifier = data.mid(pos);
}

ByteVector UniqueFileIdentifierFrame::renderFields() const
{
  ByteVector v;
  v.append(d->owner.data(String::Latin1));
  v.append(textDelimiter(String::Latin1));
  v.append(d->identifier);
  return v;
}
