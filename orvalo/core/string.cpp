#include "orvalo/core/string.h"
#include "orvalo/core/lastingstring_p.h"

#include "orvalo/core/recordpool_p.h"
#include "orvalo/core/refcounter.h"
#include "orvalo/core/stringlist.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <ostream>
#include <utility>

namespace Orvalo {

namespace {

// The code units.  Their blocks come from the per-thread pool: a tag's many
// short texts then cost no allocation of their own.
typedef std::basic_string<wchar_t, std::char_traits<wchar_t>, PoolAllocator<wchar_t>> Units;

} // namespace

// Hidden: its members are not part of the library's interface.
class __attribute__((visibility("hidden"))) String::StringPrivate : public RefCounter,
                                                                    public PooledRecord
{
public:
  StringPrivate() = default;
  explicit StringPrivate(Units &&s) : data(std::move(s)) {}
  explicit StringPrivate(const Units &s) : data(s) {}

  // The record that every empty string shares.
  static StringPrivate *empty();

  // A record holding the units; an empty text takes the shared record
  // instead of one of its own.
  static StringPrivate *holding(Units &&units)
  {
    if(units.empty())
      return empty();
    return new StringPrivate(std::move(units));
  }

  Units data;
  // Only toCString() writes here.
  std::string cstring;
};

String::StringPrivate *String::StringPrivate::empty()
{
  // Never released (it is kept for good), and nothing writes to it: each
  // change detaches first.
  static StringPrivate *const record = [] {
    StringPrivate *r = new StringPrivate();
    r->keepForever();
    return r;
  }();
  record->ref();
  return record;
}

namespace {

inline wchar_t swapUnit(unsigned int unit)
{
  return static_cast<wchar_t>(((unit & 0xff) << 8) | ((unit >> 8) & 0xff));
}

String::Type machineByteOrder()
{
  const unsigned short one = 1;
  return *reinterpret_cast<const unsigned char *>(&one) == 1 ? String::UTF16LE : String::UTF16BE;
}

bool asciiWord(const unsigned char *p)
{
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return (word & 0x8080808080808080ull) == 0;
}

// The length of the leading run of ASCII bytes, eight at a time: most text
// in tags is plain ASCII.
size_t asciiPrefix(const unsigned char *p, size_t length)
{
  size_t i = 0;
  while(i + 8 <= length && asciiWord(p + i))
    i += 8;
  // The last bytes in one word that overlaps the ones already seen.
  if(i + 8 > length && length >= 8 && asciiWord(p + length - 8))
    return length;
  while(i < length && p[i] < 0x80)
    ++i;
  return i;
}

// One unit per byte, written straight into the new text (no zero fill
// first).
Units decodeLatin1(const char *s, size_t length)
{
  const unsigned char *in = reinterpret_cast<const unsigned char *>(s);
  return Units(in, in + length);
}

// Decodes the UTF-8 bytes from p[i] on over the units in out, which hold
// the bytes widened one to one (a sequence never gives more units than it
// has bytes), and cuts out to the units written.  False for a malformed,
// overlong, surrogate, out-of-range or truncated sequence.
bool decodeSequences(const unsigned char *p, size_t i, size_t length, Units &out)
{
  wchar_t *w = &out[0];
  size_t o = i;
  while(i < length) {
    const unsigned int b = p[i];
    if(b < 0x80) {
      w[o++] = static_cast<wchar_t>(b);
      ++i;
      continue;
    }
    unsigned int extra;
    unsigned int cp;
    unsigned int least;
    if((b & 0xe0) == 0xc0) {
      extra = 1;
      cp = b & 0x1f;
      least = 0x80;
    }
    else if((b & 0xf0) == 0xe0) {
      extra = 2;
      cp = b & 0x0f;
      least = 0x800;
    }
    else if((b & 0xf8) == 0xf0) {
      extra = 3;
      cp = b & 0x07;
      least = 0x10000;
    }
    else
      return false;
    if(length - i - 1 < extra)
      return false;
    for(unsigned int k = 1; k <= extra; ++k) {
      const unsigned int c = p[i + k];
      if((c & 0xc0) != 0x80)
        return false;
      cp = (cp << 6) | (c & 0x3f);
    }
    if(cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    if(cp >= 0x10000) {
      cp -= 0x10000;
      w[o++] = static_cast<wchar_t>(0xd800 + (cp >> 10));
      w[o++] = static_cast<wchar_t>(0xdc00 + (cp & 0x3ff));
    }
    else
      w[o++] = static_cast<wchar_t>(cp);
    i += extra + 1;
  }
  out.resize(o);
  return true;
}

// Strict decoding: any malformed sequence empties the whole result.  With
// cutAtZero the text then ends at its first zero unit.  One object is
// returned on every path, so that it is built in the caller's place.
Units decodeUTF8(const char *s, size_t length, bool cutAtZero)
{
  const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
  // Most text in tags is plain ASCII: then the widened bytes are the text.
  const size_t ascii = asciiPrefix(p, length);
  Units out(p, p + length);
  if(ascii < length && !decodeSequences(p, ascii, length, out))
    out.clear();
  // A zero byte is only ever U+0000 in UTF-8, so the narrow bytes tell
  // whether there is a zero unit to cut at.
  else if(cutAtZero && std::memchr(s, 0, length)) {
    const size_t zero = out.find(L'\0');
    if(zero != Units::npos)
      out.resize(zero);
  }
  return out;
}

// Latin1 and UTF8 only; other types give an empty text.
Units decode8Bit(const char *s, size_t length, String::Type t)
{
  if(t == String::Latin1)
    return decodeLatin1(s, length);
  if(t == String::UTF8)
    return decodeUTF8(s, length, false);
  return Units();
}

// Wide input: each element is one UTF-16 unit (high bits dropped).
Units decodeWide(const wchar_t *s, size_t length, String::Type t)
{
  bool swap = false;
  if(t == String::UTF16) {
    if(length == 0)
      return Units();
    const unsigned int bom = static_cast<unsigned int>(s[0]) & 0xffff;
    if(bom == 0xfeff)
      swap = false;
    else if(bom == 0xfffe)
      swap = true;
    else
      return Units();
    ++s;
    --length;
  }
  else if(t == String::UTF16LE)
    swap = true;
  else if(t != String::UTF16BE)
    return Units();

  Units out(s, length);
  for(wchar_t &c : out) {
    const unsigned int unit = static_cast<unsigned int>(c) & 0xffff;
    c = swap ? swapUnit(unit) : static_cast<wchar_t>(unit);
  }
  return out;
}

// Reads one UTF-16 unit from each pair of bytes, so that the text is built
// straight from the bytes in one pass.  Swap: the bytes are in the other
// order than the machine's.
template <bool Swap>
class UnitReader
{
public:
  typedef std::forward_iterator_tag iterator_category;
  typedef wchar_t value_type;
  typedef std::ptrdiff_t difference_type;
  typedef const wchar_t *pointer;
  typedef wchar_t reference;

  UnitReader() = default;
  explicit UnitReader(const unsigned char *p) : p(p) {}

  wchar_t operator*() const
  {
    std::uint16_t unit;
    std::memcpy(&unit, p, 2);
    if(Swap)
      unit = static_cast<std::uint16_t>((unit >> 8) | (unit << 8));
    return static_cast<wchar_t>(unit);
  }
  UnitReader &operator++()
  {
    p += 2;
    return *this;
  }
  UnitReader operator++(int)
  {
    UnitReader before = *this;
    p += 2;
    return before;
  }
  bool operator==(const UnitReader &other) const { return p == other.p; }
  bool operator!=(const UnitReader &other) const { return p != other.p; }

private:
  const unsigned char *p = nullptr;
};

// Stops at a zero unit: text behind an embedded terminator is not part of
// the string.  All units are converted first (a loop without exits, which
// the compiler can widen), then the text is cut at the first zero.
template <bool Swap>
Units readUnits(const unsigned char *p, size_t units)
{
  Units out(UnitReader<Swap>(p), UnitReader<Swap>(p + 2 * units));
  const wchar_t *zero = std::wmemchr(out.data(), L'\0', units);
  if(zero)
    out.resize(static_cast<size_t>(zero - out.data()));
  return out;
}

Units decodeUTF16Bytes(const unsigned char *p, size_t length, bool littleEndian)
{
  const size_t units = length / 2;
  if(littleEndian == (machineByteOrder() == String::UTF16LE))
    return readUnits<false>(p, units);
  return readUnits<true>(p, units);
}

Units decodeBytes(const ByteVector &v, String::Type t)
{
  const size_t length = v.size();
  if(length == 0)
    return Units();
  const char *s = v.data();
  const unsigned char *p = reinterpret_cast<const unsigned char *>(s);

  switch(t) {
  case String::Latin1: {
    // Text behind an embedded terminator is not part of the string.
    const void *zero = std::memchr(s, 0, length);
    return decodeLatin1(s,
                        zero ? static_cast<size_t>(static_cast<const char *>(zero) - s) : length);
  }
  case String::UTF8:
    // Decoded whole first: a malformed sequence anywhere empties the text.
    return decodeUTF8(s, length, true);
  case String::UTF16:
    if(length < 2)
      return Units();
    if(p[0] == 0xff && p[1] == 0xfe)
      return decodeUTF16Bytes(p + 2, length - 2, true);
    if(p[0] == 0xfe && p[1] == 0xff)
      return decodeUTF16Bytes(p + 2, length - 2, false);
    return Units();
  case String::UTF16BE:
    return decodeUTF16Bytes(p, length, false);
  case String::UTF16LE:
    return decodeUTF16Bytes(p, length, true);
  }
  return Units();
}

bool asciiUnits(const Units &text)
{
  for(wchar_t c : text) {
    if(static_cast<unsigned int>(c) & 0xff80)
      return false;
  }
  return true;
}

// Empty for a lone surrogate, which UTF-8 cannot carry.
std::string encodeUTF8(const Units &text)
{
  std::string out;
  out.reserve(text.size() * 3);
  try {
    utf8::utf16to8(text.begin(), text.end(), std::back_inserter(out));
  }
  catch(const utf8::exception &) {
    return std::string();
  }
  return out;
}

bool isWhiteSpace(wchar_t c)
{
  return c == 0x09 || c == 0x0a || c == 0x0c || c == 0x0d || c == 0x20;
}

} // namespace

const String String::null;
const String::Type String::WCharByteOrder = machineByteOrder();

////////////////////////////////////////////////////////////////////////////////
// construction
////////////////////////////////////////////////////////////////////////////////

String::String() : d(StringPrivate::empty()) {}

String lastingString(const String &text)
{
  String s;
  s.d = new String::StringPrivate(text.d->data);
  s.d->keepForever();
  return s;
}

String::String(const String &s) : d(s.d) { d->ref(); }

String::String(const std::string &s, Type t) :
  d(StringPrivate::holding(decode8Bit(s.data(), s.size(), t)))
{}

String::String(const char *s, Type t) :
  d(StringPrivate::holding(s ? decode8Bit(s, std::strlen(s), t) : Units()))
{}

String::String(char c, Type t) : d(StringPrivate::holding(decode8Bit(&c, 1, t))) {}

String::String(const std::wstring &s, Type t) :
  d(StringPrivate::holding(decodeWide(s.data(), s.size(), t)))
{}

String::String(const wchar_t *s, Type t) :
  d(StringPrivate::holding(s ? decodeWide(s, std::wcslen(s), t) : Units()))
{}

String::String(wchar_t c, Type t)
{
  // A single unit carries no byte-order mark of its own, so UTF16 refuses it.
  const unsigned int unit = static_cast<unsigned int>(c) & 0xffff;
  Units units;
  if(t == UTF16LE)
    units.assign(1, static_cast<wchar_t>(unit));
  else if(t == UTF16BE)
    units.assign(1, swapUnit(unit));
  d = StringPrivate::holding(std::move(units));
}

String::String(const ByteVector &v, Type t) : d(StringPrivate::holding(decodeBytes(v, t))) {}

String::~String()
{
  if(d->deref())
    delete d;
}

////////////////////////////////////////////////////////////////////////////////
// assignment
////////////////////////////////////////////////////////////////////////////////

String &String::operator=(const String &s)
{
  String(s).swap(*this);
  return *this;
}

String &String::operator=(const std::string &s)
{
  String(s, Latin1).swap(*this);
  return *this;
}

String &String::operator=(const char *s)
{
  String(s, Latin1).swap(*this);
  return *this;
}

String &String::operator=(char c)
{
  String(c, Latin1).swap(*this);
  return *this;
}

String &String::operator=(const std::wstring &s)
{
  String(s, UTF16BE).swap(*this);
  return *this;
}

String &String::operator=(const wchar_t *s)
{
  String(s, UTF16BE).swap(*this);
  return *this;
}

String &String::operator=(wchar_t c)
{
  String(c, UTF16LE).swap(*this);
  return *this;
}

String &String::operator=(const ByteVector &v)
{
  String(v, Latin1).swap(*this);
  return *this;
}

void String::swap(String &s) { std::swap(d, s.d); }

void String::clear() { String().swap(*this); }

////////////////////////////////////////////////////////////////////////////////
// conversion out
////////////////////////////////////////////////////////////////////////////////

ByteVector String::data(Type t) const
{
  const Units &text = d->data;
  const unsigned int n = size();

  switch(t) {
  case Latin1: {
    ByteVector v(n, 0);
    char *p = v.data();
    for(unsigned int i = 0; i < n; ++i)
      p[i] = static_cast<char>(text[i] & 0xff);
    return v;
  }
  case UTF8: {
    if(asciiUnits(text))
      return data(Latin1);
    const std::string out = encodeUTF8(text);
    return ByteVector(out.data(), static_cast<unsigned int>(out.size()));
  }
  case UTF16:
  case UTF16BE:
  case UTF16LE: {
    const unsigned int mark = t == UTF16 ? 2 : 0;
    ByteVector v(mark + 2 * n, 0);
    unsigned char *p = reinterpret_cast<unsigned char *>(v.data());
    if(t == UTF16) {
      p[0] = 0xff;
      p[1] = 0xfe;
    }
    p += mark;
    const bool littleEndian = t != UTF16BE;
    for(unsigned int i = 0; i < n; ++i) {
      const unsigned int unit = static_cast<unsigned int>(text[i]);
      const unsigned char hi = static_cast<unsigned char>((unit >> 8) & 0xff);
      const unsigned char lo = static_cast<unsigned char>(unit & 0xff);
      p[2 * i] = littleEndian ? lo : hi;
      p[2 * i + 1] = littleEndian ? hi : lo;
    }
    return v;
  }
  }
  return ByteVector();
}

std::string String::to8Bit(bool unicode) const
{
  // Made here rather than through data(): one copy of the text fewer.
  const Units &text = d->data;
  if(unicode && !asciiUnits(text))
    return encodeUTF8(text);
  std::string out(text.size(), '\0');
  for(size_t i = 0; i < text.size(); ++i)
    out[i] = static_cast<char>(text[i] & 0xff);
  return out;
}

const char *String::toCString(bool unicode) const
{
  // Empty strings may share one record between threads.
  if(d->data.empty())
    return "";
  d->cstring = to8Bit(unicode);
  return d->cstring.c_str();
}

std::wstring String::toWString() const { return std::wstring(d->data.data(), d->data.size()); }

const wchar_t *String::toCWString() const { return d->data.c_str(); }

int String::toInt() const { return toInt(nullptr); }

int String::toInt(bool *ok) const
{
  const wchar_t *begin = d->data.c_str();
  wchar_t *end = nullptr;
  errno = 0;
  const long value = std::wcstol(begin, &end, 10);
  const bool rangeError = errno == ERANGE;

  if(ok) {
    *ok = !rangeError && end != begin && end == begin + d->data.size() && value > INT_MIN &&
          value < INT_MAX;
  }
  return static_cast<int>(value);
}

String String::number(int n)
{
  char buffer[16];
  const int written = std::snprintf(buffer, sizeof(buffer), "%d", n);
  if(written < 0 || static_cast<size_t>(written) >= sizeof(buffer))
    return String();
  return String(buffer, Latin1);
}

////////////////////////////////////////////////////////////////////////////////
// access
////////////////////////////////////////////////////////////////////////////////

unsigned int String::size() const { return static_cast<unsigned int>(d->data.size()); }

unsigned int String::length() const { return size(); }

bool String::isEmpty() const { return d->data.empty(); }

bool String::isNull() const { return this == &null; }

wchar_t &String::operator[](int i)
{
  detach();
  return d->data[i];
}

const wchar_t &String::operator[](int i) const { return d->data[i]; }

String::Iterator String::begin()
{
  detach();
  return d->data.begin();
}

String::ConstIterator String::begin() const { return d->data.begin(); }

String::Iterator String::end()
{
  detach();
  return d->data.end();
}

String::ConstIterator String::end() const { return d->data.end(); }

bool String::isLatin1() const
{
  for(wchar_t c : d->data) {
    if(static_cast<unsigned int>(c) >= 256)
      return false;
  }
  return true;
}

bool String::isAscii() const
{
  for(wchar_t c : d->data) {
    if(static_cast<unsigned int>(c) >= 128)
      return false;
  }
  return true;
}

////////////////////////////////////////////////////////////////////////////////
// search and pieces
////////////////////////////////////////////////////////////////////////////////

int String::find(const String &s, int offset) const
{
  if(offset < 0)
    offset = 0;
  const size_t pos = d->data.find(s.d->data, static_cast<size_t>(offset));
  return pos == Units::npos ? -1 : static_cast<int>(pos);
}

int String::rfind(const String &s, int offset) const
{
  const size_t start = offset < 0 ? Units::npos : static_cast<size_t>(offset);
  const size_t pos = d->data.rfind(s.d->data, start);
  return pos == Units::npos ? -1 : static_cast<int>(pos);
}

bool String::startsWith(const String &s) const
{
  if(s.length() > length())
    return false;
  return d->data.compare(0, s.d->data.size(), s.d->data) == 0;
}

String String::substr(unsigned int position, unsigned int n) const
{
  const unsigned int len = length();
  if(position == 0 && n >= len)
    return *this;
  String result;
  if(position < len) {
    result.detach();
    result.d->data.assign(d->data, position, n);
  }
  return result;
}

StringList String::split(const String &separator) const
{
  return StringList::split(*this, separator);
}

String String::stripWhiteSpace() const
{
  const Units &text = d->data;
  size_t first = 0;
  while(first < text.size() && isWhiteSpace(text[first]))
    ++first;
  if(first == text.size())
    return String();
  size_t last = text.size() - 1;
  while(isWhiteSpace(text[last]))
    --last;
  return substr(static_cast<unsigned int>(first), static_cast<unsigned int>(last - first + 1));
}

String String::upper() const
{
  // Keys are mostly upper case already: share the text instead of copying it.
  if(std::none_of(d->data.begin(), d->data.end(), [](wchar_t c) { return c >= L'a' && c <= L'z'; }))
    return *this;
  String result;
  result.detach();
  result.d->data = d->data;
  for(wchar_t &c : result.d->data) {
    if(c >= L'a' && c <= L'z')
      c = static_cast<wchar_t>(c - 32);
  }
  return result;
}

////////////////////////////////////////////////////////////////////////////////
// modification
////////////////////////////////////////////////////////////////////////////////

String &String::append(const String &s)
{
  detach();
  d->data += s.d->data;
  return *this;
}

String &String::operator+=(const String &s) { return append(s); }

String &String::operator+=(const wchar_t *s)
{
  detach();
  if(s)
    d->data += s;
  return *this;
}

String &String::operator+=(const char *s)
{
  detach();
  if(s) {
    for(; *s; ++s)
      d->data += static_cast<wchar_t>(static_cast<unsigned char>(*s));
  }
  return *this;
}

String &String::operator+=(wchar_t c)
{
  detach();
  d->data += c;
  return *this;
}

String &String::operator+=(char c)
{
  detach();
  d->data += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return *this;
}

////////////////////////////////////////////////////////////////////////////////
// comparison
////////////////////////////////////////////////////////////////////////////////

bool String::operator==(const String &s) const { return d == s.d || d->data == s.d->data; }

bool String::operator==(const char *s) const
{
  if(!s)
    return false;
  const Units &text = d->data;
  size_t i = 0;
  for(; i < text.size() && text[i] != 0; ++i) {
    if(s[i] == 0 || text[i] != static_cast<wchar_t>(static_cast<unsigned char>(s[i])))
      return false;
  }
  return s[i] == 0;
}

bool String::operator==(const wchar_t *s) const
{
  if(!s)
    return false;
  const size_t n = std::wcslen(s);
  return n == d->data.size() && std::wmemcmp(d->data.data(), s, n) == 0;
}

bool String::operator!=(const String &s) const { return !(*this == s); }

bool String::operator!=(const char *s) const { return !(*this == s); }

bool String::operator!=(const wchar_t *s) const { return !(*this == s); }

bool String::operator<(const String &s) const
{
  // Map keys are short and mostly differ early: a plain loop beats a call
  // into the library's wide compare.
  const Units &a = d->data;
  const Units &b = s.d->data;
  const size_t n = std::min(a.size(), b.size());
  for(size_t i = 0; i < n; ++i) {
    if(a[i] != b[i])
      return a[i] < b[i];
  }
  return a.size() < b.size();
}

void String::detach()
{
  // The whole text is copied, embedded zero units included, so that a
  // change to a shared string never alters its content otherwise.
  if(d->count() > 1) {
    StringPrivate *copy = new StringPrivate(d->data);
    if(d->deref())
      delete d;
    d = copy;
  }
}

////////////////////////////////////////////////////////////////////////////////
// free operators
////////////////////////////////////////////////////////////////////////////////

const String operator+(const String &s1, const String &s2)
{
  String s(s1);
  s.append(s2);
  return s;
}

const String operator+(const char *s1, const String &s2)
{
  String s(s1, String::Latin1);
  s.append(s2);
  return s;
}

const String operator+(const String &s1, const char *s2)
{
  String s(s1);
  s.append(String(s2, String::Latin1));
  return s;
}

std::ostream &operator<<(std::ostream &s, const String &str)
{
  s << str.to8Bit(false);
  return s;
}

} // namespace Orvalo
