/*
 * Holds one APE item and converts it to and from its bytes. Text lives in a list of strings and
 * other types in value, and the type decides which of the two is used. The exception is text that
 * did not decode: keepsRawText then makes isEmpty(), size() and render() use the bytes in value
 * instead of the list. The setters for text and binary data clear that mark and the side they do
 * not fill, so the two do not drift apart.
 */
#include "orvalo/ape/apeitem.h"

#include <algorithm>

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/recordpool_p.h"

using namespace Orvalo;
using namespace APE;

namespace {
// value length, flags, and the zero byte after the key
const unsigned int itemHeaderSize = 9;
// Two more than the fixed nine bytes, so data holding just a one-byte key and no value, 10 bytes,
// is refused.
const unsigned int minimumItemSize = 11;
} // namespace

class APE::Item::ItemPrivate : public PooledRecord
{
public:
  Item::ItemTypes type = Item::Text;
  String key;
  ByteVector value;
  StringList text;
  bool readOnly = false;
  // A text item read with bytes that are not UTF-8 keeps them in value and
  // writes them back as read until its text or type is changed; otherwise a
  // save would drop the item.
  bool keepsRawText = false;
};

Item::Item() : d(new ItemPrivate) {}

Item::Item(const String &key, const String &value) : d(new ItemPrivate)
{
  d->key = key;
  d->text.append(value);
}

Item::Item(const String &key, const StringList &values) : d(new ItemPrivate)
{
  d->key = key;
  d->text = values;
}

Item::Item(const String &key, const ByteVector &value, bool binary) : d(new ItemPrivate)
{
  d->key = key;
  if(binary) {
    d->type = Binary;
    d->value = value;
  }
  else {
    d->text.append(String(value, String::Latin1));
  }
}

Item::Item(const Item &item) : d(new ItemPrivate(*item.d)) {}

Item &Item::operator=(const Item &item)
{
  // The copy is made before anything is exchanged, so a copy that throws leaves this item
  // unchanged, and assigning an item to itself works. The temporary then frees the old record.
  Item(item).swap(*this);
  return *this;
}

void Item::swap(Item &item)
{
  ItemPrivate *tmp = d;
  d = item.d;
  item.d = tmp;
}

Item::~Item() { delete d; }

String Item::key() const { return d->key; }
void Item::setKey(const String &key) { d->key = key; }
Item::ItemTypes Item::type() const { return d->type; }
void Item::setType(ItemTypes type)
{
  // Setting the type the item already has keeps the raw bytes. A real change drops only the mark;
  // the value and the strings stay as they are.
  if(type != d->type)
    d->keepsRawText = false;
  d->type = type;
}
bool Item::isReadOnly() const { return d->readOnly; }
void Item::setReadOnly(bool readOnly) { d->readOnly = readOnly; }

ByteVector Item::binaryData() const { return d->value; }
ByteVector Item::value() const { return d->value; }

void Item::setBinaryData(const ByteVector &value)
{
  d->type = Binary;
  d->keepsRawText = false;
  d->value = value;
  d->text.clear();
}

StringList Item::values() const { return d->text; }
StringList Item::toStringList() const { return d->text; }

String Item::toString() const
{
  if(d->type == Text && !d->text.isEmpty())
    return d->text.front();
  return String();
}

void Item::setValue(const String &value)
{
  d->type = Text;
  d->keepsRawText = false;
  d->text = StringList(value);
  d->value.clear();
}

void Item::setValues(const StringList &values)
{
  d->type = Text;
  d->keepsRawText = false;
  d->text = values;
  d->value.clear();
}

void Item::appendValue(const String &value)
{
  d->type = Text;
  // Strings that did not decode are already empty in the list, so appending to such an item gives
  // up their original bytes.
  d->keepsRawText = false;
  d->text.append(value);
  d->value.clear();
}

void Item::appendValues(const StringList &values)
{
  d->type = Text;
  d->keepsRawText = false;
  d->text.append(values);
  d->value.clear();
}

bool Item::isEmpty() const
{
  switch(d->type) {
  case Text:
    // The list may hold nothing but one empty string here, which would otherwise count as empty
    // and lose the bytes on rendering.
    if(d->keepsRawText)
      return false;
    if(d->text.isEmpty())
      return true;
    // Two empty values are not an empty item: they render as one zero byte and read back as a
    // value.
    return d->text.size() == 1 && d->text.front().isEmpty();
  case Binary:
  case Locator:
    return d->value.isEmpty();
  default:
    // Both type bits set give 3, which has no enumerator; parse() can store it, and such an item
    // is not treated as empty.
    return false;
  }
}

int Item::size() const
{
  // This has to add up the same parts as render(): the key "Artist" with the values "A" and "Bc"
  // takes 9 + 6 + 1 + 1 + 2 = 19 bytes, one of them the separator.
  unsigned int result = itemHeaderSize + d->key.size();
  if(d->type == Text && !d->keepsRawText) {
    bool first = true;
    for(const String &s : d->text) {
      if(!first)
        result += 1;
      first = false;
      result += s.data(String::UTF8).size();
    }
  }
  else {
    result += d->value.size();
  }
  return static_cast<int>(result);
}

void Item::parse(const ByteVector &data)
{
  if(data.size() < minimumItemSize)
    return;

  ByteReader r(data);
  const uint32_t valueLength = r.u32le();
  const uint32_t flags = r.u32le();
  const ByteVector key = r.bytesUntil('\0');
  // A value that the data cuts short is kept as far as it goes.
  const ByteVector value = r.bytes(std::min<unsigned long long>(valueLength, r.remaining()));
  // Nothing has been stored up to here, so a key without its zero byte leaves the item as it was.
  if(!r.ok())
    return;

  d->key = String(key, String::Latin1);

  d->readOnly = (flags & 1) != 0;
  // Flags of 3 give a read-only binary item: bit 0 is set, and 3 >> 1 leaves type 1.
  d->type = static_cast<ItemTypes>((flags >> 1) & 3);

  if(d->type != Text) {
    d->value = value;
    d->text.clear();
    d->keepsRawText = false;
  }
  else {
    d->value.clear();
    d->text.clear();
    d->keepsRawText = false;
    // The values are separated by zero bytes; a zero at the very end adds
    // no value, and an empty item has none.
    const unsigned int size = value.size();
    unsigned int start = 0;
    // "A", zero, "Bc", zero gives two values, as start then equals the size and the loop ends. Two
    // zeros in a row inside the value give an empty string between them.
    while(start < size) {
      const int zero = value.find('\0', start);
      const unsigned int end = zero < 0 ? size : static_cast<unsigned int>(zero);
      const ByteVector piece = value.mid(start, end - start);
      const String text(piece, String::UTF8);
      // A piece with bytes that yields an empty string did not decode; an empty piece is a real
      // empty value and sets no mark.
      if(text.isEmpty() && !piece.isEmpty())
        d->keepsRawText = true;
      d->text.append(text);
      if(zero < 0)
        break;
      start = end + 1;
    }
    // One bad piece keeps the whole value, separators included, since it is written back as a
    // unit.
    if(d->keepsRawText)
      d->value = value;
  }
}

ByteVector Item::render() const
{
  if(isEmpty())
    return ByteVector();

  ByteVector value;
  if(d->type == Text && !d->keepsRawText) {
    bool first = true;
    for(const String &s : d->text) {
      if(!first)
        value.append('\0');
      first = false;
      value.append(s.data(String::UTF8));
    }
    // Stored even though render() is const, so that value() returns the bytes of the last
    // rendering for a text item.
    d->value = value;
  }
  else {
    value = d->value;
  }

  ByteVector data;
  // The length covers the value alone, without the key and its zero byte, which is how parse()
  // reads it.
  data.append(ByteVector::fromUInt(value.size(), false));
  data.append(ByteVector::fromUInt(static_cast<unsigned int>(d->type) * 2 | (d->readOnly ? 1U : 0U),
                                   false));
  data.append(d->key.data(String::Latin1));
  data.append('\0');
  data.append(value);
  return data;
}
