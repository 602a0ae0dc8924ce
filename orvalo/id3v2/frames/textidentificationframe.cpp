/*
 * Turns the bodies of text frames into lists of strings and back, and maps those lists to and from
 * property maps. Parsing splits the bytes behind the encoding byte at zero delimiters into one
 * field list, and rendering joins that list again with a delimiter between fields. What a field
 * means depends on its place: TIPL and TMCL read the list as pairs, while the user text class
 * takes the first field as its description and the rest as values. That class stores nothing
 * itself and edits the base class's list through the qualified TextIdentificationFrame::setText().
 */
#include "orvalo/id3v2/frames/textidentificationframe.h"

#include "orvalo/core/recordpool_p.h"
#include "orvalo/id3v1/id3v1genres.h"
#include "orvalo/id3v2/id3v2frame_p.h"
#include "orvalo/id3v2/id3v2tag.h"

#include <algorithm>
#include <cstring>

namespace Orvalo {
namespace ID3v2 {

namespace {

// TIPL role text <-> property key, in this order.
const char *const involvedPeople[][2] = {
  { "ARRANGER", "ARRANGER" }, { "ENGINEER", "ENGINEER" }, { "PRODUCER", "PRODUCER" },
  { "DJ-MIX", "DJMIXER" },    { "MIX", "MIXER" },
};

// The first delimiter of \a width zero bytes at or behind \a start, tried
// every \a step bytes, or -1: what ByteVector::find() gives for the
// delimiter, read straight from the bytes.
int findDelimiter(const ByteVector &data, unsigned int start, unsigned int width, unsigned int step)
{
  const unsigned int size = data.size();
  if(start >= size)
    return -1;
  const char *bytes = data.data();
  if(width == 1 && step == 1) {
    const void *zero = std::memchr(bytes + start, 0, size - start);
    return zero ? static_cast<int>(static_cast<const char *>(zero) - bytes) : -1;
  }
  // Stepping by whole code units keeps the zeros of two neighbours from passing for a delimiter:
  // in the UTF-16 bytes 41 00 00 01 the middle two are zero, but they start at an odd distance
  // from start. The 64-bit counter keeps i + width from wrapping at the top of the 32-bit range.
  for(unsigned long long i = start; i + width <= size; i += step) {
    if(bytes[i] == 0 && (width == 1 || bytes[i + 1] == 0))
      return static_cast<int>(i);
  }
  return -1;
}

PropertyMap unsupportedFrame(const ByteVector &id)
{
  PropertyMap m;
  m.unsupportedData().append(String(id, String::Latin1));
  return m;
}

} // namespace

////////////////////////////////////////////////////////////////////////////////
// TextIdentificationFrame
////////////////////////////////////////////////////////////////////////////////

class TextIdentificationFrame::TextIdentificationFramePrivate : public PooledRecord
{
public:
  String::Type textEncoding = String::Latin1;
  StringList fieldList;
};

TextIdentificationFrame::TextIdentificationFrame(const ByteVector &type, String::Type encoding) :
  Frame(type), d(new TextIdentificationFramePrivate())
{
  d->textEncoding = encoding;
}

TextIdentificationFrame::TextIdentificationFrame(const ByteVector &data) :
  Frame(data), d(new TextIdentificationFramePrivate())
{
  setData(data);
}

TextIdentificationFrame::TextIdentificationFrame(const ByteVector &data, Header *h) :
  Frame(h), d(new TextIdentificationFramePrivate())
{
  parseFields(fieldData(data));
}

TextIdentificationFrame::~TextIdentificationFrame() { delete d; }

void TextIdentificationFrame::setText(const StringList &l) { d->fieldList = l; }

void TextIdentificationFrame::setText(const String &s) { d->fieldList = StringList(s); }

String TextIdentificationFrame::toString() const
{
  // Most frames hold one field, which needs no separator.
  return d->fieldList.size() == 1 ? d->fieldList.front() : d->fieldList.toString(" ");
}

String::Type TextIdentificationFrame::textEncoding() const { return d->textEncoding; }

void TextIdentificationFrame::setTextEncoding(String::Type encoding) { d->textEncoding = encoding; }

StringList TextIdentificationFrame::fieldList() const { return d->fieldList; }

PropertyMap TextIdentificationFrame::asProperties() const
{
  // TIPL and TMCL are handled here and not passed to addProperties(), which calls asProperties()
  // for them; otherwise the two would call each other without end.
  const ByteVector &id = frameIDOf(this);
  if(isFrameID(id, "TIPL"))
    return makeTIPLProperties();
  if(isFrameID(id, "TMCL"))
    return makeTMCLProperties();

  PropertyMap m;
  TextIdentificationFrame::addProperties(m);
  return m;
}

void TextIdentificationFrame::addProperties(PropertyMap &properties) const
{
  const ByteVector &id = frameIDOf(this);
  // A role that maps to nothing turns the whole frame into unsupported
  // data, so the involved people are gathered before they are added.
  if(isFrameID(id, "TIPL") || isFrameID(id, "TMCL")) {
    properties.merge(asProperties());
    return;
  }

  const String &key = frameKeyOf(id);
  if(key.isEmpty()) {
    properties.unsupportedData().append(String(id, String::Latin1));
    return;
  }

  // The values share the frame's list unless one of them changes.  Only
  // TCON gives "GENRE", and only the date frames give "DATE".
  const StringList &fields = d->fieldList;
  if(isFrameID(id, "TCON")) {
    // A field counts as a number when toInt() reports success. The first pass only decides whether
    // a copy is needed; number is set afresh for each field in the second.
    const auto numeric = [](const String &value, int *number) {
      bool ok = false;
      *number = value.toInt(&ok);
      return ok;
    };
    int number = 0;
    if(std::any_of(fields.begin(), fields.end(),
                   [&](const String &value) { return numeric(value, &number); })) {
      StringList values = fields;
      // The fields "17" and "Live" become the name of genre 17 and "Live": text that is no number
      // passes through unchanged.
      for(auto &value : values) {
        if(numeric(value, &number))
          value = ID3v1::genre(number);
      }
      properties.insert(key, values);
      return;
    }
  }
  else if(isDateFrameID(id)) {
    // ID3v2.4 times are "yyyy-MM-ddTHH:mm"; property maps use a space.
    if(std::any_of(fields.begin(), fields.end(),
                   [](const String &value) { return value.find("T") >= 0; })) {
      StringList values = fields;
      for(auto &value : values) {
        // Only the first T is replaced, so "2010-04-01T12:30" becomes "2010-04-01 12:30"; a plain
        // year has no T and stays as it is.
        const int t = value.find("T");
        if(t >= 0)
          value[t] = L' ';
      }
      properties.insert(key, values);
      return;
    }
  }

  properties.insert(key, fields);
}

TextIdentificationFrame *TextIdentificationFrame::createTIPLFrame(const PropertyMap &properties)
{
  auto *frame = new TextIdentificationFrame(ByteVector("TIPL"), String::Latin1);
  StringList fields;
  const KeyConversionMap &roles = involvedPeopleMap();
  // Each matching key adds two fields, which keeps the list even as makeTIPLProperties() requires:
  // PRODUCER with the values Ann and Bo adds "PRODUCER" and "Ann,Bo".
  for(auto it = properties.begin(); it != properties.end(); ++it) {
    const auto role = roles.find(it->first);
    if(role == roles.end())
      continue;
    fields.append(role->second);
    fields.append(it->second.toString(","));
  }
  // When no key matches, the caller still gets a frame, one without fields, and not null.
  frame->setText(fields);
  return frame;
}

TextIdentificationFrame *TextIdentificationFrame::createTMCLFrame(const PropertyMap &properties)
{
  auto *frame = new TextIdentificationFrame(ByteVector("TMCL"), String::Latin1);
  StringList fields;
  for(auto it = properties.begin(); it != properties.end(); ++it) {
    if(!it->first.startsWith(instrumentPrefix))
      continue;
    // The prefix is cut off and the rest is the instrument: "PERFORMER:GUITAR" with the value Ann
    // adds "GUITAR" and "Ann". makeTMCLProperties() puts the prefix back.
    fields.append(it->first.substr(instrumentPrefix.size()));
    fields.append(it->second.toString(","));
  }
  frame->setText(fields);
  return frame;
}

const KeyConversionMap &TextIdentificationFrame::involvedPeopleMap()
{
  // Built once, on the first call, so the returned reference stays valid between calls. The table
  // is turned round here: the property key DJMIXER leads to the role text DJ-MIX.
  static const KeyConversionMap map = [] {
    KeyConversionMap m;
    for(const auto &entry : involvedPeople)
      m.insert(String(entry[1]), String(entry[0]));
    return m;
  }();
  return map;
}

void TextIdentificationFrame::parseFields(const ByteVector &data)
{
  // An encoding byte alone holds no text; the encoding and the fields then stay as they were.
  if(data.size() < 2)
    return;

  d->textEncoding = encodingFromByte(data[0]);
  const int alignment =
      (d->textEncoding == String::Latin1 || d->textEncoding == String::UTF8) ? 1 : 2;

  // Trailing zero bytes are terminators or padding, not an empty field; keep
  // whole code units of the last field.
  unsigned int last = data.size() - 1;
  // The bytes 00 41 42 00 00 leave last at 2, so the fields end behind the B. In UTF-16, 01 FF FE
  // 41 00 00 00 leaves last at 3, and rounding up to 4 keeps the zero that is the high byte of the
  // A. Index 0 is the encoding byte, so a body of zeros gives no fields at all.
  while(last > 0 && data[static_cast<int>(last)] == 0)
    --last;
  const unsigned int fieldsSize = (last + alignment - 1) / alignment * alignment;

  // The fields run from behind the encoding byte to fieldsEnd.
  const unsigned int fieldsEnd = fieldsSize < data.size() ? 1 + fieldsSize : data.size();
  const unsigned int delimiterSize = textDelimiterSize(d->textEncoding);

  d->fieldList.clear();

  // Empty fields are skipped where only their text counts.  Where their place
  // counts they stay: the description of a user text frame (its first field),
  // and every field of the role/name pairs of TIPL and TMCL, which would
  // otherwise pair each name with the wrong role.
  const uint32_t id = frameIDCode(frameIDOf(this));
  const bool keepsEmptyPairs = id == frameIDCode("TIPL") || id == frameIDCode("TMCL");
  const bool keepsEmptyFirst = keepsEmptyPairs || id == frameIDCode("TXXX");

  // Later UTF-16 fields without byte-order mark take the byte order of the first.
  String::Type firstOrder = String::UTF16;
  bool first = true;
  // Fields are separated by a delimiter; one at the very end adds no field.
  unsigned int start = 1;
  while(start < fieldsEnd) {
    const int found = findDelimiter(data, start, delimiterSize, alignment);
    // The search covers all of data, so it may hit a zero that was trimmed above. Such a hit lies
    // beyond fieldsEnd and does not count: the last field simply runs to fieldsEnd.
    const unsigned int end =
        found < 0 || static_cast<unsigned int>(found) + delimiterSize > fieldsEnd
            ? fieldsEnd
            : static_cast<unsigned int>(found);
    const ByteVector piece = data.mid(start, end - start);
    start = end + delimiterSize;

    const bool isFirst = first;
    first = false;
    if(piece.isEmpty()) {
      if(keepsEmptyPairs || (isFirst && keepsEmptyFirst))
        d->fieldList.append(String());
      continue;
    }

    if(d->textEncoding == String::Latin1) {
      // Latin-1 bytes go through the handler held by Tag, which decides how they become text; a
      // direct String(piece) would bypass it.
      d->fieldList.append(Tag::latin1StringHandler()->parse(piece));
    }
    else if(d->textEncoding == String::UTF16) {
      if(isFirst)
        firstOrder = byteOrderOf(piece);
      d->fieldList.append(decodeUTF16Field(piece, firstOrder));
    }
    else {
      d->fieldList.append(String(piece, d->textEncoding));
    }
  }

  // An empty last name goes with the trailing zeros trimmed above; without
  // it the last role would pair with nothing and be dropped on the next save.
  const bool zerosTrimmed = last + 1 < data.size();
  // The Latin-1 fields "PRODUCER", "Ann", "MIX" and an empty name end in two zeros, both trimmed,
  // which leaves three fields; the empty one is put back to make four. An odd list without
  // trailing zeros stays odd and is later reported as unsupported.
  if(keepsEmptyPairs && zerosTrimmed && d->fieldList.size() % 2 != 0)
    d->fieldList.append(String());
}

ByteVector TextIdentificationFrame::renderFields() const
{
  // The widened encoding is kept local and used for the encoding byte, the delimiter and the text
  // alike, as a reader takes all three from that first byte.
  const String::Type encoding = checkTextEncoding(d->fieldList, d->textEncoding);
  const ByteVector delimiter = textDelimiter(encoding);

  ByteVector v;
  v.append(static_cast<char>(encoding));
  for(auto it = d->fieldList.begin(); it != d->fieldList.end(); ++it) {
    // Delimiters stand between fields and none follows the last. An empty last field thus shows
    // only as a trailing delimiter, which parseFields() trims; checkFields() and the pair rule
    // there restore it.
    if(it != d->fieldList.begin())
      v.append(delimiter);
    v.append(it->data(encoding));
  }
  return v;
}

PropertyMap TextIdentificationFrame::makeTIPLProperties() const
{
  // The loop below takes two fields per pass, so an odd list would move the iterator onto end()
  // and read from it.
  if(d->fieldList.size() % 2 != 0)
    return unsupportedFrame(frameID());

  PropertyMap m;
  for(auto it = d->fieldList.begin(); it != d->fieldList.end(); ++it) {
    const String &role = *it;
    const String &people = *++it;

    const char *key = nullptr;
    for(const auto &entry : involvedPeople) {
      // The role must match the table's spelling exactly; there is no upper-casing here, unlike
      // for the instruments of TMCL.
      if(role == entry[0]) {
        key = entry[1];
        break;
      }
    }
    // One unknown role discards the pairs gathered so far, so the result is either every pair or
    // just the identifier as unsupported data.
    if(!key)
      return unsupportedFrame(frameID());
    m.insert(String(key), people.split(","));
  }
  return m;
}

PropertyMap TextIdentificationFrame::makeTMCLProperties() const
{
  if(d->fieldList.size() % 2 != 0)
    return unsupportedFrame(frameID());

  PropertyMap m;
  for(auto it = d->fieldList.begin(); it != d->fieldList.end(); ++it) {
    // Upper-cased because it becomes part of a property key: "guitar" played by Ann gives the
    // instrument key ending in GUITAR.
    const String instrument = it->upper();
    const String &people = *++it;
    // An empty instrument would leave a key made of the bare prefix, so the whole frame counts as
    // unsupported.
    if(instrument.isEmpty())
      return unsupportedFrame(frameID());
    m.insert(instrumentPrefix + instrument, people.split(","));
  }
  return m;
}

////////////////////////////////////////////////////////////////////////////////
// UserTextIdentificationFrame
////////////////////////////////////////////////////////////////////////////////

class UserTextIdentificationFrame::UserTextIdentificationFramePrivate
{};

UserTextIdentificationFrame::UserTextIdentificationFrame(String::Type encoding) :
  TextIdentificationFrame(ByteVector("TXXX"), encoding), d(nullptr)
{
  StringList fields;
  fields.append(String());
  fields.append(String());
  // Qualified, because this class's own setText() puts the description in front and would turn the
  // two empty fields into three.
  TextIdentificationFrame::setText(fields);
}

UserTextIdentificationFrame::UserTextIdentificationFrame(const String &description,
                                                         const StringList &values,
                                                         String::Type encoding) :
  TextIdentificationFrame(ByteVector("TXXX"), encoding), d(nullptr)
{
  // On the empty list this creates field 0, which setText() then keeps: "D" alone becomes "D"
  // followed by the values.
  setDescription(description);
  setText(values);
}

UserTextIdentificationFrame::UserTextIdentificationFrame(const ByteVector &data) :
  TextIdentificationFrame(data), d(nullptr)
{
  // Runs here because the base constructor has filled the list by now and knows nothing of the
  // rule that a value must follow the description.
  checkFields();
}

UserTextIdentificationFrame::UserTextIdentificationFrame(const ByteVector &data, Header *h) :
  TextIdentificationFrame(data, h), d(nullptr)
{
  checkFields();
}

UserTextIdentificationFrame::~UserTextIdentificationFrame() { delete d; }

String UserTextIdentificationFrame::toString() const
{
  // fieldList() returns a copy, so erasing the description from it leaves the frame unchanged.
  StringList values = fieldList();
  if(!values.isEmpty())
    values.erase(values.begin());
  return "[" + description() + "] " + values.toString(" ");
}

String UserTextIdentificationFrame::description() const
{
  const StringList fields = fieldList();
  return fields.isEmpty() ? String() : fields.front();
}

void UserTextIdentificationFrame::setDescription(const String &s)
{
  StringList fields = fieldList();
  if(fields.isEmpty())
    fields.append(s);
  else
    fields.front() = s;
  // The unqualified setText() would put the old description back in front: changing "old" to "new"
  // with the value "v" would give "old", "new", "v".
  TextIdentificationFrame::setText(fields);
}

void UserTextIdentificationFrame::setText(const String &text) { setText(StringList(text)); }

void UserTextIdentificationFrame::setText(const StringList &fields)
{
  // The list starts with one field even when the description is empty, so the values never slide
  // into its place. An empty fields argument leaves the description alone.
  StringList l(description());
  l.append(fields);
  TextIdentificationFrame::setText(l);
}

PropertyMap UserTextIdentificationFrame::asProperties() const
{
  PropertyMap m;
  UserTextIdentificationFrame::addProperties(m);
  return m;
}

void UserTextIdentificationFrame::addProperties(PropertyMap &properties) const
{
  const StringList fields = fieldList();
  const String key = txxxToKey(description());

  StringList values;
  // The first field is left out because it has already gone into the key; a frame with only a
  // description adds an empty list of values.
  for(auto it = fields.begin(); it != fields.end(); ++it) {
    if(it != fields.begin())
      values.append(*it);
  }

  properties.insert(key, values);
}

UserTextIdentificationFrame *UserTextIdentificationFrame::find(const Tag *tag,
                                                               const String &description)
{
  if(!tag)
    return nullptr;
  const FrameList &frames = tag->frameList("TXXX");
  for(Frame *frame : frames) {
    auto *f = dynamic_cast<UserTextIdentificationFrame *>(frame);
    // The description is compared as stored, not as the property key that txxxToKey() makes of it.
    if(f && f->description() == description)
      return f;
  }
  return nullptr;
}

void UserTextIdentificationFrame::checkFields()
{
  StringList fields = fieldList();
  if(fields.size() >= 2)
    return;
  // Without any field, both the description and a value are added; with one, that field stays the
  // description and only the value is. A Latin-1 frame saved as "D" with an empty value comes back
  // as "D" alone and is completed here.
  if(fields.isEmpty())
    fields.append(String());
  fields.append(String());
  TextIdentificationFrame::setText(fields);
}

} // namespace ID3v2
} // namespace Orvalo
