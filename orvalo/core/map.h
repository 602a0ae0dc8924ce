#ifndef ORVALO_MAP_H
#define ORVALO_MAP_H

#include "orvalo/core/poolallocator.h"

#include <cstddef>
#include <functional>
#include <map>
#include <utility>

namespace Orvalo {

//! Implicitly shared map with copy-on-write.  Keys are unique and held in
//! ascending order of Key's operator<, which is also the iteration order.
//! The share count is a plain integer, as for List.  The record and the
//! nodes come from the per-thread block pool (PoolAllocator).
template <class Key, class T>
class Map
{
  typedef std::map<Key, T, std::less<Key>, PoolAllocator<std::pair<const Key, T>>> Entries;

public:
  //! Iterators over the entries in key order; taking a writable one detaches the map first.
  typedef typename Entries::iterator Iterator;
  //! Iterators over the entries in key order, read only.
  typedef typename Entries::const_iterator ConstIterator;
  //! The standard library's name for Iterator.
  typedef Iterator iterator;
  //! The standard library's name for ConstIterator.
  typedef ConstIterator const_iterator;
  //! The key type.
  typedef Key key_type;
  //! The value type.
  typedef T mapped_type;
  //! An entry: a key and its value.
  typedef typename Entries::value_type value_type;

  //! An empty map.
  Map() : d(new MapPrivate()) {}
  //! A copy sharing the entries of \a m.
  Map(const Map &m) : d(m.d) { ++d->count; }
  virtual ~Map() { release(); }

  //! Shares the entries of \a m.
  Map &operator=(const Map &m)
  {
    if(d != m.d) {
      ++m.d->count;
      release();
      d = m.d;
    }
    return *this;
  }

  //! Exchanges the contents of the two maps.
  void swap(Map &m)
  {
    MapPrivate *tmp = d;
    d = m.d;
    m.d = tmp;
  }

  //! The first entry.
  Iterator begin()
  {
    detach();
    return d->map.begin();
  }
  //! The first entry, read only.
  ConstIterator begin() const { return d->map.begin(); }
  //! The first entry, read only.
  ConstIterator cbegin() const { return d->map.cbegin(); }
  //! Behind the last entry.
  Iterator end()
  {
    detach();
    return d->map.end();
  }
  //! Behind the last entry, read only.
  ConstIterator end() const { return d->map.end(); }
  //! Behind the last entry, read only.
  ConstIterator cend() const { return d->map.cend(); }

  //! Adds the entry, or replaces the value of an existing key.
  Map &insert(const Key &key, const T &value)
  {
    detach();
    // Copied into the new node, not default-made and then assigned.
    d->map.insert_or_assign(key, value);
    return *this;
  }

  //! Removes every entry; returns the map.
  Map &clear()
  {
    detach();
    d->map.clear();
    return *this;
  }

  //! The number of entries.
  unsigned int size() const { return static_cast<unsigned int>(d->map.size()); }
  //! True when there are no entries.
  bool isEmpty() const { return d->map.empty(); }

  //! The entry of \a key, or end().
  Iterator find(const Key &key)
  {
    detach();
    return d->map.find(key);
  }
  //! The entry of \a key, or end(); read only.
  ConstIterator find(const Key &key) const { return d->map.find(key); }
  //! True when \a key has an entry.
  bool contains(const Key &key) const { return d->map.find(key) != d->map.end(); }

  //! Removes the entry at \a it, which may come from a copy sharing this map's entries; returns the
  //! map.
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
  //! Removes the entry of \a key, if any; returns the map.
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

  //! True when both hold the same keys with equal values.
  bool operator==(const Map &m) const { return d == m.d || d->map == m.d->map; }
  //! True when the entries differ.
  bool operator!=(const Map &m) const { return !operator==(m); }

protected:
  //! Gives this map its own entries before a change.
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
    explicit MapPrivate(const Entries &m) : map(m) {}

    static void *operator new(std::size_t size) { return allocatePooled(size); }
    static void operator delete(void *block, std::size_t size) noexcept
    {
      releasePooled(block, size);
    }

    int count = 1;
    Entries map;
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
