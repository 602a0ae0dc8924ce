#ifndef ORVALO_PROPERTYMAP_H
#define ORVALO_PROPERTYMAP_H

#include "orvalo/core/export.h"
#include "orvalo/core/map.h"
#include "orvalo/core/string.h"
#include "orvalo/core/stringlist.h"

namespace Orvalo {

//! The plain map a PropertyMap extends: keys to lists of values.
typedef Map<String, StringList> SimplePropertyMap;

//! The format-independent metadata dictionary: keys such as "TITLE" or
//! "TRACKNUMBER" mapped to lists of values.  Every key argument is upper-cased
//! (ASCII letters only) first, so keys are case-insensitive.  Items that a
//! format cannot express as text are listed in unsupportedData() under
//! format-specific identifiers.
class ORVALO_EXPORT PropertyMap : public SimplePropertyMap
{
public:
  //! Iterators over the keys in order, with their values.
  typedef SimplePropertyMap::Iterator Iterator;
  //! Iterators over the keys in order, read only.
  typedef SimplePropertyMap::ConstIterator ConstIterator;

  //! An empty map.
  PropertyMap();
  //! A copy of \a m, unsupported data included.
  PropertyMap(const PropertyMap &m);
  //! Entries whose key is empty go, key unchanged, to unsupportedData().
  PropertyMap(const SimplePropertyMap &m);
  ~PropertyMap() override;

  //! Copies \a other, unsupported data included.
  PropertyMap &operator=(const PropertyMap &other);

  //! Appends the values to an existing key.  Always true.
  bool insert(const String &key, const StringList &values);
  //! Drops the key's old values first.  Always true.
  bool replace(const String &key, const StringList &values);

  //! The entry of \a key, or end().
  Iterator find(const String &key);
  //! The entry of \a key, or end(); read only.
  ConstIterator find(const String &key) const;
  //! True when \a key has an entry.
  bool contains(const String &key) const;
  //! True when every key of other is here with an equal list of values.
  bool contains(const PropertyMap &other) const;

  //! Removes \a key and its values.
  PropertyMap &erase(const String &key);
  //! Removes every key of \a other, whatever its values here.
  PropertyMap &erase(const PropertyMap &other);
  //! Erasing by iterator, as the base map does.
  using SimplePropertyMap::erase;

  //! Inserts every entry of other (lists of existing keys grow) and appends
  //! its unsupported data.
  PropertyMap &merge(const PropertyMap &other);

  //! An absent key gives an empty list.
  const StringList &operator[](const String &key) const;
  //! An absent key is added with an empty list.
  StringList &operator[](const String &key);

  //! The values of \a key, or \a defaultValue when it is absent.
  StringList value(const String &key, const StringList &defaultValue = StringList()) const;

  //! True when the entries and the unsupported data are equal.
  bool operator==(const PropertyMap &other) const;
  //! True when the entries or the unsupported data differ.
  bool operator!=(const PropertyMap &other) const;

  //! One line per key, "KEY=value1, value2", then "Unsupported Data: ..." when
  //! there is any.
  String toString() const;

  //! The identifiers of items that have no property key, as the format names them; the list can be
  //! edited.
  StringList &unsupportedData();
  //! The identifiers of items that have no property key, read only.
  const StringList &unsupportedData() const;

  //! Drops every key without values, and the unsupported data.
  PropertyMap &removeEmpty();

private:
  StringList unsupported;
};

} // namespace Orvalo

#endif
