/*
 * Builds lists of strings and converts between a list and one joined text. The constructors and
 * append() pass storage to the List base and return the list itself so that calls can be chained.
 * split() cuts a text at a pattern, and toString() with that pattern as separator joins the pieces
 * again.
 */
#include "orvalo/core/stringlist.h"

#include <ostream>

namespace Orvalo {

StringList::StringList() = default;

StringList::StringList(const StringList &l) = default;

StringList::StringList(const String &s) { List<String>::append(s); }

StringList::StringList(std::initializer_list<String> init) : List<String>(init) {}

StringList::StringList(const ByteVectorList &l, String::Type t)
{
  for(auto it = l.begin(); it != l.end(); ++it)
    List<String>::append(String(*it, t));
}

StringList::~StringList() = default;

StringList &StringList::operator=(const StringList &l)
{
  List<String>::operator=(l);
  return *this;
}

StringList &StringList::append(const String &s)
{
  List<String>::append(s);
  return *this;
}

StringList &StringList::append(const StringList &l)
{
  List<String>::append(l);
  return *this;
}

String StringList::toString(const String &separator) const
{
  // A single text is shared, not copied.
  if(size() == 1)
    return front();
  String result;
  for(auto it = begin(); it != end(); ++it) {
    if(it != begin())
      result.append(separator);
    result.append(*it);
  }
  return result;
}

StringList StringList::split(const String &s, const String &pattern)
{
  StringList pieces;
  // An empty pattern would be found at every position; keep the text whole.
  if(pattern.isEmpty()) {
    pieces.append(s);
    return pieces;
  }
  int previous = 0;
  // With "a,b," and "," the matches at 1 and 3 give "a" and "b" and leave previous at 4, so the
  // final substr() adds an empty piece. Searching from previous keeps matches from overlapping.
  for(int pos = s.find(pattern, 0); pos != -1; pos = s.find(pattern, previous)) {
    pieces.append(s.substr(previous, pos - previous));
    previous = pos + static_cast<int>(pattern.size());
  }
  pieces.append(s.substr(previous));
  return pieces;
}

std::ostream &operator<<(std::ostream &s, const StringList &l)
{
  s << l.toString(" ");
  return s;
}

} // namespace Orvalo
