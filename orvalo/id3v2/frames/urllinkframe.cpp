/*
 * Implements frames that carry a link: the plain kind, whose whole body is the URL, and the
 * user-defined kind, which puts an encoding byte and a description in front of it. The derived
 * class keeps only the encoding and description in its own record; the URL stays in the base class
 * record and is reached through url() and setUrl(). Each class parses and renders its own body
 * layout, while Frame handles the header around it.
 */
#include "orvalo/id3v2/frames/urllinkframe.h"

#include "orvalo/core/recordpool_p.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/id3v2/id3v2frame_p.h"
#include "orvalo/id3v2/id3v2tag.h"

namespace Orvalo {
namespace ID3v2 {

////////////////////////////////////////////////////////////////////////////////
// UrlLinkFrame
////////////////////////////////////////////////////////////////////////////////

class UrlLinkFrame::UrlLinkFramePrivate : public PooledRecord
{
public:
  String url;
};

UrlLinkFrame::UrlLinkFrame(const ByteVector &data) : Frame(data), d(new UrlLinkFramePrivate())
{
  setData(data);
}

UrlLinkFrame::UrlLinkFrame(const ByteVector &data, Header *h) :
  Frame(h), d(new UrlLinkFramePrivate())
{
  parseFields(fieldData(data));
}

// Used by UserUrlLinkFrame, so that its body is not first read as a bare URL by this class.
UrlLinkFrame::UrlLinkFrame(Header *h) : Frame(h), d(new UrlLinkFramePrivate()) {}

UrlLinkFrame::~UrlLinkFrame() { delete d; }

String UrlLinkFrame::url() const { return d->url; }

void UrlLinkFrame::setUrl(const String &s) { d->url = s; }

void UrlLinkFrame::setText(const String &s) { setUrl(s); }

String UrlLinkFrame::toString() const { return url(); }

PropertyMap UrlLinkFrame::asProperties() const
{
  PropertyMap m;
  // An empty key means that the frame identifier has no property name; the identifier itself is
  // then reported as unsupported.
  const String key = frameIDToKey(frameID());
  if(key.isEmpty())
    m.unsupportedData().append(String(frameID(), String::Latin1));
  else
    m.insert(key, StringList(url()));
  return m;
}

void UrlLinkFrame::parseFields(const ByteVector &data) { d->url = String(data, String::Latin1); }

ByteVector UrlLinkFrame::renderFields() const { return url().data(String::Latin1); }

////////////////////////////////////////////////////////////////////////////////
// UserUrlLinkFrame
////////////////////////////////////////////////////////////////////////////////

class UserUrlLinkFrame::UserUrlLinkFramePrivate : public PooledRecord
{
public:
  String::Type textEncoding = String::Latin1;
  // Separate from the d of UrlLinkFrame, which is private there; each destructor deletes its own
  // record.
  String description;
};

UserUrlLinkFrame::UserUrlLinkFrame(String::Type encoding) :
  UrlLinkFrame(new Header(ByteVector("WXXX"), 4U)), d(new UserUrlLinkFramePrivate())
{
  d->textEncoding = encoding;
}

UserUrlLinkFrame::UserUrlLinkFrame(const ByteVector &data) :
  UrlLinkFrame(new Header(data, 4U)), d(new UserUrlLinkFramePrivate())
{
  // Parses the header again into the object made above, then the body through this class's
  // parseFields().
  setData(data);
}

UserUrlLinkFrame::UserUrlLinkFrame(const ByteVector &data, Header *h) :
  UrlLinkFrame(h), d(new UserUrlLinkFramePrivate())
{
  parseFields(fieldData(data));
}

UserUrlLinkFrame::~UserUrlLinkFrame() { delete d; }

String UserUrlLinkFrame::toString() const { return "[" + description() + "] " + url(); }

String::Type UserUrlLinkFrame::textEncoding() const { return d->textEncoding; }

void UserUrlLinkFrame::setTextEncoding(String::Type encoding) { d->textEncoding = encoding; }

String UserUrlLinkFrame::description() const { return d->description; }

void UserUrlLinkFrame::setDescription(const String &s) { d->description = s; }

PropertyMap UserUrlLinkFrame::asProperties() const
{
  PropertyMap m;
  const String key = description().upper();
  if(key.isEmpty() || key == "URL")
    m.insert("URL", StringList(url()));
  else
    m.insert(urlPrefix + key, StringList(url()));
  return m;
}

UserUrlLinkFrame *UserUrlLinkFrame::find(const Tag *tag, const String &description)
{
  if(!tag)
    return nullptr;
  const FrameList &frames = tag->frameList("WXXX");
  for(Frame *frame : frames) {
    auto *f = dynamic_cast<UserUrlLinkFrame *>(frame);
    if(f && f->description() == description)
      return f;
  }
  return nullptr;
}

void UserUrlLinkFrame::parseFields(const ByteVector &data)
{
  // Too short for an encoding byte and anything behind it; the fields keep their earlier values.
  if(data.size() < 2)
    return;

  d->textEncoding = encodingFromByte(data[0]);

  int urlStart = -1;
  if(d->textEncoding == String::Latin1 || d->textEncoding == String::UTF8) {
    // For the bytes 0, 'a', 'b', 0, 'x' the terminator is at 3, the description is the 2 bytes
    // from 1 on, and the URL starts at 4. With no terminator only the encoding has changed.
    const int end = data.find('\0', 1);
    if(end < 0)
      return;
    const ByteVector bytes = data.mid(1, end - 1);
    d->description = d->textEncoding == String::Latin1 ? Tag::latin1StringHandler()->parse(bytes)
                                                       : String(bytes, String::UTF8);
    urlStart = end + 1;
  }
  else {
    // The search steps by whole 2-byte units from offset 1. Otherwise the big-endian units 01 00
    // and 00 61 would seem to hold a delimiter in their middle.
    const int end = data.find(textDelimiter(String::UTF16), 1, 2);
    if(end < 0)
      return;
    const ByteVector bytes = data.mid(1, end - 1);
    d->description =
        d->textEncoding == String::UTF16 ? decodeUTF16Field(bytes) : String(bytes, d->textEncoding);
    urlStart = end + 2;
  }

  setUrl(String(data.mid(urlStart), String::Latin1));
}

ByteVector UserUrlLinkFrame::renderFields() const
{
  // Only the description counts here, since the URL is written in Latin-1 whatever the encoding
  // byte says. The check may replace the encoding for this rendering but leaves the stored one
  // alone.
  const String::Type encoding = checkTextEncoding(StringList(d->description), d->textEncoding);

  ByteVector v;
  v.append(static_cast<char>(encoding));
  v.append(d->description.data(encoding));
  v.append(textDelimiter(encoding));
  v.append(url().data(String::Latin1));
  return v;
}

} // namespace ID3v2
} // namespace Orvalo
