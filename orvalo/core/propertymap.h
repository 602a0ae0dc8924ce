#ifndef ORVALO_PROPERTYMAP_H
#define ORVALO_PROPERTYMAP_H

#include "orvalo/core/export.h"
#include "orvalo/core/map.h"
#include "orvalo/core/string.h"
#include "orvalo/core/stringlist.h"

namespace Orvalo {

typedef Map<String, StringList> SimplePropertyMap;

//! The format-independent metadata dictionary: keys such as "TITLE" or
//! "TRACKNUMBER" mapped to lists of values.  Every key argument is upper-cased
//! (ASCII letters only) first, so keys are case-insensitive.  Items that a
//! format cannot express as text are listed in unsupportedData() under
//! format-specific identifiers.
class ORVALO_EXPORT PropertyMap : public SimplePropertyMap
{
public:
  typedef SimplePropertyMap::Iterator Iterator;
  typedef SimplePropertyMap::ConstIterator ConstIterator;

  PropertyMap();
  PropertyMap(const PropertyMap &m);
  //! Entries whose key is empty go, key unchanged, to unsupportedData().
  PropertyMap(const SimplePropertyMap &m);
  ~PropertyMap() override;

  PropertyMap &operator=(const PropertyMap &other);

  //! Appends the values to an existing key.  Always true.
  bool insert(const String &key, const StringList &values);
  //! Drops the key's old values first.  Always true.
  bool replace(const String &key, const StringList &values);

  Iterator find(const String &key);
  ConstIterator find(const String &key) const;
  bool contains(const String &key) const;
  //! True when every key of other is here with an equal list of values.
  bool contains(const PropertyMap &other) const;

  PropertyMap &erase(const String &key);
  PropertyMap &erase(const PropertyMap &other);
  using SimplePropertyMap::erase;

  //! Inserts every entry of other (lists of existing keys grow) and appends
  //! its unsupported data.
  PropertyMap &merge(const PropertyMap &other);

  //! An absent key gives an empty list.
  const StringList &operator[](const String &key) const;
  //! An absent key is added with an empty list.
  StringList &operator[](const String &key);

  StringList value(const String &key, const StringList &defaultValue = StringList()) const;

  bool operator==(const PropertyMap &other) const;
  bool operator!=(const PropertyMap &other) const;

  //! One line per key, "KEY=value1, value2", then "Unsupported Data: ..." when
  //! there is any.
  String toString() const;

  StringList &unsupportedData();
  const StringList &unsupportedData() const;

  //! Drops every key without values, and the unsupported data.
  PropertyMap &removeEmpty();

private:
  StringList unsupported;
};

} // namespace Orvalo

#endif
