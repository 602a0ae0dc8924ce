/*
 * Holds one lyrics text with its language, description and encoding, and converts it to and from
 * frame bytes and properties. The byte layout is left to the shared helpers parseLanguageText()
 * and renderLanguageText(); this class supplies the fields and picks the encoding to write.
 * Construction from bytes first lets Frame set up the header and then parses the body into the
 * private record.
 */
#include "orvalo/id3v2/frames/unsynchronizedlyricsframe.h"

#include "orvalo/core/recordpool_p.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/id3v2/id3v2frame_p.h"
#include "orvalo/id3v2/id3v2languagetext_p.h"
#include "orvalo/id3v2/id3v2tag.h"

using namespace Orvalo;
using namespace ID3v2;

class UnsynchronizedLyricsFrame::UnsynchronizedLyricsFramePrivate : public PooledRecord
{
public:
  String::Type textEncoding = String::Latin1;
  ByteVector language;
  String description;
  String text;
};

UnsynchronizedLyricsFrame::UnsynchronizedLyricsFrame(String::Type encoding) :
  Frame("USLT"), d(new UnsynchronizedLyricsFramePrivate)
{
  d->textEncoding = encoding;
}

UnsynchronizedLyricsFrame::UnsynchronizedLyricsFrame(const ByteVector &data) :
  Frame(data), d(new UnsynchronizedLyricsFramePrivate)
{
  // Must run in this constructor's body: parsing ends in the virtual parseFields(), which writes
  // through d.
  setData(data);
}

UnsynchronizedLyricsFrame::UnsynchronizedLyricsFrame(const ByteVector &data, Header *h) :
  Frame(h), d(new UnsynchronizedLyricsFramePrivate)
{
  parseFields(fieldData(data));
}

UnsynchronizedLyricsFrame::~UnsynchronizedLyricsFrame() { delete d; }

String UnsynchronizedLyricsFrame::toString() const { return d->text; }

ByteVector UnsynchronizedLyricsFrame::language() const { return d->language; }

void UnsynchronizedLyricsFrame::setLanguage(const ByteVector &languageCode)
{
  // Cuts but does not pad: "english" becomes "eng", while "en" stays two bytes long.
  d->language = languageCode.mid(0, 3);
}

String UnsynchronizedLyricsFrame::description() const { return d->description; }

void UnsynchronizedLyricsFrame::setDescription(const String &description)
{
  d->description = description;
}

String UnsynchronizedLyricsFrame::text() const { return d->text; }

void UnsynchronizedLyricsFrame::setText(const String &text) { d->text = text; }

String::Type UnsynchronizedLyricsFrame::textEncoding() const { return d->textEncoding; }

void UnsynchronizedLyricsFrame::setTextEncoding(String::Type encoding)
{
  d->textEncoding = encoding;
}

PropertyMap UnsynchronizedLyricsFrame::asProperties() const
{
  PropertyMap map;
  // The reverse of Frame, where addProperties() calls asProperties(). The two overrides belong
  // together: without the one for addProperties(), the base version would call back here without
  // end.
  UnsynchronizedLyricsFrame::addProperties(map);
  return map;
}

void UnsynchronizedLyricsFrame::addProperties(PropertyMap &properties) const
{
  // Upper-casing makes the test ignore case: a description "Lyrics" gives the plain key, and
  // "live" gives the prefix plus "LIVE".
  const String key = d->description.upper();
  if(key.isEmpty() || key == "LYRICS")
    properties.insert("LYRICS", d->text);
  else
    properties.insert(lyricsPrefix + key, d->text);
}

UnsynchronizedLyricsFrame *UnsynchronizedLyricsFrame::findByDescription(const Tag *tag,
                                                                        const String &description)
{
  const FrameList &frames = tag->frameList("USLT");
  for(Frame *frame : frames) {
    auto *lyrics = dynamic_cast<UnsynchronizedLyricsFrame *>(frame);
    if(lyrics && lyrics->description() == description)
      return lyrics;
  }
  return nullptr;
}

void UnsynchronizedLyricsFrame::parseFields(const ByteVector &data)
{
  parseLanguageText(data, d->textEncoding, d->language, d->description, d->text);
}

ByteVector UnsynchronizedLyricsFrame::renderFields() const
{
  // Both texts share one encoding byte, so they are checked together: one character outside
  // Latin-1 in either changes the encoding of both. The result is used for this rendering only;
  // the stored encoding stays as set.
  StringList fields;
  fields.append(d->description);
  fields.append(d->text);
  return renderLanguageText(checkTextEncoding(fields, d->textEncoding), d->language, d->description,
                            d->text);
}
