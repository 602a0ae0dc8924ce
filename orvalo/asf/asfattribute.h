#ifndef ORVALO_ASF_ASFATTRIBUTE_H
#define ORVALO_ASF_ASFATTRIBUTE_H

#include "orvalo/asf/asfpicture.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/string.h"

namespace Orvalo {
namespace ASF {

//! One typed value of an ASF tag, with its stream number and language index.
/*!
 * Attributes live in three header objects, each with its own record layout
 * (see Kind): the extended content description holds attributes of stream 0
 * and language 0 up to 64 KiB, the metadata object those of another stream,
 * and the metadata library everything else (GUIDs, larger values, languages,
 * a second value of one name).  ASF::File chooses the object when it saves.
 *
 * Attribute is a value: copies share one record until one of them is
 * changed, so changing a copy taken from a tag leaves the tag as it was
 * (store it back with ASF::Tag::setAttribute()).
 */
class ORVALO_EXPORT Attribute
{
public:
  //! The value types, numbered as in the file.
  enum AttributeTypes {
    UnicodeType = 0,
    BytesType = 1,
    BoolType = 2,
    DWordType = 3,
    QWordType = 4,
    WordType = 5,
    GuidType = 6
  };

  //! The record layouts, numbered as the kind argument of render().
  enum Kind {
    //! A descriptor of the extended content description: 16-bit value length.
    ContentDescriptor = 0,
    //! A record of the metadata object: stream number, 32-bit value length.
    MetadataRecord = 1,
    //! A record of the metadata library: language and stream, 32-bit length.
    MetadataLibraryRecord = 2
  };

  //! An empty text.
  Attribute();
  //! A text.
  Attribute(const String &value);
  //! Bytes.
  Attribute(const ByteVector &value);
  //! A picture (bytes holding a picture payload).
  Attribute(const Picture &value);
  //! A 32-bit number.
  Attribute(unsigned int value);
  //! A 64-bit number.
  Attribute(unsigned long long value);
  //! A 16-bit number.
  Attribute(unsigned short value);
  //! A truth value.
  Attribute(bool value);
  //! A copy sharing the record of \a other.
  Attribute(const Attribute &other);
  //! Shares the record of \a other.
  Attribute &operator=(const Attribute &other);
  //! Exchanges the records of the two attributes.
  void swap(Attribute &other);
  virtual ~Attribute();

  //! An attribute of \a type whose value is the raw \a bytes (a GUID).
  static Attribute fromGuid(const ByteVector &bytes);

  //! The value type.
  AttributeTypes type() const;

  //! The text; empty for the other types.
  String toString() const;
  //! The bytes: the rendered picture when one is held, else the raw bytes.
  ByteVector toByteVector() const;
  //! The number is not 0.
  bool toBool() const;
  //! The number cut to 16 bits.
  unsigned short toUShort() const;
  //! The number cut to 32 bits.
  unsigned int toUInt() const;
  //! The number.
  unsigned long long toULongLong() const;
  //! The picture; invalid unless this is a "WM/Picture" payload or was made
  //! from a picture.
  Picture toPicture() const;

  //! The stream number; 0 for the whole file.
  int stream() const;
  //! Sets the stream number (0 to 127 in valid files).
  void setStream(int value);

  //! The index into the file's language list; 0 for the default.
  int language() const;
  //! Sets the language index.
  void setLanguage(int value);

  //! The size of the value as written.
  unsigned long long dataSize() const;

  //! The record of this attribute named \a name in the layout \a kind; empty
  //! when the name or the value does not fit that layout's length fields.
  ByteVector render(const String &name, int kind = ContentDescriptor) const;

private:
  friend class AttributeReader;
  void detach();

  class AttributePrivate;
  AttributePrivate *d;
};

} // namespace ASF
} // namespace Orvalo

#endif
