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
  enum ItemTypes {
    Text = 0,
    Binary = 1,
    // A reference to something outside the tag, kept as bytes.
    Locator = 2
  };

  //! An empty text item.
  Item();
  Item(const String &key, const String &value);
  Item(const String &key, const StringList &values);
  //! With binary false the bytes are taken as one Latin-1 text value.
  Item(const String &key, const ByteVector &value, bool binary);

  Item(const Item &item);
  Item &operator=(const Item &item);
  void swap(Item &item);
  virtual ~Item();

  String key() const;
  void setKey(const String &key);

  ItemTypes type() const;
  void setType(ItemTypes type);

  bool isReadOnly() const;
  void setReadOnly(bool readOnly);

  //! The stored bytes: the value of a binary or locator item, and of a text
  //! item the bytes of its last rendering, or the bytes read when they were
  //! not UTF-8.
  ByteVector binaryData() const;
  ByteVector value() const;
  //! Makes the item binary.
  void setBinaryData(const ByteVector &value);

  StringList values() const;
  StringList toStringList() const;
  //! The first text value; empty for items that are not text.
  String toString() const;

  //! These make the item a text item and drop the stored bytes.
  void setValue(const String &value);
  void setValues(const StringList &values);
  void appendValue(const String &value);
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
