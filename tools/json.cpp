#include "tools/json.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace Tool {

JsonWriter::JsonWriter(std::string &out, int indent, int depth) :
  m_out(out),
  m_indent(indent),
  m_depth(depth < 0           ? 0
          : depth >= maxDepth ? maxDepth - 1
                              : depth),
  m_base(m_depth)
{}

void JsonWriter::newline(int depth)
{
  m_out += '\n';
  m_out.append(static_cast<size_t>(depth) * static_cast<size_t>(m_indent), ' ');
}

// Before an element of the open object or array.
void JsonWriter::beforeMember()
{
  if(m_count[m_depth]++ > 0)
    m_out += ',';
  if(m_indent >= 0)
    newline(m_depth);
}

void JsonWriter::beforeValue()
{
  if(m_afterKey)
    m_afterKey = false;
  else if(m_depth > m_base)
    beforeMember();
}

void JsonWriter::begin(char bracket)
{
  beforeValue();
  m_out += bracket;
  if(m_depth + 1 < maxDepth)
    m_count[++m_depth] = 0;
}

void JsonWriter::end(char bracket)
{
  if(m_depth > m_base) {
    if(m_count[m_depth] > 0 && m_indent >= 0)
      newline(m_depth - 1);
    --m_depth;
  }
  m_out += bracket;
}

JsonWriter &JsonWriter::beginObject()
{
  begin('{');
  return *this;
}

JsonWriter &JsonWriter::endObject()
{
  end('}');
  return *this;
}

JsonWriter &JsonWriter::beginArray()
{
  begin('[');
  return *this;
}

JsonWriter &JsonWriter::endArray()
{
  end(']');
  return *this;
}

JsonWriter &JsonWriter::key(const char *name)
{
  keyText(name, std::char_traits<char>::length(name));
  return *this;
}

JsonWriter &JsonWriter::key(const std::string &name)
{
  keyText(name.data(), name.size());
  return *this;
}

namespace {

// The scratch text of library strings, kept per thread so that its storage
// is reused from record to record.
std::string &scratch()
{
  thread_local std::string text;
  text.clear();
  return text;
}

} // namespace

JsonWriter &JsonWriter::key(const Orvalo::String &name)
{
  beforeMember();
  libraryString(name);
  m_out += m_indent >= 0 ? ": " : ":";
  m_afterKey = true;
  return *this;
}

JsonWriter &JsonWriter::value(const char *text)
{
  beforeValue();
  string(text, std::char_traits<char>::length(text));
  return *this;
}

JsonWriter &JsonWriter::value(const std::string &text)
{
  beforeValue();
  string(text.data(), text.size());
  return *this;
}

JsonWriter &JsonWriter::value(const Orvalo::String &text)
{
  beforeValue();
  libraryString(text);
  return *this;
}

JsonWriter &JsonWriter::value(bool b)
{
  beforeValue();
  m_out += b ? "true" : "false";
  return *this;
}

JsonWriter &JsonWriter::value(std::nullptr_t)
{
  beforeValue();
  m_out += "null";
  return *this;
}

JsonWriter &JsonWriter::value(long long n)
{
  beforeValue();
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  m_out.append(buf, r.ptr);
  return *this;
}

JsonWriter &JsonWriter::value(unsigned long long n)
{
  beforeValue();
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  m_out.append(buf, r.ptr);
  return *this;
}

JsonWriter &JsonWriter::fragment(const std::string &json)
{
  beforeValue();
  if(json.empty())
    m_out += "null";
  else
    m_out += json;
  return *this;
}

namespace {

// Whether a byte is copied into a JSON string as it is: not a control, a
// quote, a backslash, nor part of a multi-byte sequence (checked apart).
struct PlainBytes
{
  bool plain[256];
  // For ASCII bytes, how many more bytes their escape takes.
  unsigned char extra[256];
  PlainBytes()
  {
    for(int c = 0; c < 256; ++c) {
      plain[c] = c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
      extra[c] = c < 0x80 && !plain[c] ? 1 : 0;
    }
    for(int c = 0; c < 0x20; ++c) {
      if(c != '\b' && c != '\f' && c != '\n' && c != '\r' && c != '\t')
        extra[c] = 5;
    }
  }
};
const PlainBytes plainBytes;

// The escape of an ASCII byte that is not plain.
void escape(std::string &out, unsigned char c)
{
  static const char hex[] = "0123456789abcdef";
  switch(c) {
  case '"':
    out += "\\\"";
    break;
  case '\\':
    out += "\\\\";
    break;
  case '\b':
    out += "\\b";
    break;
  case '\f':
    out += "\\f";
    break;
  case '\n':
    out += "\\n";
    break;
  case '\r':
    out += "\\r";
    break;
  case '\t':
    out += "\\t";
    break;
  default:
    out += "\\u00";
    out += hex[c >> 4];
    out += hex[c & 0xf];
  }
}

// The length of the well-formed UTF-8 sequence at s, or 0; \a skip then
// gets how many bytes one U+FFFD stands for: a byte that cannot start a
// sequence alone, else the start with the continuation bytes that fit it
// (the byte that does not fit starts afresh).
size_t sequence(const unsigned char *s, size_t n, size_t &skip)
{
  const unsigned char c = s[0];
  size_t need;
  unsigned char low = 0x80, high = 0xbf;
  if(c >= 0xc2 && c <= 0xdf)
    need = 1;
  else if(c >= 0xe0 && c <= 0xef) {
    need = 2;
    if(c == 0xe0)
      low = 0xa0;
    else if(c == 0xed)
      high = 0x9f;
  }
  else if(c >= 0xf0 && c <= 0xf4) {
    need = 3;
    if(c == 0xf0)
      low = 0x90;
    else if(c == 0xf4)
      high = 0x8f;
  }
  else {
    skip = 1;
    return 0;
  }
  for(size_t j = 1; j <= need; ++j) {
    if(j >= n) {
      skip = n;
      return 0;
    }
    if(s[j] < low || s[j] > high) {
      skip = j;
      return 0;
    }
    low = 0x80;
    high = 0xbf;
  }
  return need + 1;
}

} // namespace

namespace {

// The bytes up to the first that a JSON string cannot hold as it is.
size_t plainRun(const unsigned char *s, size_t size)
{
  size_t i = 0;
  while(i < size && plainBytes.plain[s[i]])
    ++i;
  return i;
}

} // namespace

// Keys are nearly always the program's own names: on one line they are
// written with their comma, quotes and colon in one append.
void JsonWriter::keyText(const char *data, size_t size)
{
  char buffer[96];
  if(m_indent < 0 && size <= sizeof buffer - 4 &&
     plainRun(reinterpret_cast<const unsigned char *>(data), size) == size) {
    char *p = buffer;
    if(m_count[m_depth]++ > 0)
      *p++ = ',';
    *p++ = '"';
    std::memcpy(p, data, size);
    p += size;
    *p++ = '"';
    *p++ = ':';
    m_out.append(buffer, static_cast<size_t>(p - buffer));
  }
  else {
    beforeMember();
    string(data, size);
    m_out += m_indent >= 0 ? ": " : ":";
  }
  m_afterKey = true;
}

void JsonWriter::string(const char *data, size_t size)
{
  const auto *s = reinterpret_cast<const unsigned char *>(data);
  // Text that needs no escape, most of it, is copied with its quotes in one
  // append when it is short.
  char buffer[128];
  if(size <= sizeof buffer - 2 && plainRun(s, size) == size) {
    buffer[0] = '"';
    std::memcpy(buffer + 1, data, size);
    buffer[size + 1] = '"';
    m_out.append(buffer, size + 2);
    return;
  }
  m_out += '"';
  size_t i = 0;
  while(i < size) {
    // Runs of bytes that need nothing are appended at once.
    const size_t plain = i + plainRun(s + i, size - i);
    m_out.append(data + i, plain - i);
    i = plain;
    if(i == size)
      break;
    if(s[i] < 0x80) {
      escape(m_out, s[i]);
      ++i;
      continue;
    }
    size_t skip = 0;
    const size_t length = sequence(s + i, size - i, skip);
    if(length) {
      m_out.append(data + i, length);
      i += length;
    }
    else {
      m_out += "\xef\xbf\xbd";
      i += skip;
    }
  }
  m_out += '"';
}

void JsonWriter::libraryString(const Orvalo::String &text)
{
  // Text of code units below 0x80, most of what tags hold, is escaped as
  // it is read (its UTF-8 is its low bytes, see appendUtf8()): one pass
  // to check it and size its escapes, one to write it.  Other text is
  // encoded first.
  const wchar_t *const units = text.toCWString();
  const size_t size = text.size();
  unsigned int high = 0;
  size_t extra = 0;
  for(size_t i = 0; i < size; ++i) {
    const unsigned int unit = static_cast<unsigned int>(units[i]);
    high |= unit;
    extra += plainBytes.extra[unit & 0xff];
  }
  if(high & 0xff80) {
    std::string &utf8 = scratch();
    appendUtf8(utf8, text);
    string(utf8.data(), utf8.size());
    return;
  }
  // Short text is put together on the stack and appended at once.
  const size_t length = size + extra + 2;
  char buffer[128];
  const size_t start = m_out.size();
  if(length > sizeof buffer)
    m_out.resize(start + length);
  char *const first = length > sizeof buffer ? &m_out[start] : buffer;
  char *p = first;
  *p++ = '"';
  if(extra == 0) {
    for(size_t i = 0; i < size; ++i)
      p[i] = static_cast<char>(units[i]);
    p += size;
  }
  else {
    for(size_t i = 0; i < size; ++i) {
      const unsigned char b =
          static_cast<unsigned char>(static_cast<unsigned int>(units[i]) & 0xff);
      if(!plainBytes.extra[b])
        *p++ = static_cast<char>(b);
      else {
        std::string escaped;
        escape(escaped, b);
        for(char e : escaped)
          *p++ = e;
      }
    }
  }
  *p = '"';
  if(first == buffer)
    m_out.append(buffer, length);
}

void appendUtf8(std::string &out, const Orvalo::String &s)
{
  // As String::data(UTF8): text of code units below 0x80 is its low bytes;
  // other text goes through UTF-16, and a broken surrogate pair gives none.
  bool ascii = true;
  for(wchar_t c : s) {
    if(static_cast<unsigned int>(c) & 0xff80) {
      ascii = false;
      break;
    }
  }
  const size_t start = out.size();
  if(ascii) {
    out.resize(start + s.size());
    char *p = &out[start];
    for(wchar_t c : s)
      *p++ = static_cast<char>(static_cast<unsigned int>(c) & 0xff);
    return;
  }
  out.reserve(start + 3 * static_cast<size_t>(s.size()));
  const auto end = s.end();
  for(auto it = s.begin(); it != end;) {
    uint32_t cp = static_cast<unsigned int>(*it++) & 0xffff;
    if(cp >= 0xd800 && cp <= 0xdbff) {
      const uint32_t trail = it != end ? static_cast<unsigned int>(*it) & 0xffff : 0;
      if(trail < 0xdc00 || trail > 0xdfff) {
        out.resize(start);
        return;
      }
      ++it;
      cp = 0x10000 + ((cp - 0xd800) << 10) + (trail - 0xdc00);
    }
    else if(cp >= 0xdc00 && cp <= 0xdfff) {
      out.resize(start);
      return;
    }
    if(cp < 0x80)
      out += static_cast<char>(cp);
    else if(cp < 0x800) {
      out += static_cast<char>(0xc0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3f));
    }
    else if(cp < 0x10000) {
      out += static_cast<char>(0xe0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (cp & 0x3f));
    }
    else {
      out += static_cast<char>(0xf0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (cp & 0x3f));
    }
  }
}

} // namespace Tool
