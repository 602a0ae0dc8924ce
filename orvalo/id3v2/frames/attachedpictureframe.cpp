/*
 * Reads and writes the body of a picture frame, either in the APIC layout or in the older layout
 * with a three-character image format. The reading constructors fill the record behind d through
 * parseFields, and renderFields turns that record back into bytes. The subclass overrides only the
 * parsing, then swaps in an APIC header, so both kinds share one writer. A body under 5 bytes
 * leaves the fields as they were.
 */
#include "orvalo/id3v2/frames/attachedpictureframe.h"

#include "orvalo/core/recordpool_p.h"

using namespace Orvalo;
using namespace ID3v2;

class AttachedPictureFrame::AttachedPictureFramePrivate : public PooledRecord
{
public:
  String::Type textEncoding = String::Latin1;
  String mimeType;
  Type type = Other;
  String description;
  ByteVector data;
};

AttachedPictureFrame::AttachedPictureFrame() : Frame("APIC"), d(new AttachedPictureFramePrivate) {}

AttachedPictureFrame::AttachedPictureFrame(const ByteVector &data) :
  Frame(data), d(new AttachedPictureFramePrivate)
{
  // Reading waits until this constructor body because a virtual call made while Frame is being
  // constructed cannot reach this class's parseFields, and d does not exist yet.
  setData(data);
}

AttachedPictureFrame::AttachedPictureFrame(const ByteVector &data, Header *h) :
  Frame(h), d(new AttachedPictureFramePrivate)
{
  parseFields(fieldData(data));
}

AttachedPictureFrame::AttachedPictureFrame(Header *h) : Frame(h), d(new AttachedPictureFramePrivate)
{}

AttachedPictureFrame::~AttachedPictureFrame() { delete d; }

String AttachedPictureFrame::toString() const
{
  String s = "[" + d->mimeType + "]";
  return d->description.isEmpty() ? s : d->description + " " + s;
}

String::Type AttachedPictureFrame::textEncoding() const { return d->textEncoding; }

void AttachedPictureFrame::setTextEncoding(String::Type t) { d->textEncoding = t; }

String AttachedPictureFrame::mimeType() const { return d->mimeType; }

void AttachedPictureFrame::setMimeType(const String &m) { d->mimeType = m; }

AttachedPictureFrame::Type AttachedPictureFrame::type() const { return d->type; }

void AttachedPictureFrame::setType(Type t) { d->type = t; }

String AttachedPictureFrame::description() const { return d->description; }

void AttachedPictureFrame::setDescription(const String &desc) { d->description = desc; }

ByteVector AttachedPictureFrame::picture() const { return d->data; }

void AttachedPictureFrame::setPicture(const ByteVector &p) { d->data = p; }

void AttachedPictureFrame::parseFields(const ByteVector &data)
{
  // encoding (1), MIME type (Latin-1, terminated), picture type (1),
  // description, picture data
  if(data.size() < 5)
    return;

  d->textEncoding = static_cast<String::Type>(static_cast<unsigned char>(data[0]));
  int pos = 1;
  d->mimeType = readStringField(data, String::Latin1, &pos);
  // Going on takes the type byte and at least one byte after it. With "image/png" the type sits at
  // index 11, so a 12-byte body stops here and keeps its earlier type, description and data.
  if(static_cast<unsigned int>(pos) + 1 >= data.size())
    return;

  d->type = static_cast<Type>(static_cast<unsigned char>(data[pos]));
  ++pos;
  d->description = readStringField(data, d->textEncoding, &pos);
  d->data = data.mid(pos);
}

ByteVector AttachedPictureFrame::renderFields() const
{
  // The encoding byte, the description and its delimiter must all use this checked result, which
  // may differ from the stored encoding; the MIME type is written as Latin-1 regardless.
  const String::Type encoding = checkTextEncoding(StringList(d->description), d->textEncoding);

  ByteVector v;
  v.append(static_cast<char>(encoding));
  v.append(d->mimeType.data(String::Latin1));
  v.append(textDelimiter(String::Latin1));
  v.append(static_cast<char>(d->type));
  v.append(d->description.data(encoding));
  v.append(textDelimiter(encoding));
  v.append(d->data);
  return v;
}

// Uses the base constructor that takes only a header, since the one that also takes data would
// parse the body in the APIC layout.
AttachedPictureFrameV22::AttachedPictureFrameV22(const ByteVector &data, Header *h) :
  AttachedPictureFrame(h)
{
  parseFields(fieldData(data));

  // The body has been read by now, with h still in place. The size is copied from h before
  // setHeader replaces it.
  auto *apic = new Frame::Header(ByteVector("APIC"), 4U);
  apic->setFrameSize(h->frameSize());
  setHeader(apic, true);
}

AttachedPictureFrameV22::~AttachedPictureFrameV22() = default;

void AttachedPictureFrameV22::parseFields(const ByteVector &data)
{
  // encoding (1), image format (3), picture type (1), description, data
  if(data.size() < 5)
    return;

  d->textEncoding = static_cast<String::Type>(static_cast<unsigned char>(data[0]));

  const String format(data.mid(1, 3), String::Latin1);
  // The comparison ignores case, so "jpg" gives "image/jpeg"; an unlisted format keeps its own
  // case, so "GIF" gives "image/GIF".
  if(format.upper() == "JPG")
    d->mimeType = "image/jpeg";
  else if(format.upper() == "PNG")
    d->mimeType = "image/png";
  else
    d->mimeType = "image/" + format;

  d->type = static_cast<Type>(static_cast<unsigned char>(data[4]));
  int pos = 5;
  d->description = readStringField(data, d->textEncoding, &pos);
  d->data = data.mid(pos);
}
