/*
 * Parses a Vorbis comment into a map of upper-case field names and a list of pictures, lets
 * callers edit both, and renders them back to the wire form. Text fields are decoded at once,
 * while picture fields are set aside as base64 until a method needs the pictures. Those methods
 * call decodePictures() first, which moves the waiting fields into the picture list and so changes
 * state even from const methods. Text setters go through addField(), which checks and upper-cases
 * the key.
 */
#include "orvalo/ogg/xiphcomment.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/propertymap.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace Orvalo;
using namespace Ogg;

namespace {

// A picture field's base64 text; legacy marks COVERART.
struct EncodedPicture
{
  ByteVector base64;
  bool legacy;
};

// Decodes the encoded pictures behind the pictures held and forgets them.
void decodeInto(std::vector<EncodedPicture> &encodedPictures,
                std::vector<FLAC::Picture *> &pictures)
{
  for(const EncodedPicture &e : encodedPictures) {
    const ByteVector decoded = ByteVector::fromBase64(e.base64);
    // A field that gives no picture is dropped here, so fieldCount() and render() both leave it
    // out.
    if(decoded.isEmpty())
      continue;
    auto *picture = new FLAC::Picture;
    // COVERART carries bare image bytes with no block around them, so there is nothing to parse
    // and the type and MIME type get general values.
    if(e.legacy) {
      picture->setData(decoded);
      picture->setMimeType("image/");
      picture->setType(FLAC::Picture::Other);
    }
    else if(!picture->parse(decoded)) {
      delete picture;
      continue;
    }
    pictures.push_back(picture);
  }
  // Swapping with a temporary releases the base64 memory, which clear() need not do. The emptied
  // list also makes the next call a no-op, so no picture is decoded twice.
  std::vector<EncodedPicture>().swap(encodedPictures);
}

} // namespace

class Ogg::XiphComment::XiphCommentPrivate
{
public:
  ~XiphCommentPrivate()
  {
    for(FLAC::Picture *p : pictures)
      delete p;
  }

  // Decodes the picture fields that parse() set aside, in field order,
  // behind the pictures already held.
  void decodePictures() const { decodeInto(encodedPictures, pictures); }

  // Keys are valid and upper case. A key can remain with an empty list after removeFields(key,
  // value), so its presence alone does not mean that it has values.
  FieldListMap fieldListMap;
  String vendorID;
  // Which of DESCRIPTION and COMMENT the comment accessors use, once settled.
  mutable String commentField;
  // Owned here rather than in an owning List, so that copies handed out by
  // pictureList() can never take the pictures with them.
  mutable std::vector<FLAC::Picture *> pictures;
  // The base64 text of picture fields not yet decoded: a scan that reads the
  // text fields never pays for decoding a cover.
  mutable std::vector<EncodedPicture> encodedPictures;
};

namespace {

const char *const pictureField = "METADATA_BLOCK_PICTURE";
const char *const legacyCoverField = "COVERART";

String firstValue(const FieldListMap &map, const char *key)
{
  const auto it = map.find(key);
  if(it == map.end() || it->second.isEmpty())
    return String();
  return it->second.front();
}

// TITLE with the values "A" and "B" gives "A B"; a missing key gives an empty string.
String joined(const FieldListMap &map, const char *key)
{
  const auto it = map.find(key);
  if(it == map.end())
    return String();
  return it->second.toString(" ");
}

bool hasValues(const FieldListMap &map, const String &key)
{
  const auto it = map.find(key);
  return it != map.end() && !it->second.isEmpty();
}

// Negative numbers count as no number: "-5" gives 0, not a huge unsigned value.
unsigned int leadingNumber(const String &s)
{
  const int n = s.toInt();
  return n > 0 ? static_cast<unsigned int>(n) : 0;
}

// The upper-cased name of a field whose '=' is at sep, or empty when the
// name is not a valid key.  A valid name is printable ASCII, so it is checked
// on its bytes; anything else takes the full decoding.
String fieldName(const ByteVector &field, unsigned int sep)
{
  const char *p = field.data();
  bool plain = true;
  // The '=' needs no test here: parse() passes the position of the first one, so none lies before
  // it. "title=x" has sep 5 and gives "TITLE".
  for(unsigned int i = 0; i < sep; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if(c < 0x20 || c > 0x7d) {
      plain = false;
      break;
    }
  }
  const ByteVector bytes = field.mid(0, sep);
  if(plain)
    return String(bytes, String::Latin1).upper();
  const String name = String(bytes, String::UTF8).upper();
  return XiphComment::checkKey(name) ? name : String();
}

// The length counts bytes, not characters, and is little-endian: the three bytes "A=b" become 03
// 00 00 00 'A' '=' 'b'.
ByteVector lengthPrefixed(const ByteVector &text)
{
  return ByteVector::fromUInt(text.size(), false) + text;
}

} // namespace

XiphComment::XiphComment() : d(new XiphCommentPrivate) {}

XiphComment::XiphComment(const ByteVector &data) : d(new XiphCommentPrivate) { parse(data); }

XiphComment::~XiphComment() { delete d; }

String XiphComment::title() const { return joined(d->fieldListMap, "TITLE"); }

String XiphComment::artist() const { return joined(d->fieldListMap, "ARTIST"); }

String XiphComment::album() const { return joined(d->fieldListMap, "ALBUM"); }

String XiphComment::genre() const { return joined(d->fieldListMap, "GENRE"); }

String XiphComment::comment() const
{
  // Remembering the name makes setComment() replace the text that was shown here, instead of
  // adding a second comment field beside it.
  if(hasValues(d->fieldListMap, "DESCRIPTION")) {
    d->commentField = "DESCRIPTION";
    return joined(d->fieldListMap, "DESCRIPTION");
  }
  if(hasValues(d->fieldListMap, "COMMENT")) {
    d->commentField = "COMMENT";
    return joined(d->fieldListMap, "COMMENT");
  }
  return String();
}

unsigned int XiphComment::year() const
{
  // The choice depends on DATE having values, not on their being numeric: with DATE "unknown" and
  // YEAR "1999" the result is 0.
  if(hasValues(d->fieldListMap, "DATE"))
    return leadingNumber(firstValue(d->fieldListMap, "DATE"));
  return leadingNumber(firstValue(d->fieldListMap, "YEAR"));
}

unsigned int XiphComment::track() const
{
  // As in year(), a TRACKNUMBER without a number hides TRACKNUM.
  if(hasValues(d->fieldListMap, "TRACKNUMBER"))
    return leadingNumber(firstValue(d->fieldListMap, "TRACKNUMBER"));
  return leadingNumber(firstValue(d->fieldListMap, "TRACKNUM"));
}

void XiphComment::setTitle(const String &s) { addField("TITLE", s); }

void XiphComment::setArtist(const String &s) { addField("ARTIST", s); }

void XiphComment::setAlbum(const String &s) { addField("ALBUM", s); }

void XiphComment::setGenre(const String &s) { addField("GENRE", s); }

void XiphComment::setComment(const String &s)
{
  // Reached when comment() has not yet found a field. The choice is then kept, so later calls
  // write the same field.
  if(d->commentField.isEmpty())
    d->commentField = hasValues(d->fieldListMap, "DESCRIPTION") ? "DESCRIPTION" : "COMMENT";
  addField(d->commentField, s);
}

void XiphComment::setYear(unsigned int i)
{
  // year() falls back to YEAR, so a leftover value would reappear once DATE is removed.
  removeFields("YEAR");
  if(i == 0)
    removeFields("DATE");
  else
    addField("DATE", String::number(static_cast<int>(i)));
}

void XiphComment::setTrack(unsigned int i)
{
  // TRACKNUM is the fallback of track() and would otherwise bring the old number back.
  removeFields("TRACKNUM");
  if(i == 0)
    removeFields("TRACKNUMBER");
  else
    addField("TRACKNUMBER", String::number(static_cast<int>(i)));
}

bool XiphComment::isEmpty() const
{
  // Looks at the lists, since a key whose values were all removed may still be in the map.
  for(const auto &field : std::as_const(d->fieldListMap)) {
    if(!field.second.isEmpty())
      return false;
  }
  return true;
}

unsigned int XiphComment::fieldCount() const
{
  // Decoding comes before counting because fields that fail to decode must not be counted. Two
  // TITLE values, one ARTIST and one good picture give 4.
  d->decodePictures();
  unsigned int count = 0;
  for(const auto &field : std::as_const(d->fieldListMap))
    count += field.second.size();
  return count + static_cast<unsigned int>(d->pictures.size());
}

const FieldListMap &XiphComment::fieldListMap() const { return d->fieldListMap; }

String XiphComment::vendorID() const { return d->vendorID; }

void XiphComment::addField(const String &key, const String &value, bool replace)
{
  // Checked before anything is removed, so an invalid key leaves the map as it was.
  if(!checkKey(key))
    return;
  const String name = key.upper();
  if(replace)
    removeFields(name);
  // With replace set, an empty value has just removed the field; this is how the text setters
  // clear one. Testing first also keeps operator[] from creating an empty entry.
  if(!value.isEmpty())
    d->fieldListMap[name].append(value);
}

void XiphComment::removeFields(const String &key) { d->fieldListMap.erase(key.upper()); }

void XiphComment::removeFields(const String &key, const String &value)
{
  const auto it = d->fieldListMap.find(key.upper());
  if(it == d->fieldListMap.end())
    return;
  StringList kept;
  for(const String &v : it->second) {
    if(v != value)
      kept.append(v);
  }
  it->second = kept;
}

void XiphComment::removeField(const String &key, const String &value)
{
  if(value.isNull())
    removeFields(key);
  else
    removeFields(key, value);
}

void XiphComment::removeAllFields() { d->fieldListMap.clear(); }

bool XiphComment::contains(const String &key) const
{
  return hasValues(d->fieldListMap, key.upper());
}

PropertyMap XiphComment::properties() const
{
  PropertyMap map;
  // The field names are upper-cased keys already: without empty lists the
  // fields are the map, shared until either side changes.
  const FieldListMap &fields = d->fieldListMap;
  // One key with an empty list rules out the shared copy, as the result must not show a field
  // without values.
  const bool anyEmpty =
      std::any_of(fields.begin(), fields.end(),
                  [](const FieldListMap::value_type &field) { return field.second.isEmpty(); });
  if(!anyEmpty) {
    static_cast<SimplePropertyMap &>(map) = fields;
    return map;
  }
  for(const auto &field : std::as_const(d->fieldListMap)) {
    if(!field.second.isEmpty())
      map.insert(field.first, field.second);
  }
  return map;
}

PropertyMap XiphComment::setProperties(const PropertyMap &properties)
{
  // Names are collected first, because erasing from the map while iterating over it would
  // invalidate the iterator.
  StringList gone;
  for(const auto &field : std::as_const(d->fieldListMap)) {
    if(!properties.contains(field.first))
      gone.append(field.first);
  }
  for(const String &name : gone)
    removeFields(name);

  PropertyMap rejected;
  for(const auto &entry : properties) {
    if(!checkKey(entry.first)) {
      rejected.insert(entry.first, entry.second);
      continue;
    }
    const String name = entry.first.upper();
    const FieldListMap &fields = d->fieldListMap;
    const auto it = fields.find(name);
    // An unchanged field is left alone, which saves rebuilding its list.
    if(it != fields.end() && it->second == entry.second)
      continue;
    if(entry.second.isEmpty()) {
      removeFields(name);
      continue;
    }
    // The first value replaces the old ones and the rest are appended: "A", "B" becomes
    // addField(name, "A", true), then addField(name, "B", false). Replacing each time would leave
    // just "B".
    bool first = true;
    for(const String &value : entry.second) {
      addField(name, value, first);
      first = false;
    }
  }
  return rejected;
}

bool XiphComment::checkKey(const String &key)
{
  if(key.isEmpty())
    return false;
  for(wchar_t c : key) {
    if(c < 0x20 || c > 0x7D || c == L'=')
      return false;
  }
  return true;
}

FLAC::PictureList XiphComment::pictureList() const
{
  d->decodePictures();
  FLAC::PictureList list;
  for(FLAC::Picture *p : d->pictures)
    list.append(p);
  return list;
}

void XiphComment::addPicture(FLAC::Picture *picture)
{
  // Pictures from the parsed data must enter the list first, or a later decode would put them
  // behind the new one.
  d->decodePictures();
  if(picture)
    d->pictures.push_back(picture);
}

void XiphComment::removePicture(FLAC::Picture *picture, bool del)
{
  d->decodePictures();
  for(auto it = d->pictures.begin(); it != d->pictures.end(); ++it) {
    if(*it == picture) {
      d->pictures.erase(it);
      // The erase invalidated the iterator, so the loop must not go on.
      break;
    }
  }
  if(del)
    delete picture;
}

void XiphComment::removeAllPictures()
{
  // Fields still waiting are dropped undecoded; if they stayed, the next decodePictures() would
  // bring the removed pictures back.
  d->encodedPictures.clear();
  for(FLAC::Picture *p : d->pictures)
    delete p;
  d->pictures.clear();
}

int XiphComment::pictureFields() { return Picture::AllFields; }

PictureList XiphComment::pictures() const
{
  d->decodePictures();
  PictureList list;
  for(const FLAC::Picture *p : d->pictures) {
    // The picture type is carried over by its number, as in setPictures() the other way round.
    Picture picture(p->data(), p->mimeType(), static_cast<Picture::Type>(p->type()),
                    p->description());
    picture.setWidth(p->width());
    picture.setHeight(p->height());
    picture.setColorDepth(p->colorDepth());
    picture.setNumColors(p->numColors());
    list.append(picture);
  }
  return list;
}

PictureList XiphComment::setPictures(const PictureList &pictures)
{
  // The old pictures go before the new ones are looked at, so they are gone even when the whole
  // new list turns out to be empty pictures.
  removeAllPictures();
  PictureList unstored;
  for(const Picture &picture : pictures) {
    if(picture.isEmpty()) {
      unstored.append(picture);
      continue;
    }
    auto *p = new FLAC::Picture;
    p->setType(static_cast<FLAC::Picture::Type>(static_cast<int>(picture.type())));
    p->setMimeType(picture.mimeType());
    p->setDescription(picture.description());
    p->setWidth(picture.width());
    p->setHeight(picture.height());
    p->setColorDepth(picture.colorDepth());
    p->setNumColors(picture.numColors());
    p->setData(picture.data());
    d->pictures.push_back(p);
  }
  return unstored;
}

ByteVector XiphComment::render() const { return render(true); }

ByteVector XiphComment::render(bool addFramingBit) const
{
  ByteVector data = lengthPrefixed(d->vendorID.data(String::UTF8));
  // fieldCount() also decodes the waiting pictures, so it must run before the picture loop below.
  // The count then matches the fields written: one per value and one per picture.
  data.append(ByteVector::fromUInt(fieldCount(), false));

  for(const auto &field : std::as_const(d->fieldListMap)) {
    const ByteVector name = field.first.data(String::UTF8);
    // Each value becomes a field of its own, so a key with an empty list writes nothing, in line
    // with the count.
    for(const String &value : field.second) {
      ByteVector text = name;
      text.append('=');
      text.append(value.data(String::UTF8));
      data.append(lengthPrefixed(text));
    }
  }
  for(const FLAC::Picture *p : d->pictures) {
    ByteVector text(pictureField);
    text.append('=');
    text.append(p->render().toBase64());
    data.append(lengthPrefixed(text));
  }

  if(addFramingBit)
    data.append(static_cast<char>(1));
  return data;
}

void XiphComment::parse(const ByteVector &data)
{
  ByteReader r(data);
  const unsigned int vendorLength = r.u32le();
  if(!r.ok())
    return;
  // A vendor length beyond the data takes all that remains. Nothing is then left for the count,
  // and the parse ends with the vendor string alone.
  d->vendorID = String(r.bytes(r.has(vendorLength) ? vendorLength : r.remaining()), String::UTF8);

  // Every field takes at least its 4-byte length, which bounds the count.
  const unsigned int count = r.u32le();
  // With 10 bytes left at most 2 fields fit, so a count of 3 is refused before the loop starts.
  if(!r.ok() || count == 0 || count > r.remaining() / 4)
    return;

  for(unsigned int i = 0; i < count; ++i) {
    const unsigned int length = r.u32le();
    // The next field's start is unknown after a bad length, so the loop stops here and keeps the
    // fields already read.
    if(!r.ok() || !r.has(length))
      break;
    const ByteVector field = r.bytes(length);

    const int sep = field.find('=');
    // -1 means no '=' and 0 an empty name. The length was valid, so the reader already stands at
    // the next field and can go on.
    if(sep <= 0)
      continue;
    const String name = fieldName(field, static_cast<unsigned int>(sep));
    if(name.isEmpty())
      continue;
    // The split is at the first '=', so "A=b=c" gives the value "b=c".
    const ByteVector value = field.mid(static_cast<unsigned int>(sep) + 1);

    if(name == pictureField || name == legacyCoverField) {
      // Kept as raw base64 in field order; decodeInto() later uses the flag to choose between a
      // picture block and a bare image.
      d->encodedPictures.push_back({ value, name == legacyCoverField });
      continue;
    }
    // The name is checked and upper case already.
    const String text(value, String::UTF8);
    // Empty values are skipped before operator[] is used, so parsing never creates a key without
    // values.
    if(!text.isEmpty())
      d->fieldListMap[name].append(text);
  }
}
