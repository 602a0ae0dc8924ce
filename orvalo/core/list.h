#ifndef ORVALO_LIST_H
#define ORVALO_LIST_H

#include <initializer_list>
#include <iterator>
#include <list>
#include <type_traits>

namespace Orvalo {

// Implicitly shared list with copy-on-write.  Copies share one record until
// one of them is modified.  A list of pointers may own its elements
// (setAutoDelete): they are deleted when the list is cleared or when the last
// copy sharing the record goes away.  A copy that detaches from an owning
// list never owns the elements.
//
// The share count is a plain integer: a list and its copies belong to one
// thread at a time.
template <class T>
class List
{
public:
  typedef typename std::list<T>::iterator Iterator;
  typedef typename std::list<T>::const_iterator ConstIterator;
  typedef Iterator iterator;
  typedef ConstIterator const_iterator;
  typedef T value_type;
  typedef T &reference;
  typedef const T &const_reference;
  typedef unsigned int size_type;

  List() : d(new ListPrivate()) {}
  List(const List &l) : d(l.d) { ++d->count; }
  List(std::initializer_list<T> init) : d(new ListPrivate())
  {
    d->list.assign(init.begin(), init.end());
  }
  virtual ~List() { release(); }

  List &operator=(const List &l)
  {
    if(d != l.d) {
      ++l.d->count;
      release();
      d = l.d;
    }
    return *this;
  }

  void swap(List &l)
  {
    ListPrivate *tmp = d;
    d = l.d;
    l.d = tmp;
  }

  Iterator begin()
  {
    detach();
    return d->list.begin();
  }
  ConstIterator begin() const { return d->list.begin(); }
  ConstIterator cbegin() const { return d->list.cbegin(); }
  Iterator end()
  {
    detach();
    return d->list.end();
  }
  ConstIterator end() const { return d->list.end(); }
  ConstIterator cend() const { return d->list.cend(); }

  // Inserts before it; returns an iterator to the new element.
  Iterator insert(Iterator it, const T &value)
  {
    it = detach(it);
    return d->list.insert(it, value);
  }

  List &append(const T &value)
  {
    detach();
    d->list.push_back(value);
    return *this;
  }
  List &append(const List &l)
  {
    detach();
    // Appending a list to itself: copy first, the source would grow under us.
    std::list<T> items(l.d->list);
    d->list.splice(d->list.end(), items);
    return *this;
  }
  List &prepend(const T &value)
  {
    detach();
    d->list.push_front(value);
    return *this;
  }
  List &prepend(const List &l)
  {
    detach();
    std::list<T> items(l.d->list);
    d->list.splice(d->list.begin(), items);
    return *this;
  }

  List &clear()
  {
    detach();
    d->clear();
    return *this;
  }

  unsigned int size() const { return static_cast<unsigned int>(d->list.size()); }
  bool isEmpty() const { return d->list.empty(); }

  Iterator find(const T &value)
  {
    detach();
    for(Iterator it = d->list.begin(); it != d->list.end(); ++it) {
      if(*it == value)
        return it;
    }
    return d->list.end();
  }
  ConstIterator find(const T &value) const
  {
    for(ConstIterator it = d->list.begin(); it != d->list.end(); ++it) {
      if(*it == value)
        return it;
    }
    return d->list.end();
  }
  bool contains(const T &value) const { return find(value) != d->list.end(); }

  // Removes the element without deleting what it points to.
  Iterator erase(Iterator it)
  {
    it = detach(it);
    return d->list.erase(it);
  }

  T &front()
  {
    detach();
    return d->list.front();
  }
  const T &front() const { return d->list.front(); }
  T &back()
  {
    detach();
    return d->list.back();
  }
  const T &back() const { return d->list.back(); }

  void setAutoDelete(bool autoDelete) { d->autoDelete = autoDelete; }
  bool autoDelete() const { return d->autoDelete; }

  // Walks from the front; i must be below size().
  T &operator[](unsigned int i)
  {
    detach();
    Iterator it = d->list.begin();
    std::advance(it, i);
    return *it;
  }
  const T &operator[](unsigned int i) const
  {
    ConstIterator it = d->list.begin();
    std::advance(it, i);
    return *it;
  }

  bool operator==(const List &l) const { return d == l.d || d->list == l.d->list; }
  bool operator!=(const List &l) const { return !operator==(l); }

protected:
  // Gives this list a record of its own before a change.
  void detach()
  {
    if(d->count > 1) {
      --d->count;
      d = new ListPrivate(d->list);
    }
  }

private:
  class ListPrivate
  {
  public:
    ListPrivate() = default;
    explicit ListPrivate(const std::list<T> &l) : list(l) {}
    ~ListPrivate() { clear(); }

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
    std::list<T> list;
  };

  // Detaches and carries an iterator of the shared record over to the new one.
  Iterator detach(Iterator it)
  {
    if(d->count > 1) {
      const auto index = std::distance(d->list.begin(), it);
      detach();
      it = d->list.begin();
      std::advance(it, index);
    }
    return it;
  }

  void release()
  {
    if(--d->count == 0)
      delete d;
  }

  ListPrivate *d;
};

} // namespace Orvalo

#endif
