#ifndef ORVALO_MAP_H
#define ORVALO_MAP_H

#include <map>

namespace Orvalo {

//! Implicitly shared map with copy-on-write.  Keys are unique and held in
//! ascending order of Key's operator<, which is also the iteration order.
//! The share count is a plain integer, as for List.
template <class Key, class T>
class Map
{
public:
  typedef typename std::map<Key, T>::iterator Iterator;
  typedef typename std::map<Key, T>::const_iterator ConstIterator;
  typedef Iterator iterator;
  typedef ConstIterator const_iterator;
  typedef Key key_type;
  typedef T mapped_type;
  typedef typename std::map<Key, T>::value_type value_type;

  Map() : d(new MapPrivate()) {}
  Map(const Map &m) : d(m.d) { ++d->count; }
  virtual ~Map() { release(); }

  Map &operator=(const Map &m)
  {
    if(d != m.d) {
      ++m.d->count;
      release();
      d = m.d;
    }
    return *this;
  }

  void swap(Map &m)
  {
    MapPrivate *tmp = d;
    d = m.d;
    m.d = tmp;
  }

  Iterator begin()
  {
    detach();
    return d->map.begin();
  }
  ConstIterator begin() const { return d->map.begin(); }
  ConstIterator cbegin() const { return d->map.cbegin(); }
  Iterator end()
  {
    detach();
    return d->map.end();
  }
  ConstIterator end() const { return d->map.end(); }
  ConstIterator cend() const { return d->map.cend(); }

  //! Adds the entry, or replaces the value of an existing key.
  Map &insert(const Key &key, const T &value)
  {
    detach();
    // Copied into the new node, not default-made and then assigned.
    d->map.insert_or_assign(key, value);
    return *this;
  }

  Map &clear()
  {
    detach();
    d->map.clear();
    return *this;
  }

  unsigned int size() const { return static_cast<unsigned int>(d->map.size()); }
  bool isEmpty() const { return d->map.empty(); }

  Iterator find(const Key &key)
  {
    detach();
    return d->map.find(key);
  }
  ConstIterator find(const Key &key) const { return d->map.find(key); }
  bool contains(const Key &key) const { return d->map.find(key) != d->map.end(); }

  Map &erase(Iterator it)
  {
    if(d->count > 1) {
      // The iterator belongs to the shared record; find its key in our copy.
      const Key key = it->first;
      detach();
      d->map.erase(key);
    }
    else {
      d->map.erase(it);
    }
    return *this;
  }
  Map &erase(const Key &key)
  {
    detach();
    d->map.erase(key);
    return *this;
  }

  //! The value of key, or defaultValue when it is absent.
  T value(const Key &key, const T &defaultValue = T()) const
  {
    ConstIterator it = d->map.find(key);
    return it != d->map.end() ? it->second : defaultValue;
  }

  //! Inserts a default-constructed value when the key is absent.
  T &operator[](const Key &key)
  {
    detach();
    return d->map[key];
  }
  //! For an absent key, a default-constructed value.
  const T &operator[](const Key &key) const
  {
    ConstIterator it = d->map.find(key);
    if(it != d->map.end())
      return it->second;
    static const T empty{};
    return empty;
  }

  bool operator==(const Map &m) const { return d == m.d || d->map == m.d->map; }
  bool operator!=(const Map &m) const { return !operator==(m); }

protected:
  void detach()
  {
    if(d->count > 1) {
      --d->count;
      d = new MapPrivate(d->map);
    }
  }

private:
  class MapPrivate
  {
  public:
    MapPrivate() = default;
    explicit MapPrivate(const std::map<Key, T> &m) : map(m) {}
    int count = 1;
    std::map<Key, T> map;
  };

  void release()
  {
    if(--d->count == 0)
      delete d;
  }

  MapPrivate *d;
};

} // namespace Orvalo

#endif
