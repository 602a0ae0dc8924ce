#ifndef ORVALO_STRING_H
#define ORVALO_STRING_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"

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
  typedef std::wstring::iterator Iterator;
  typedef std::wstring::const_iterator ConstIterator;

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

  String();
  String(const String &s);
  //! Latin1 or UTF8; any other type gives an empty string.
  String(const std::string &s, Type t = Latin1);
  String(const char *s, Type t = Latin1);
  String(char c, Type t = Latin1);
  //! UTF16, UTF16BE or UTF16LE; any other type gives an empty string.
  String(const std::wstring &s, Type t = UTF16BE);
  String(const wchar_t *s, Type t = UTF16BE);
  String(wchar_t c, Type t = UTF16LE);
  //! Any type; the text ends at the first zero unit.
  String(const ByteVector &v, Type t = Latin1);

  virtual ~String();

  String &operator=(const String &s);
  String &operator=(const std::string &s);
  String &operator=(const char *s);
  String &operator=(char c);
  String &operator=(const std::wstring &s);
  String &operator=(const wchar_t *s);
  String &operator=(wchar_t c);
  String &operator=(const ByteVector &v);

  void swap(String &s);
  void clear();

  //! Conversion out.
  ByteVector data(Type t) const;
  std::string to8Bit(bool unicode = false) const;
  //! The pointer stays valid until the next toCString() on this string or on
  //! a string sharing its text, or until the text is released.
  const char *toCString(bool unicode = false) const;
  std::wstring toWString() const;
  const wchar_t *toCWString() const;
  int toInt() const;
  int toInt(bool *ok) const;
  static String number(int n);

  //! Access.
  unsigned int size() const;
  unsigned int length() const;
  bool isEmpty() const;
  //! True only for String::null itself.
  bool isNull() const;
  wchar_t &operator[](int i);
  const wchar_t &operator[](int i) const;
  Iterator begin();
  ConstIterator begin() const;
  Iterator end();
  ConstIterator end() const;
  bool isLatin1() const;
  bool isAscii() const;

  //! Search and pieces.
  int find(const String &s, int offset = 0) const;
  int rfind(const String &s, int offset = -1) const;
  bool startsWith(const String &s) const;
  String substr(unsigned int position, unsigned int n = 0xffffffff) const;
  StringList split(const String &separator = " ") const;
  String stripWhiteSpace() const;
  //! Only the ASCII letters a to z change.
  String upper() const;

  //! Modification.
  String &append(const String &s);
  String &operator+=(const String &s);
  String &operator+=(const wchar_t *s);
  String &operator+=(const char *s);
  String &operator+=(wchar_t c);
  String &operator+=(char c);

  bool operator==(const String &s) const;
  bool operator==(const char *s) const;
  bool operator==(const wchar_t *s) const;
  bool operator!=(const String &s) const;
  bool operator!=(const char *s) const;
  bool operator!=(const wchar_t *s) const;
  bool operator<(const String &s) const;

  static const String null;
  //! The byte order of wchar_t on this machine.
  static const Type WCharByteOrder;

protected:
  //! Detaches from the text shared with other copies.
  void detach();

private:
  class StringPrivate;
  StringPrivate *d;
};

ORVALO_EXPORT const String operator+(const String &s1, const String &s2);
ORVALO_EXPORT const String operator+(const char *s1, const String &s2);
ORVALO_EXPORT const String operator+(const String &s1, const char *s2);

//! Writes the text as Latin-1.
ORVALO_EXPORT std::ostream &operator<<(std::ostream &s, const Orvalo::String &str);

} // namespace Orvalo

#endif
