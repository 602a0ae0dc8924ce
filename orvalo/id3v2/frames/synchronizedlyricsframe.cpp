/*
 * Holds texts with their times, plus language, content type and description, and converts them to
 * and from the field bytes of a "SYLT" frame. Parsing reads six fixed bytes, then the description,
 * then entries until the data runs out; the description's byte order may be needed to decode the
 * entries. Rendering first settles on one encoding for the description and all entries, since the
 * frame has a single encoding byte.
 */
#include "orvalo/id3v2/frames/synchronizedlyricsframe.h"

#include "orvalo/core/recordpool_p.h"

using namespace Orvalo;
using namespace ID3v2;

class SynchronizedLyricsFrame::SynchronizedLyricsFramePrivate : public PooledRecord
{
public:
  String::Type textEncoding = String::Latin1;
  ByteVector language;
  TimestampFormat timestampFormat = AbsoluteMilliseconds;
  Type type = Lyrics;
  String description;
  SynchedTextList synchedText;
};

SynchronizedLyricsFrame::SynchronizedLyricsFrame(String::Type encoding) :
  Frame("SYLT"), d(new SynchronizedLyricsFramePrivate)
{
  d->textEncoding = encoding;
}

SynchronizedLyricsFrame::SynchronizedLyricsFrame(const ByteVector &data) :
  Frame(data), d(new SynchronizedLyricsFramePrivate)
{
  setData(data);
}

SynchronizedLyricsFrame::SynchronizedLyricsFrame(const ByteVector &data, Header *h) :
  Frame(h), d(new SynchronizedLyricsFramePrivate)
{
  parseFields(fieldData(data));
}

SynchronizedLyricsFrame::~SynchronizedLyricsFrame() { delete d; }

String SynchronizedLyricsFrame::toString() const { return d->description; }

String::Type SynchronizedLyricsFrame::textEncoding() const { return d->textEncoding; }

void SynchronizedLyricsFrame::setTextEncoding(String::Type encoding) { d->textEncoding = encoding; }

ByteVector SynchronizedLyricsFrame::language() const { return d->language; }

void SynchronizedLyricsFrame::setLanguage(const ByteVector &languageCode)
{
  // Longer codes are cut, so "english" becomes "eng". A shorter one such as "en" is kept here, but
  // renderFields writes "XXX" in its place.
  d->language = languageCode.mid(0, 3);
}

SynchronizedLyricsFrame::TimestampFormat SynchronizedLyricsFrame::timestampFormat() const
{
  return d->timestampFormat;
}

void SynchronizedLyricsFrame::setTimestampFormat(TimestampFormat f) { d->timestampFormat = f; }

SynchronizedLyricsFrame::Type SynchronizedLyricsFrame::type() const { return d->type; }

void SynchronizedLyricsFrame::setType(Type t) { d->type = t; }

String SynchronizedLyricsFrame::description() const { return d->description; }

void SynchronizedLyricsFrame::setDescription(const String &description)
{
  d->description = description;
}

SynchronizedLyricsFrame::SynchedTextList SynchronizedLyricsFrame::synchedText() const
{
  return d->synchedText;
}

void SynchronizedLyricsFrame::setSynchedText(const SynchedTextList &texts)
{
  d->synchedText = texts;
}

void SynchronizedLyricsFrame::parseFields(const ByteVector &data)
{
  // encoding (1), language (3), timestamp format (1), content type (1),
  // description, then pairs of text and 4-byte time
  const unsigned int end = data.size();
  // Six fixed bytes and at least one byte of description are needed; anything shorter leaves the
  // record untouched.
  if(end < 7)
    return;

  d->textEncoding = static_cast<String::Type>(static_cast<unsigned char>(data[0]));
  d->language = data.mid(1, 3);
  d->timestampFormat = static_cast<TimestampFormat>(static_cast<unsigned char>(data[4]));
  d->type = static_cast<Type>(static_cast<unsigned char>(data[5]));

  int pos = 6;
  d->description = readStringField(data, d->textEncoding, &pos);
  // If pos has not moved, no description was consumed and the start of the entries is unknown. The
  // entries held before are kept, as the list is cleared only further down.
  if(pos == 6)
    return;

  // UTF-16 entries may leave out their byte-order mark; they then follow the
  // byte order of the description.
  String::Type unmarked = String::UTF16;
  if(d->textEncoding == String::UTF16) {
    // Read as big-endian, the bytes FE FF give 0xfeff and FF FE give 0xfffe. Without a mark on the
    // description, unmarked stays UTF16.
    const unsigned short bom = data.toUShort(6, true);
    if(bom == 0xfeff)
      unmarked = String::UTF16BE;
    else if(bom == 0xfffe)
      unmarked = String::UTF16LE;
  }

  d->synchedText.clear();
  while(static_cast<unsigned int>(pos) < end) {
    String::Type encoding = d->textEncoding;
    // The size check keeps the two-byte read inside the data. An entry with its own mark is
    // decoded as UTF16, so its mark overrides the description's order.
    if(d->textEncoding == String::UTF16 && end - pos >= 2) {
      const unsigned short bom = data.toUShort(pos, true);
      if(bom != 0xfeff && bom != 0xfffe)
        encoding = unmarked;
    }
    const String text = readStringField(data, encoding, &pos);
    // A text without a complete time after it is dropped, and parsing ends with the entries
    // collected so far.
    if(end - pos < 4)
      break;
    d->synchedText.append(SynchedText(data.toUInt(pos, true), text));
    // Skipping the time moves pos forward even when the text is empty, so the loop always ends.
    pos += 4;
  }
}

ByteVector SynchronizedLyricsFrame::renderFields() const
{
  // Each result is fed into the next check, so a change of encoding required by one text carries
  // over to all the later checks. Nothing may be written before this is done, because the encoding
  // byte comes first.
  String::Type encoding = checkTextEncoding(StringList(d->description), d->textEncoding);
  for(const SynchedText &entry : d->synchedText)
    encoding = checkTextEncoding(StringList(entry.text), encoding);

  ByteVector v;
  v.append(static_cast<char>(encoding));
  // The field has no terminator and must be exactly 3 bytes, or everything after it would shift.
  v.append(d->language.size() == 3 ? d->language : ByteVector("XXX"));
  v.append(static_cast<char>(d->timestampFormat));
  v.append(static_cast<char>(d->type));
  v.append(d->description.data(encoding));
  v.append(textDelimiter(encoding));
  for(const SynchedText &entry : d->synchedText) {
    v.append(entry.text.data(encoding));
    v.append(textDelimiter(encoding));
    // The time follows the terminator directly, high byte first: 1000 is written as 00 00 03 E8.
    v.append(ByteVector::fromUInt(entry.time, true));
  }
  return v;
}
