/*
 * Holds one typed ASF attribute value and converts it to and from the bytes of an attribute
 * record. Copies share one reference-counted private record, and the setters call detach() first
 * so that a change does not reach other copies. AttributeReader::read() decodes a record into a
 * name and an attribute, and render() writes the same layouts back. In both, the record kind
 * decides the order of the fields and the width of a bool.
 */
#include "orvalo/asf/asfattribute.h"

#include "orvalo/asf/asfattribute_p.h"
#include "orvalo/core/bytereader_p.h"

#include <atomic>

namespace Orvalo {
namespace ASF {

namespace {

// Most attributes hold no picture: they share one invalid picture, which is
// never released, so no attribute outlives it.
const Picture &noPicture()
{
  static const Picture *const none = new Picture(Picture::fromInvalid());
  return *none;
}

} // namespace

class Attribute::AttributePrivate
{
public:
  std::atomic<int> count{ 1 };
  // Tells which value field below counts. The numeric types and bool share numericValue; a picture
  // has BytesType and is told apart by a valid pictureValue.
  AttributeTypes type = UnicodeType;
  String stringValue;
  ByteVector byteVectorValue;
  Picture pictureValue = noPicture();
  unsigned long long numericValue = 0;
  int stream = 0;
  int language = 0;
};

Attribute::Attribute() : d(new AttributePrivate()) {}

Attribute::Attribute(const String &value) : Attribute() { d->stringValue = value; }

Attribute::Attribute(const ByteVector &value) : Attribute()
{
  d->type = BytesType;
  d->byteVectorValue = value;
}

Attribute::Attribute(const Picture &value) : Attribute()
{
  d->type = BytesType;
  d->pictureValue = value;
}

Attribute::Attribute(unsigned int value) : Attribute()
{
  d->type = DWordType;
  d->numericValue = value;
}

Attribute::Attribute(unsigned long long value) : Attribute()
{
  d->type = QWordType;
  d->numericValue = value;
}

Attribute::Attribute(unsigned short value) : Attribute()
{
  d->type = WordType;
  d->numericValue = value;
}

Attribute::Attribute(bool value) : Attribute()
{
  d->type = BoolType;
  d->numericValue = value ? 1 : 0;
}

// Shares the record and adds an owner; the last owner to go deletes it.
Attribute::Attribute(const Attribute &other) : d(other.d) { ++d->count; }

Attribute &Attribute::operator=(const Attribute &other)
{
  // The temporary takes a share of the new record and, after the swap, releases the old one.
  // Assigning an attribute to itself is harmless, as the temporary keeps the record alive.
  Attribute(other).swap(*this);
  return *this;
}

void Attribute::swap(Attribute &other) { std::swap(d, other.d); }

Attribute::~Attribute()
{
  if(--d->count == 0)
    delete d;
}

// Has to run before any change to a record that may be shared. A sole owner keeps its record.
void Attribute::detach()
{
  if(d->count > 1) {
    // Copied field by field, so that the new record's count starts at 1. A field added to the
    // class must be added here too, or it is lost on the first change to a shared attribute.
    AttributePrivate *copy = new AttributePrivate();
    copy->type = d->type;
    copy->stringValue = d->stringValue;
    copy->byteVectorValue = d->byteVectorValue;
    copy->pictureValue = d->pictureValue;
    copy->numericValue = d->numericValue;
    copy->stream = d->stream;
    copy->language = d->language;
    // Another owner may have let go since the test above: the count has then dropped from 2 to 1,
    // this decrement reaches 0, and the old record must be deleted here.
    if(--d->count == 0)
      delete d;
    d = copy;
  }
}

Attribute Attribute::fromGuid(const ByteVector &bytes)
{
  Attribute a(bytes);
  // Written without detach(), since the new attribute is the only owner of its record.
  a.d->type = GuidType;
  return a;
}

Attribute::AttributeTypes Attribute::type() const { return d->type; }

// Gives only stored text; a number is not converted and yields an empty string.
String Attribute::toString() const { return d->stringValue; }

ByteVector Attribute::toByteVector() const
{
  if(d->pictureValue.isValid())
    return d->pictureValue.render();
  return d->byteVectorValue;
}

bool Attribute::toBool() const { return d->numericValue != 0; }

// Keeps the low 16 bits, so 65537 gives 1.
unsigned short Attribute::toUShort() const { return static_cast<unsigned short>(d->numericValue); }

unsigned int Attribute::toUInt() const { return static_cast<unsigned int>(d->numericValue); }

unsigned long long Attribute::toULongLong() const { return d->numericValue; }

Picture Attribute::toPicture() const { return d->pictureValue; }

int Attribute::stream() const { return d->stream; }

void Attribute::setStream(int value)
{
  detach();
  d->stream = value;
}

int Attribute::language() const { return d->language; }

void Attribute::setLanguage(int value)
{
  detach();
  d->language = value;
}

unsigned long long Attribute::dataSize() const
{
  switch(d->type) {
  case UnicodeType:
    // Two bytes for each unit and two for the terminator: "Rock" takes 2 * 4 + 2 = 10.
    return 2ULL * d->stringValue.size() + 2;
  case BytesType:
    if(d->pictureValue.isValid())
      return d->pictureValue.dataSize();
    return d->byteVectorValue.size();
  case GuidType:
    return d->byteVectorValue.size();
  case BoolType:
  case DWordType:
    // For a bool this is the width in a content descriptor; render() writes it in 2 bytes for the
    // other kinds.
    return 4;
  case QWordType:
    return 8;
  case WordType:
    return 2;
  }
  return 0;
}

// Encodes the value, then the name, then puts both into the layout for the kind. An empty result
// means that a length did not fit its field, so callers have to check for it.
ByteVector Attribute::render(const String &name, int kind) const
{
  ByteVector value;
  switch(d->type) {
  case UnicodeType:
    value = d->stringValue.data(String::UTF16LE);
    // The explicit length is needed: as a plain C string this literal would be empty.
    value.append(ByteVector("\0\0", 2));
    break;
  case BytesType:
    value = toByteVector();
    break;
  case GuidType:
    value = d->byteVectorValue;
    break;
  case BoolType:
    value = kind == ContentDescriptor ? ByteVector::fromUInt(d->numericValue ? 1 : 0, false)
                                      : ByteVector::fromShort(d->numericValue ? 1 : 0, false);
    break;
  case DWordType:
    value = ByteVector::fromUInt(static_cast<unsigned int>(d->numericValue), false);
    break;
  case QWordType:
    value = ByteVector::fromLongLong(static_cast<long long>(d->numericValue), false);
    break;
  case WordType:
    value = ByteVector::fromShort(static_cast<short>(d->numericValue), false);
    break;
  }

  ByteVector nameBytes = name.data(String::UTF16LE);
  nameBytes.append(ByteVector("\0\0", 2));
  // Lengths that do not fit their fields would be written wrapped.
  if(nameBytes.size() > maxShortLength)
    return ByteVector();
  // Only a content descriptor has a 16-bit value length; the other kinds write it in 32 bits.
  if(kind == ContentDescriptor && value.size() > maxShortLength)
    return ByteVector();

  const short nameLength = static_cast<short>(nameBytes.size());
  const short type = static_cast<short>(d->type);
  ByteVector record;
  // The name comes ahead of type and value length here, but behind all fixed fields in the other
  // layout. A DWORD named "A" takes 2 + 4 + 2 + 2 + 4 = 14 bytes here and 12 + 4 + 4 = 20 there.
  if(kind == ContentDescriptor) {
    record.append(ByteVector::fromShort(nameLength, false));
    record.append(nameBytes);
    record.append(ByteVector::fromShort(type, false));
    record.append(ByteVector::fromShort(static_cast<short>(value.size()), false));
    record.append(value);
  }
  else {
    // Other kinds get 0 in this slot, and read() ignores it for them.
    const int language = kind == MetadataLibraryRecord ? d->language : 0;
    record.append(ByteVector::fromShort(static_cast<short>(language), false));
    record.append(ByteVector::fromShort(static_cast<short>(d->stream), false));
    record.append(ByteVector::fromShort(nameLength, false));
    record.append(ByteVector::fromShort(type, false));
    record.append(ByteVector::fromUInt(value.size(), false));
    record.append(nameBytes);
    record.append(value);
  }
  return record;
}

namespace {

// UTF-16LE text with its trailing terminators dropped.
String readText(const ByteVector &bytes)
{
  // Drops an odd last byte, then whole zero pairs from the end: 7 bytes become 6, and "A" with two
  // terminators shrinks from 6 to 2. A zero that is half of a character stays.
  unsigned int size = bytes.size() & ~1U;
  while(size >= 2 && bytes[size - 1] == 0 && bytes[size - 2] == 0)
    size -= 2;
  return String(bytes.mid(0, size), String::UTF16LE);
}

} // namespace

String AttributeReader::text(const ByteVector &bytes) { return readText(bytes); }

// Stop means the records cannot be followed any further; Skipped means this one was passed over
// and the next can be read. In both cases attribute is left as it was, though name may have
// changed.
AttributeReader::Result AttributeReader::read(ByteReader &r, int kind, String &name,
                                              Attribute &attribute)
{
  unsigned int nameLength = 0;
  unsigned int type = 0;
  unsigned long long valueLength = 0;
  int language = 0;
  int stream = 0;
  if(kind == Attribute::ContentDescriptor) {
    nameLength = r.u16le();
    name = readText(r.bytes(nameLength));
    type = r.u16le();
    valueLength = r.u16le();
  }
  else {
    const unsigned int first = r.u16le();
    if(kind == Attribute::MetadataLibraryRecord)
      language = static_cast<int>(first);
    stream = r.u16le();
    nameLength = r.u16le();
    type = r.u16le();
    valueLength = r.u32le();
    name = readText(r.bytes(nameLength));
  }
  // A value that does not fit in what remains ends the records.
  if(!r.ok() || !r.has(valueLength))
    return Stop;

  // Taken before the type is looked at, so the reader stands at the next record even when the type
  // is unknown.
  const ByteVector value = r.bytes(valueLength);
  // A reader over the value alone keeps a number in a too short value from taking bytes of the
  // next record.
  ByteReader v(value);
  switch(type) {
  case Attribute::UnicodeType:
    attribute = Attribute(readText(value));
    break;
  case Attribute::BytesType: {
    if(name == "WM/Picture") {
      Picture picture;
      picture.parse(value);
      // A value that does not parse as a picture falls through and is kept as plain bytes.
      if(picture.isValid()) {
        attribute = Attribute(picture);
        break;
      }
    }
    attribute = Attribute(value);
    break;
  }
  case Attribute::GuidType:
    attribute = Attribute::fromGuid(value);
    break;
  case Attribute::BoolType:
    attribute = Attribute(kind == Attribute::ContentDescriptor ? v.u32le() != 0 : v.u16le() != 0);
    break;
  case Attribute::DWordType:
    attribute = Attribute(static_cast<unsigned int>(v.u32le()));
    break;
  case Attribute::QWordType:
    attribute = Attribute(static_cast<unsigned long long>(v.u64le()));
    break;
  case Attribute::WordType:
    attribute = Attribute(static_cast<unsigned short>(v.u16le()));
    break;
  default:
    // A type this library does not know is stepped over.
    return Skipped;
  }
  // Set without detach(): each case that gets here has just given attribute a record of its own.
  attribute.d->stream = stream;
  attribute.d->language = language;
  return Read;
}

} // namespace ASF
} // namespace Orvalo
