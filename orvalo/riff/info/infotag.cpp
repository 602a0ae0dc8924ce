/*
 * Keeps the texts of an INFO list in a map from four-byte identifier to string, which parse()
 * fills and render() turns back into chunk data. The named getters and setters all go through
 * fieldText() and setFieldText() with a fixed identifier. Bytes become text, and text bytes,
 * through one string handler shared by all tags, so replacing it also changes how tags already in
 * memory are rendered.
 */
#include "orvalo/riff/info/infotag.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/riff/riffutils_p.h"

#include <string>

using namespace Orvalo;
using namespace RIFF::Info;

namespace {

const StringHandler defaultHandler;
const StringHandler *stringHandler = &defaultHandler;

const unsigned int subChunkHeaderSize = 8;

// Takes at most length characters, so "2021-05-03" with 4 gives 2021. Text that is no number, zero
// or negative gives 0, the same as a missing field.
unsigned int fieldNumber(const String &text, unsigned int length)
{
  bool ok = false;
  const int n = text.substr(0, length).toInt(&ok);
  return ok && n > 0 ? static_cast<unsigned int>(n) : 0;
}

} // namespace

StringHandler::StringHandler() = default;

StringHandler::~StringHandler() = default;

String StringHandler::parse(const ByteVector &data) const
{
  // Without a zero byte the whole data is the text; a leading zero byte gives an empty one.
  const int end = data.find('\0');
  return String(end < 0 ? data : data.mid(0, static_cast<unsigned int>(end)), String::UTF8);
}

ByteVector StringHandler::render(const String &s) const { return s.data(String::UTF8); }

class RIFF::Info::Tag::TagPrivate
{
public:
  FieldListMap fields;
};

RIFF::Info::Tag::Tag() : d(new TagPrivate) {}

RIFF::Info::Tag::Tag(const ByteVector &data) : d(new TagPrivate) { parse(data); }

RIFF::Info::Tag::~Tag() { delete d; }

String RIFF::Info::Tag::title() const { return fieldText("INAM"); }

String RIFF::Info::Tag::artist() const { return fieldText("IART"); }

String RIFF::Info::Tag::album() const { return fieldText("IPRD"); }

String RIFF::Info::Tag::comment() const { return fieldText("ICMT"); }

String RIFF::Info::Tag::genre() const { return fieldText("IGNR"); }

unsigned int RIFF::Info::Tag::year() const { return fieldNumber(fieldText("ICRD"), 4); }

unsigned int RIFF::Info::Tag::track() const { return fieldNumber(fieldText("IPRT"), 0xffffffff); }

void RIFF::Info::Tag::setTitle(const String &s) { setFieldText("INAM", s); }

void RIFF::Info::Tag::setArtist(const String &s) { setFieldText("IART", s); }

void RIFF::Info::Tag::setAlbum(const String &s) { setFieldText("IPRD", s); }

void RIFF::Info::Tag::setComment(const String &s) { setFieldText("ICMT", s); }

void RIFF::Info::Tag::setGenre(const String &s) { setFieldText("IGNR", s); }

// Replaces the whole date text, so a month and day stored there are lost. year() reads back four
// characters only: 12345 returns as 1234.
void RIFF::Info::Tag::setYear(unsigned int i)
{
  if(i == 0)
    removeField("ICRD");
  else
    setFieldText("ICRD", String(std::to_string(i)));
}

void RIFF::Info::Tag::setTrack(unsigned int i)
{
  if(i == 0)
    removeField("IPRT");
  else
    setFieldText("IPRT", String(std::to_string(i)));
}

bool RIFF::Info::Tag::isEmpty() const { return d->fields.isEmpty(); }

FieldListMap RIFF::Info::Tag::fieldListMap() const { return d->fields; }

String RIFF::Info::Tag::fieldText(const ByteVector &id) const { return d->fields.value(id); }

void RIFF::Info::Tag::setFieldText(const ByteVector &id, const String &s)
{
  // render() writes the identifier as it stands in front of the size, so one of another length
  // would shift everything behind it.
  if(!RIFF::isValidChunkName(id))
    return;
  if(s.isEmpty())
    d->fields.erase(id);
  else
    d->fields.insert(id, s);
}

void RIFF::Info::Tag::removeField(const ByteVector &id) { d->fields.erase(id); }

ByteVector RIFF::Info::Tag::render() const
{
  ByteVector data("INFO");
  for(const auto &field : d->fields) {
    const ByteVector text = stringHandler->render(field.second);
    // A handler may render a non-empty text to nothing; the field then stays in the map but is not
    // written, so render() can be empty while isEmpty() is false.
    if(text.isEmpty())
      continue;
    // The text, its terminator, and a pad byte when those two are odd.
    const unsigned int size = text.size() + 1;
    data.append(field.first);
    data.append(ByteVector::fromUInt(size, false));
    data.append(text);
    // The pad byte is not counted in the size: "abcd" has size 5 and gets two zeros, "abc" has
    // size 4 and gets one. Each sub-chunk thus takes an even number of bytes.
    data.append(ByteVector((size & 1) ? 2 : 1, '\0'));
  }
  // Four bytes are the "INFO" identifier alone, with no field behind it.
  return data.size() > 4 ? data : ByteVector();
}

void RIFF::Info::Tag::setStringHandler(const StringHandler *handler)
{
  stringHandler = handler ? handler : &defaultHandler;
}

void RIFF::Info::Tag::parse(const ByteVector &data)
{
  ByteReader r(data);
  if(!r.expect("INFO"))
    return;
  while(r.has(subChunkHeaderSize)) {
    const ByteVector id = r.bytes(4);
    const unsigned int size = r.u32le();
    // Checked before the text is taken: a size of 1000 with 20 bytes left ends the loop.
    if(!r.has(size))
      break;
    const ByteVector text = r.bytes(size);
    // The text of a rejected identifier has already been consumed, so the next sub-chunk is still
    // found.
    if(RIFF::isValidChunkName(id)) {
      // An empty text means no field, as it does for setFieldText().
      const String s = stringHandler->parse(text);
      // An empty repeat of an identifier also removes the text read for it earlier.
      if(s.isEmpty())
        d->fields.erase(id);
      else
        d->fields.insert(id, s);
    }
    // The pad byte may be missing behind the last field.
    if((size & 1) && !r.atEnd())
      r.skip(1);
  }
}
