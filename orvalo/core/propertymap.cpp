/*
 * Folds ASCII letters in keys to upper case before they reach the base map, so a lookup matches
 * whatever case the caller used. insert(), replace(), find() and the keyed erase() do the folding;
 * merge(), value() and the const operator[] get it by calling them. Identifiers without a key sit
 * in a separate list that copies, merges and comparisons for equality carry along, but key lookups
 * never see.
 */
#include "orvalo/core/propertymap.h"

namespace Orvalo {

namespace {

// Keys are mostly upper case already: such a key is looked up as it is, and
// only a key with a lower-case letter pays for an upper-case copy.
bool hasLowerCase(const String &key)
{
  // Tests the same range that String::upper() changes, so a key that passes as false would come
  // back from upper() unchanged. "Title" stops at its second letter.
  for(wchar_t c : key) {
    if(c >= L'a' && c <= L'z')
      return true;
  }
  return false;
}

} // namespace

PropertyMap::PropertyMap() = default;

PropertyMap::PropertyMap(const PropertyMap &m) = default;

PropertyMap::PropertyMap(const SimplePropertyMap &m)
{
  // Keys that differ only in case end up in one entry: TITLE with "a" and title with "b" become
  // TITLE with "a", "b", as upper case sorts first.
  for(auto it = m.begin(); it != m.end(); ++it) {
    if(it->first.isEmpty())
      unsupported.append(it->first);
    else
      insert(it->first, it->second);
  }
}

PropertyMap::~PropertyMap() = default;

PropertyMap &PropertyMap::operator=(const PropertyMap &other) = default;

bool PropertyMap::insert(const String &key, const StringList &values)
{
  // One lookup; a new key shares the values instead of copying them.
  StringList &slot = hasLowerCase(key) ? SimplePropertyMap::operator[](key.upper())
                                       : SimplePropertyMap::operator[](key);
  // A key present with no values is treated like a new one.
  if(slot.isEmpty())
    slot = values;
  else
    slot.append(values);
  return true;
}

// An empty list leaves the key in place without values; only removeEmpty() or an erase takes it
// out.
bool PropertyMap::replace(const String &key, const StringList &values)
{
  (hasLowerCase(key) ? SimplePropertyMap::operator[](key.upper())
                     : SimplePropertyMap::operator[](key)) = values;
  return true;
}

PropertyMap::Iterator PropertyMap::find(const String &key)
{
  return hasLowerCase(key) ? SimplePropertyMap::find(key.upper()) : SimplePropertyMap::find(key);
}

PropertyMap::ConstIterator PropertyMap::find(const String &key) const
{
  return hasLowerCase(key) ? SimplePropertyMap::find(key.upper()) : SimplePropertyMap::find(key);
}

bool PropertyMap::contains(const String &key) const
{
  return hasLowerCase(key) ? SimplePropertyMap::contains(key.upper())
                           : SimplePropertyMap::contains(key);
}

bool PropertyMap::contains(const PropertyMap &other) const
{
  // Unsupported data plays no part here, unlike in operator==, and an empty other is contained in
  // every map.
  for(auto it = other.begin(); it != other.end(); ++it) {
    const auto mine = find(it->first);
    if(mine == end() || !(mine->second == it->second))
      return false;
  }
  return true;
}

PropertyMap &PropertyMap::erase(const String &key)
{
  if(hasLowerCase(key))
    SimplePropertyMap::erase(key.upper());
  else
    SimplePropertyMap::erase(key);
  return *this;
}

PropertyMap &PropertyMap::erase(const PropertyMap &other)
{
  for(auto it = other.begin(); it != other.end(); ++it)
    erase(it->first);
  return *this;
}

PropertyMap &PropertyMap::merge(const PropertyMap &other)
{
  for(auto it = other.begin(); it != other.end(); ++it)
    insert(it->first, it->second);
  unsupported.append(other.unsupported);
  return *this;
}

const StringList &PropertyMap::operator[](const String &key) const
{
  // The returned reference must outlive the call, so all absent keys share this one list.
  static const StringList empty;
  const auto it = find(key);
  return it == end() ? empty : it->second;
}

StringList &PropertyMap::operator[](const String &key)
{
  // Even a read through this overload can add the key; value() and contains() leave the map as it
  // is.
  return hasLowerCase(key) ? SimplePropertyMap::operator[](key.upper())
                           : SimplePropertyMap::operator[](key);
}

StringList PropertyMap::value(const String &key, const StringList &defaultValue) const
{
  const auto it = find(key);
  return it == end() ? defaultValue : it->second;
}

bool PropertyMap::operator==(const PropertyMap &other) const
{
  // Equal sizes also keep b from running past its end, since the loop tests only a.
  if(size() != other.size() || !(unsupported == other.unsupported))
    return false;
  // Both maps iterate in the same key order.
  for(auto a = begin(), b = other.begin(); a != end(); ++a, ++b) {
    if(!(a->first == b->first) || !(a->second == b->second))
      return false;
  }
  return true;
}

bool PropertyMap::operator!=(const PropertyMap &other) const { return !(*this == other); }

String PropertyMap::toString() const
{
  String result;
  for(auto it = begin(); it != end(); ++it) {
    result.append(it->first);
    result.append("=");
    result.append(it->second.toString(", "));
    result.append("\n");
  }
  if(!unsupported.isEmpty()) {
    result.append("Unsupported Data: ");
    result.append(unsupported.toString(", "));
    result.append("\n");
  }
  return result;
}

StringList &PropertyMap::unsupportedData() { return unsupported; }

const StringList &PropertyMap::unsupportedData() const { return unsupported; }

PropertyMap &PropertyMap::removeEmpty()
{
  const PropertyMap &self = *this;
  // Starts without unsupported data, so the assignment below clears that list too.
  PropertyMap kept;
  for(auto it = self.begin(); it != self.end(); ++it) {
    // The base insert skips folding and appending: each stored key comes up once.
    if(!it->second.isEmpty())
      kept.SimplePropertyMap::insert(it->first, it->second);
  }
  *this = kept;
  return *this;
}

} // namespace Orvalo
