#ifndef ORVALO_STRING_H
#define ORVALO_STRING_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/poolallocator.h"

#include <iosfwd>
#include <string>

namespace Orvalo {

class StringList;

//! Unicode text held as UTF-16 code units (one unit per wchar_t element;
//! characters beyond U+FFFF are surrogate pairs).  Copies share the text
//! until one of them changes.  Decoding errors give an empty string; nothing
//! is ever thrown.
class ORVALO_EXPORT String
{
public:
  //! Iterators over the UTF-16 code units; a write through one detaches the string first.
  typedef std::basic_string<wchar_t, std::char_traits<wchar_t>, PoolAllocator<wchar_t>>::iterator
      Iterator;
  //! Iterators over the UTF-16 code units, read only.
  typedef std::basic_string<wchar_t, std::char_traits<wchar_t>,
                            PoolAllocator<wchar_t>>::const_iterator ConstIterator;

  //! Text encodings.  The values 0 to 3 are also the ID3v2 text-encoding byte.
  //! The fixed underlying type lets a Type hold any encoding byte read from a
  //! file; bytes that name no encoding decode to an empty string.
  enum Type : int {
    Latin1 = 0,
    UTF16 = 1, // with a byte-order mark
    UTF16BE = 2,
    UTF8 = 3,
    UTF16LE = 4
  };

  //! An empty string.
  String();
  //! A copy sharing the text of \a s.
  String(const String &s);
  //! Latin1 or UTF8; any other type gives an empty string.
  String(const std::string &s, Type t = Latin1);
  //! The bytes at \a s up to the terminator, decoded as Latin1 or UTF8; any other type gives an
  //! empty string.
  String(const char *s, Type t = Latin1);
  //! The one character \a c, Latin1 or UTF8.
  String(char c, Type t = Latin1);
  //! UTF16, UTF16BE or UTF16LE; any other type gives an empty string.
  String(const std::wstring &s, Type t = UTF16BE);
  //! The text at \a s up to the terminator; UTF16, UTF16BE or UTF16LE.
  String(const wchar_t *s, Type t = UTF16BE);
  //! The one character \a c.
  String(wchar_t c, Type t = UTF16LE);
  //! Any type; the text ends at the first zero unit.
  String(const ByteVector &v, Type t = Latin1);

  virtual ~String();

  //! Shares the text of \a s.
  String &operator=(const String &s);
  //! Takes \a s as Latin-1.
  String &operator=(const std::string &s);
  //! Takes the bytes at \a s up to the terminator as Latin-1.
  String &operator=(const char *s);
  //! Takes \a c as Latin-1.
  String &operator=(char c);
  //! Takes \a s as UTF-16 big-endian.
  String &operator=(const std::wstring &s);
  //! Takes the text at \a s as UTF-16 big-endian.
  String &operator=(const wchar_t *s);
  //! Takes the one character \a c.
  String &operator=(wchar_t c);
  //! Takes the bytes of \a v as Latin-1, up to the first zero byte.
  String &operator=(const ByteVector &v);

  //! Exchanges the texts of the two strings.
  void swap(String &s);
  //! Makes the string empty.
  void clear();

  // Conversion out.
  //! The text in encoding \a t.  Latin1 keeps the low 8 bits of each unit; UTF16 is little-endian
  //! behind a byte-order mark; UTF8 of a lone surrogate is empty.
  ByteVector data(Type t) const;
  //! The text as UTF-8 when \a unicode is true, else as Latin-1 (the low 8 bits of each unit).
  std::string to8Bit(bool unicode = false) const;
  //! The pointer stays valid until the next toCString() on this string or on
  //! a string sharing its text, or until the text is released.
  const char *toCString(bool unicode = false) const;
  //! The UTF-16 code units as a wide string.
  std::wstring toWString() const;
  //! The code units, zero-terminated; valid while the string is neither changed nor destroyed.
  const wchar_t *toCWString() const;
  //! The text as a decimal number; 0 when it is none.
  int toInt() const;
  //! The text as a decimal number; \a ok (if not null) is set to whether the whole text is one that
  //! fits an int.
  int toInt(bool *ok) const;
  //! \a n in decimal.
  static String number(int n);

  // Access.
  //! The number of UTF-16 code units.
  unsigned int size() const;
  //! The number of UTF-16 code units, as size().
  unsigned int length() const;
  //! True when there is no text.
  bool isEmpty() const;
  //! True only for String::null itself.
  bool isNull() const;
  //! The code unit at \a i, which must be below size(); a write detaches the string first.
  wchar_t &operator[](int i);
  //! The code unit at \a i, read only; \a i must be below size().
  const wchar_t &operator[](int i) const;
  //! The first code unit.
  Iterator begin();
  //! The first code unit, read only.
  ConstIterator begin() const;
  //! Behind the last code unit.
  Iterator end();
  //! Behind the last code unit, read only.
  ConstIterator end() const;
  //! True when every character is below U+0100, so that Latin-1 holds the text.
  bool isLatin1() const;
  //! True when every character is below U+0080.
  bool isAscii() const;

  // Search and pieces.
  //! The first position of \a s at or after \a offset; -1 when absent.
  int find(const String &s, int offset = 0) const;
  //! The last position of \a s at or before \a offset (-1: from the end); -1 when absent.
  int rfind(const String &s, int offset = -1) const;
  //! True when the text begins with \a s.
  bool startsWith(const String &s) const;
  //! The \a n code units from \a position, as far as the text goes; empty when \a position is past
  //! the end.
  String substr(unsigned int position, unsigned int n = 0xffffffff) const;
  //! The pieces between the occurrences of \a separator.
  StringList split(const String &separator = " ") const;
  //! The text without white space at either end.
  String stripWhiteSpace() const;
  //! Only the ASCII letters a to z change.
  String upper() const;

  // Modification.
  //! Appends \a s; returns the string.
  String &append(const String &s);
  //! Appends \a s.
  String &operator+=(const String &s);
  //! Appends the wide text at \a s.
  String &operator+=(const wchar_t *s);
  //! Appends the Latin-1 text at \a s.
  String &operator+=(const char *s);
  //! Appends the character \a c.
  String &operator+=(wchar_t c);
  //! Appends the Latin-1 character \a c.
  String &operator+=(char c);

  //! True when the code units are equal.
  bool operator==(const String &s) const;
  //! True when the text equals the Latin-1 text \a s.
  bool operator==(const char *s) const;
  //! True when the text equals the wide text \a s.
  bool operator==(const wchar_t *s) const;
  //! True when the code units differ.
  bool operator!=(const String &s) const;
  //! True when the text differs from the Latin-1 text \a s.
  bool operator!=(const char *s) const;
  //! True when the text differs from the wide text \a s.
  bool operator!=(const wchar_t *s) const;
  //! Orders by code unit values, then by length.
  bool operator<(const String &s) const;

  //! The shared empty string; isNull() is true only for it.
  static const String null;
  //! The byte order of wchar_t on this machine.
  static const Type WCharByteOrder;

protected:
  //! Detaches from the text shared with other copies.
  void detach();

private:
  friend String lastingString(const String &text);
  class StringPrivate;
  StringPrivate *d;
};

//! The text of \a s1 followed by that of \a s2.
ORVALO_EXPORT const String operator+(const String &s1, const String &s2);
//! The Latin-1 text \a s1 followed by \a s2.
ORVALO_EXPORT const String operator+(const char *s1, const String &s2);
//! \a s1 followed by the Latin-1 text \a s2.
ORVALO_EXPORT const String operator+(const String &s1, const char *s2);

//! Writes the text as Latin-1.
ORVALO_EXPORT std::ostream &operator<<(std::ostream &s, const Orvalo::String &str);

} // namespace Orvalo

#endif
