#ifndef ORVALO_APE_APEITEM_H
#define ORVALO_APE_APEITEM_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/string.h"
#include "orvalo/core/stringlist.h"

namespace Orvalo {
namespace APE {

//! One key/value item of an APE tag: value length, flags (bit 0 read-only,
//! bits 2..1 the type), the key in printable ASCII with a zero byte after it,
//! then the value.  A text value holds one or more UTF-8 strings separated by
//! single zero bytes.
class ORVALO_EXPORT Item
{
public:
  //! The kind of value, from flag bits 2..1.
  enum ItemTypes {
    Text = 0,
    Binary = 1,
    // A reference to something outside the tag, kept as bytes.
    Locator = 2
  };

  //! An empty text item.
  Item();
  //! A text item \a key with one value.
  Item(const String &key, const String &value);
  //! A text item \a key with \a values.
  Item(const String &key, const StringList &values);
  //! With binary false the bytes are taken as one Latin-1 text value.
  Item(const String &key, const ByteVector &value, bool binary);

  //! A copy of \a item.
  Item(const Item &item);
  //! Copies \a item.
  Item &operator=(const Item &item);
  //! Exchanges the contents of the two items.
  void swap(Item &item);
  virtual ~Item();

  //! The key as read or set.
  String key() const;
  //! Sets the key; APE::Tag::checkKey() tells which keys a tag accepts.
  void setKey(const String &key);

  //! The kind of value.
  ItemTypes type() const;
  //! Sets the kind of value; text kept as raw bytes is rendered from its values again.
  void setType(ItemTypes type);

  //! True when the read-only flag is set.
  bool isReadOnly() const;
  //! Sets the read-only flag that render() writes.
  void setReadOnly(bool readOnly);

  //! The stored bytes: the value of a binary or locator item, and of a text
  //! item the bytes of its last rendering, or the bytes read when they were
  //! not UTF-8.
  ByteVector binaryData() const;
  //! The same as binaryData().
  ByteVector value() const;
  //! Makes the item binary.
  void setBinaryData(const ByteVector &value);

  //! The text values; empty for items that are not text.
  StringList values() const;
  //! The same as values().
  StringList toStringList() const;
  //! The first text value; empty for items that are not text.
  String toString() const;

  //! These make the item a text item and drop the stored bytes.
  void setValue(const String &value);
  //! Replaces the values by \a values.
  void setValues(const StringList &values);
  //! Adds \a value after the others.
  void appendValue(const String &value);
  //! Adds \a values after the others.
  void appendValues(const StringList &values);

  //! A text item with no value or a single empty one is empty, a binary or
  //! locator item without bytes too.
  bool isEmpty() const;

  //! Bytes this item takes when rendered.
  int size() const;

  //! Reads one item from the start of data.  Fewer than 11 bytes, or no zero
  //! byte ending the key, leave the item unchanged.  A text value that is not
  //! UTF-8 (older writers used Latin-1) reads as empty strings where it does
  //! not decode, but the item is not empty and renders its bytes as read until
  //! a setter or setType() changes it.
  void parse(const ByteVector &data);
  //! Empty for an empty item.
  ByteVector render() const;

private:
  class ItemPrivate;
  ItemPrivate *d;
};

} // namespace APE
} // namespace Orvalo

#endif
