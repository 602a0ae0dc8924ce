#ifndef ORVALO_TOOLS_JSON_H
#define ORVALO_TOOLS_JSON_H

#include "orvalo/core/string.h"

#include <cstddef>
#include <string>
#include <type_traits>

namespace Tool {

// Writes JSON straight into a string, value by value, without building a
// tree: the program's records cost a few appends instead of hundreds of
// nodes.  The bytes are those the program has always printed: keys in the
// order written, no spaces on one line, or two spaces a level with
// "key": value when indented; empty objects and arrays as {} and [];
// strings escaped as \" \\ \b \f \n \r \t and \u00XX for the other controls,
// anything else as it is, and bytes that are not UTF-8 (a path from the
// file system) as U+FFFD.
class JsonWriter
{
public:
  // indent < 0: one line.  depth: the level the first value is at, for a
  // piece that is put into a larger document later (see fragment()).
  explicit JsonWriter(std::string &out, int indent = -1, int depth = 0);

  JsonWriter &beginObject();
  JsonWriter &endObject();
  JsonWriter &beginArray();
  JsonWriter &endArray();
  // The next value belongs to this key.
  JsonWriter &key(const char *name);
  JsonWriter &key(const std::string &name);
  JsonWriter &key(const Orvalo::String &name);

  JsonWriter &value(const char *text);
  JsonWriter &value(const std::string &text);
  // As the library encodes it in UTF-8.
  JsonWriter &value(const Orvalo::String &text);
  JsonWriter &value(bool b);
  JsonWriter &value(std::nullptr_t);
  JsonWriter &value(long long n);
  JsonWriter &value(unsigned long long n);
  template <typename T, typename = std::enable_if_t<std::is_integral<T>::value>>
  JsonWriter &value(T n)
  {
    if(std::is_signed<T>::value)
      return value(static_cast<long long>(n));
    return value(static_cast<unsigned long long>(n));
  }
  JsonWriter &null() { return value(nullptr); }

  // A value that another writer of the same indent, started at this depth,
  // has written; empty writes null.
  JsonWriter &fragment(const std::string &json);

  template <typename T>
  JsonWriter &member(const char *name, const T &v)
  {
    return key(name).value(v);
  }

private:
  void beforeValue();
  void beforeMember();
  void newline(int depth);
  void begin(char bracket);
  void end(char bracket);
  void keyText(const char *data, size_t size);
  void string(const char *data, size_t size);
  void libraryString(const Orvalo::String &text);

  static constexpr int maxDepth = 32;
  std::string &m_out;
  int m_indent;
  int m_depth;
  const int m_base;
  bool m_afterKey = false;
  // Values written so far at each open level.
  unsigned int m_count[maxDepth] = {};
};

// Appends the UTF-8 form of \a s exactly as String::to8Bit(true) gives it
// (nothing for text that is not valid UTF-16), without a copy of its own.
void appendUtf8(std::string &out, const Orvalo::String &s);

} // namespace Tool

#endif
