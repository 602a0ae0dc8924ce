#ifndef ORVALO_LIST_H
#define ORVALO_LIST_H

#include "orvalo/core/poolallocator.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <list>
#include <type_traits>

namespace Orvalo {

//! Implicitly shared list with copy-on-write.  Copies share one record until
//! one of them is modified.  A list of pointers may own its elements
//! (setAutoDelete): they are deleted when the list is cleared or when the last
//! copy sharing the record goes away.  A copy that detaches from an owning
//! list never owns the elements.
//!
//! The share count is a plain integer: a list and its copies belong to one
//! thread at a time.  An empty list holds no record until it gets an element
//! or an owner flag: tags make many lists that stay empty.  Iterators taken
//! from a list without a record (begin() and end() of an empty list) are
//! therefore not valid once it gets its first element.
//!
//! The record and the nodes come from the per-thread block pool
//! (PoolAllocator): tags make and drop lists of one or two elements by the
//! hundred.
template <class T>
class List
{
  typedef std::list<T, PoolAllocator<T>> Items;

public:
  //! Iterators over the elements; taking a writable one detaches the list first.
  typedef typename Items::iterator Iterator;
  //! Iterators over the elements, read only.
  typedef typename Items::const_iterator ConstIterator;
  //! The standard library's name for Iterator.
  typedef Iterator iterator;
  //! The standard library's name for ConstIterator.
  typedef ConstIterator const_iterator;
  //! The element type.
  typedef T value_type;
  //! A reference to an element.
  typedef T &reference;
  //! A read-only reference to an element.
  typedef const T &const_reference;
  //! The type of sizes and indexes.
  typedef unsigned int size_type;

  //! An empty list; it holds no record.
  List() : d(nullptr) {}
  //! A copy sharing the elements of \a l; it never owns them.
  List(const List &l) : d(l.d)
  {
    if(d)
      ++d->count;
  }
  //! The elements of \a init, in order.
  List(std::initializer_list<T> init) : d(nullptr)
  {
    if(init.size() > 0)
      own().list.assign(init.begin(), init.end());
  }
  virtual ~List() { release(); }

  //! Shares the elements of \a l.
  List &operator=(const List &l)
  {
    if(d != l.d) {
      if(l.d)
        ++l.d->count;
      release();
      d = l.d;
    }
    return *this;
  }

  //! Exchanges the contents, owner flags included.
  void swap(List &l)
  {
    ListPrivate *tmp = d;
    d = l.d;
    l.d = tmp;
  }

  //! The first element.
  Iterator begin()
  {
    detach();
    return items().begin();
  }
  //! The first element, read only.
  ConstIterator begin() const { return items().cbegin(); }
  //! The first element, read only.
  ConstIterator cbegin() const { return items().cbegin(); }
  //! Behind the last element.
  Iterator end()
  {
    detach();
    return items().end();
  }
  //! Behind the last element, read only.
  ConstIterator end() const { return items().cend(); }
  //! Behind the last element, read only.
  ConstIterator cend() const { return items().cend(); }

  //! Inserts before it; returns an iterator to the new element.
  Iterator insert(Iterator it, const T &value)
  {
    it = detach(it);
    return d->list.insert(it, value);
  }

  //! Adds \a value at the end; returns the list.
  List &append(const T &value)
  {
    own().list.push_back(value);
    return *this;
  }
  //! Adds the elements of \a l at the end, in order; \a l may be this list.
  List &append(const List &l)
  {
    if(l.isEmpty())
      return *this;
    // Appending a list to itself: copy first, the source would grow under us.
    Items added(l.d->list);
    Items &mine = own().list;
    mine.splice(mine.end(), added);
    return *this;
  }
  //! Adds \a value at the front; returns the list.
  List &prepend(const T &value)
  {
    own().list.push_front(value);
    return *this;
  }
  //! Adds the elements of \a l at the front, in order; \a l may be this list.
  List &prepend(const List &l)
  {
    if(l.isEmpty())
      return *this;
    Items added(l.d->list);
    Items &mine = own().list;
    mine.splice(mine.begin(), added);
    return *this;
  }

  //! Removes every element, deleting them when the list owns them; returns the list.
  List &clear()
  {
    detach();
    if(d)
      d->clear();
    return *this;
  }

  //! The number of elements.
  unsigned int size() const { return d ? static_cast<unsigned int>(d->list.size()) : 0; }
  //! True when there are no elements.
  bool isEmpty() const { return !d || d->list.empty(); }

  //! The first element equal to \a value, or end().
  Iterator find(const T &value)
  {
    detach();
    for(Iterator it = items().begin(); it != items().end(); ++it) {
      if(*it == value)
        return it;
    }
    return items().end();
  }
  //! The first element equal to \a value, or end(); read only.
  ConstIterator find(const T &value) const
  {
    for(ConstIterator it = items().cbegin(); it != items().cend(); ++it) {
      if(*it == value)
        return it;
    }
    return items().cend();
  }
  //! True when an element equals \a value.
  bool contains(const T &value) const { return find(value) != items().cend(); }

  //! Removes the element without deleting what it points to.
  Iterator erase(Iterator it)
  {
    it = detach(it);
    return d->list.erase(it);
  }

  //! The first element; the list must not be empty.
  T &front()
  {
    detach();
    return items().front();
  }
  //! The first element, read only; the list must not be empty.
  const T &front() const { return items().front(); }
  //! The last element; the list must not be empty.
  T &back()
  {
    detach();
    return items().back();
  }
  //! The last element, read only; the list must not be empty.
  const T &back() const { return items().back(); }

  //! Whether the list owns (and deletes) the elements it points to.
  void setAutoDelete(bool autoDelete)
  {
    if(d || autoDelete)
      record().autoDelete = autoDelete;
  }
  //! True when the list owns the elements it points to.
  bool autoDelete() const { return d && d->autoDelete; }

  //! Walks from the front; i must be below size().
  T &operator[](unsigned int i)
  {
    detach();
    Iterator it = items().begin();
    std::advance(it, i);
    return *it;
  }
  //! The element at \a i, read only; \a i must be below size().
  const T &operator[](unsigned int i) const
  {
    ConstIterator it = items().cbegin();
    std::advance(it, i);
    return *it;
  }

  //! True when both hold equal elements in the same order.
  bool operator==(const List &l) const { return d == l.d || items() == l.items(); }
  //! True when the elements or their order differ.
  bool operator!=(const List &l) const { return !operator==(l); }

protected:
  //! Gives this list a record of its own before a change.
  void detach()
  {
    if(d && d->count > 1) {
      --d->count;
      d = new ListPrivate(d->list);
    }
  }

private:
  class ListPrivate
  {
  public:
    ListPrivate() = default;
    explicit ListPrivate(const Items &l) : list(l) {}
    ~ListPrivate() { clear(); }

    static void *operator new(std::size_t size) { return allocatePooled(size); }
    static void operator delete(void *block, std::size_t size) noexcept
    {
      releasePooled(block, size);
    }

    void clear()
    {
      if constexpr(std::is_pointer<T>::value) {
        if(autoDelete) {
          for(T p : list)
            delete p;
        }
      }
      list.clear();
    }

    int count = 1;
    bool autoDelete = false;
    Items list;
  };

  //! What an empty list without a record iterates over; it stays empty.
  static Items &noItems()
  {
    static Items none;
    return none;
  }

  Items &items() const { return d ? d->list : noItems(); }

  //! The record, made when there is none yet (shared or not).
  ListPrivate &record()
  {
    if(!d)
      d = new ListPrivate();
    return *d;
  }

  //! A record of this list's own, for a change.
  ListPrivate &own()
  {
    detach();
    return record();
  }

  //! Detaches and carries an iterator of the shared record over to the new one.
  Iterator detach(Iterator it)
  {
    if(!d || d->count > 1) {
      const auto index = std::distance(items().begin(), it);
      own();
      it = d->list.begin();
      std::advance(it, index);
    }
    return it;
  }

  void release()
  {
    if(d && --d->count == 0)
      delete d;
  }

  ListPrivate *d;
};

} // namespace Orvalo

#endif
