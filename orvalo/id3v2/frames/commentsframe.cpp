#include "orvalo/id3v2/frames/commentsframe.h"

#include "orvalo/core/bytevectorlist.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/id3v2/id3v2frame_p.h"
#include "orvalo/id3v2/id3v2tag.h"

namespace Orvalo {
namespace ID3v2 {

class CommentsFrame::CommentsFramePrivate {
public:
  String::Type textEncoding = String::Latin1;
  ByteVector language;
  String description;
  String text;
};

CommentsFrame::CommentsFrame(String::Type encoding) :
  Frame(ByteVector("COMM")),
  d(new CommentsFramePrivate())
{
  d->textEncoding = encoding;
}

CommentsFrame::CommentsFrame(const ByteVector &data) :
  Frame(data),
  d(new CommentsFramePrivate())
{
  setData(data);
}

CommentsFrame::CommentsFrame(const ByteVector &data, Header *h) :
  Frame(h),
  d(new CommentsFramePrivate())
{
  parseFields(fieldData(data));
}

CommentsFrame::~CommentsFrame()
{
  delete d;
}

String CommentsFrame::toString() const
{
  return d->text;
}

ByteVector CommentsFrame::language() const
{
  return d->language;
}

void CommentsFrame::setLanguage(const ByteVector &languageCode)
{
  d->language = languageCode.mid(0, 3);
}

String CommentsFrame::description() const
{
  return d->description;
}

void CommentsFrame::setDescription(const String &s)
{
  d->description = s;
}

String CommentsFrame::text() const
{
  return d->text;
}

void CommentsFrame::setText(const String &s)
{
  d->text = s;
}

String::Type CommentsFrame::textEncoding() const
{
  return d->textEncoding;
}

void CommentsFrame::setTextEncoding(String::Type encoding)
{
  d->textEncoding = encoding;
}

PropertyMap CommentsFrame::asProperties() const
{
  PropertyMap m;
  const String key = d->description.upper();
  if(key.isEmpty() || key == "COMMENT")
    m.insert("COMMENT", StringList(d->text));
  else
    m.insert(commentPrefix + key, StringList(d->text));
  return m;
}

CommentsFrame *CommentsFrame::findByDescription(const Tag *tag, const String &description)
{
  if(!tag)
    return nullptr;
  const FrameList &frames = tag->frameList("COMM");
  for(Frame *frame : frames) {
    auto *f = dynamic_cast<CommentsFrame *>(frame);
    if(f && f->description() == description)
      return f;
  }
  return nullptr;
}

void CommentsFrame::parseFields(const ByteVector &data)
{
  if(data.size() < 5)
    return;

  d->textEncoding = encodingFromByte(data[0]);
  d->language = data.mid(1, 3);

  const int alignment = (d->textEncoding == String::Latin1 || d->textEncoding == String::UTF8) ? 1 : 2;
  const ByteVectorList pieces =
    ByteVectorList::split(data.mid(4), textDelimiter(d->textEncoding), alignment, 2);
  if(pieces.size() != 2)
    return;

  if(d->textEncoding == String::Latin1) {
    d->description = Tag::latin1StringHandler()->parse(pieces.front());
    d->text = Tag::latin1StringHandler()->parse(pieces.back());
  }
  else {
    d->description = String(pieces.front(), d->textEncoding);
    d->text = String(pieces.back(), d->textEncoding);
  }
}

ByteVector CommentsFrame::renderFields() const
{
  String::Type encoding = checkTextEncoding(StringList(d->description), d->textEncoding);
  encoding = checkTextEncoding(StringList(d->text), encoding);

  ByteVector v;
  v.append(static_cast<char>(encoding));
  v.append(d->language.size() == 3 ? d->language : ByteVector("XXX"));
  v.append(d->description.data(encoding));
  v.append(textDelimiter(encoding));
  v.append(d->text.data(encoding));
  return v;
}

} // namespace ID3v2
} // namespace Orvalo
