#ifndef ORVALO_STRINGLIST_H
#define ORVALO_STRINGLIST_H

#include "orvalo/core/bytevectorlist.h"
#include "orvalo/core/export.h"
#include "orvalo/core/list.h"
#include "orvalo/core/string.h"

#include <initializer_list>
#include <iosfwd>

namespace Orvalo {

//! A shared list of strings, with split and join.
class ORVALO_EXPORT StringList : public List<String>
{
public:
  //! An empty list.
  StringList();
  //! A copy sharing the strings of \a l.
  StringList(const StringList &l);
  //! A list of the one string \a s.
  StringList(const String &s);
  //! The strings of \a init, in order.
  StringList(std::initializer_list<String> init);
  //! Each vector decoded with String(v, t), in order.
  StringList(const ByteVectorList &l, String::Type t = String::Latin1);
  ~StringList() override;

  //! Shares the strings of \a l.
  StringList &operator=(const StringList &l);

  //! Appends \a s; returns the list.
  StringList &append(const String &s);
  //! Appends the strings of \a l, in order; returns the list.
  StringList &append(const StringList &l);

  //! The elements with separator between consecutive ones.
  String toString(const String &separator = " ") const;

  //! The pieces between occurrences of pattern; the rest after the last one
  //! is always a piece, so "a,b," gives a, b and an empty piece.
  static StringList split(const String &s, const String &pattern);
};

//! Writes toString(" ").
ORVALO_EXPORT std::ostream &operator<<(std::ostream &s, const StringList &l);

} // namespace Orvalo

#endif
