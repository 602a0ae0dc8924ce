/*
 * Stores a comment's encoding, language, description and text, and leaves their byte layout to
 * helpers for language-tagged text. Both reading constructors end in parseFields; renderFields
 * first settles on one encoding for both strings. The description also serves as a key: it picks
 * the property name and lets findByDescription tell comments apart.
 */
#include "orvalo/id3v2/frames/commentsframe.h"

#include "orvalo/core/lastingstring_p.h"
#include "orvalo/core/recordpool_p.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/id3v2/id3v2frame_p.h"
#include "orvalo/id3v2/id3v2languagetext_p.h"
#include "orvalo/id3v2/id3v2tag.h"

namespace Orvalo {
namespace ID3v2 {

class CommentsFrame::CommentsFramePrivate : public PooledRecord
{
public:
  String::Type textEncoding = String::Latin1;
  ByteVector language;
  String description;
  String text;
};

CommentsFrame::CommentsFrame(String::Type encoding) :
  Frame(ByteVector("COMM")), d(new CommentsFramePrivate())
{
  d->textEncoding = encoding;
}

CommentsFrame::CommentsFrame(const ByteVector &data) : Frame(data), d(new CommentsFramePrivate())
{
  setData(data);
}

CommentsFrame::CommentsFrame(const ByteVector &data, Header *h) :
  Frame(h), d(new CommentsFramePrivate())
{
  parseFields(fieldData(data));
}

CommentsFrame::~CommentsFrame() { delete d; }

String CommentsFrame::toString() const { return d->text; }

ByteVector CommentsFrame::language() const { return d->language; }

void CommentsFrame::setLanguage(const ByteVector &languageCode)
{
  // "english" becomes "eng", while a shorter code such as "en" is stored unchanged.
  d->language = languageCode.mid(0, 3);
}

String CommentsFrame::description() const { return d->description; }

void CommentsFrame::setDescription(const String &s) { d->description = s; }

String CommentsFrame::text() const { return d->text; }

void CommentsFrame::setText(const String &s) { d->text = s; }

String::Type CommentsFrame::textEncoding() const { return d->textEncoding; }

void CommentsFrame::setTextEncoding(String::Type encoding) { d->textEncoding = encoding; }

PropertyMap CommentsFrame::asProperties() const
{
  PropertyMap m;
  // The qualified name bypasses virtual dispatch, so a subclass that overrides addProperties must
  // override this method too.
  CommentsFrame::addProperties(m);
  return m;
}

void CommentsFrame::addProperties(PropertyMap &properties) const
{
  // Copied into every file's properties, on every thread.
  static const String comment = lastingString("COMMENT");
  // An empty description and "comment" in any case both give the plain key, while "Mood" gives
  // "COMMENT:MOOD".
  const String key = d->description.upper();
  if(key.isEmpty() || key == comment)
    properties.insert(comment, StringList(d->text));
  else
    properties.insert(commentPrefix + key, StringList(d->text));
}

CommentsFrame *CommentsFrame::findByDescription(const Tag *tag, const String &description)
{
  if(!tag)
    return nullptr;
  const FrameList &frames = tag->frameList("COMM");
  for(Frame *frame : frames) {
    auto *f = dynamic_cast<CommentsFrame *>(frame);
    // Unlike the property key, this comparison does not upper-case the description first, so
    // "Mood" does not find "MOOD".
    if(f && f->description() == description)
      return f;
  }
  return nullptr;
}

void CommentsFrame::parseFields(const ByteVector &data)
{
  parseLanguageText(data, d->textEncoding, d->language, d->description, d->text);
}

ByteVector CommentsFrame::renderFields() const
{
  String::Type encoding = checkTextEncoding(StringList(d->description), d->textEncoding);
  // The frame has a single encoding byte for two strings, so the second check starts from the
  // first one's result. Separate checks could give two different answers. The stored encoding
  // stays unchanged.
  encoding = checkTextEncoding(StringList(d->text), encoding);
  return renderLanguageText(encoding, d->language, d->description, d->text);
}

} // namespace ID3v2
} // namespace Orvalo
