#ifndef ORVALO_TESTS_ASFTESTUTIL_H
#define ORVALO_TESTS_ASFTESTUTIL_H

#include <string>
#include <vector>

#include "orvalo/core/bytevector.h"

// An ASF object walker of the tests' own, so that what a save did is checked
// without the library's parser.
namespace AsfTest {

inline Orvalo::ByteVector bytes(const std::string &s)
{
  return Orvalo::ByteVector(s.data(), static_cast<unsigned int>(s.size()));
}

inline std::string str(const Orvalo::ByteVector &v)
{
  return std::string(v.data() ? v.data() : "", v.size());
}

// 0 for a field the bytes do not hold.
inline unsigned long long le(const std::string &b, size_t at, int width)
{
  if(at > b.size() || b.size() - at < static_cast<size_t>(width))
    return 0;
  unsigned long long v = 0;
  for(int i = width - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

inline std::string le16(unsigned int v)
{
  return std::string{ static_cast<char>(v), static_cast<char>(v >> 8) };
}

inline std::string le32(unsigned int v) { return le16(v & 0xFFFF) + le16(v >> 16); }

inline std::string le64(unsigned long long v)
{
  return le32(static_cast<unsigned int>(v)) + le32(static_cast<unsigned int>(v >> 32));
}

// UTF-16LE of Latin-1 text.
inline std::string utf16(const std::string &latin1)
{
  std::string s;
  for(char c : latin1)
    s += std::string{ c, 0 };
  return s;
}

// A GUID in file byte order from its text form.
inline std::string guid(const char *text)
{
  std::string hex;
  for(const char *p = text; *p; ++p) {
    if(*p != '-')
      hex += *p;
  }
  unsigned char b[16];
  for(int i = 0; i < 16; ++i)
    b[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  const unsigned char o[16] = { b[3], b[2], b[1],  b[0],  b[5],  b[4],  b[7],  b[6],
                                b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15] };
  return std::string(reinterpret_cast<const char *>(o), 16);
}

inline const std::string headerGuid = guid("75B22630-668E-11CF-A6D9-00AA0062CE6C");
inline const std::string filePropertiesGuid = guid("8CABDCA1-A947-11CF-8EE4-00C00C205365");
inline const std::string streamPropertiesGuid = guid("B7DC0791-A9B7-11CF-8EE6-00C00C205365");
inline const std::string contentDescriptionGuid = guid("75B22633-668E-11CF-A6D9-00AA0062CE6C");
inline const std::string extendedContentGuid = guid("D2D0A440-E307-11D2-97F0-00A0C95EA850");
inline const std::string headerExtensionGuid = guid("5FBF03B5-A92E-11CF-8EE3-00C00C205365");
inline const std::string metadataGuid = guid("C5F8CBEA-5BAF-4877-8467-AA8C44FA4CCA");
inline const std::string metadataLibraryGuid = guid("44231C94-9498-49D1-A141-1D134E457054");
inline const std::string codecListGuid = guid("86D15240-311D-11D0-A3A4-00A0C90348F6");

// An object: GUID, 64-bit size, data.
inline std::string object(const std::string &guid, const std::string &data)
{
  return guid + le64(data.size() + 24) + data;
}

struct Object
{
  std::string guid;
  size_t offset;
  size_t size;
};

// The objects in [begin, end); an impossible size ends the list.
inline std::vector<Object> objects(const std::string &b, size_t begin, size_t end)
{
  std::vector<Object> result;
  size_t p = begin;
  while(p + 24 <= end && end <= b.size()) {
    const unsigned long long size = le(b, p + 16, 8);
    if(size < 24 || size > end - p)
      break;
    result.push_back({ b.substr(p, 16), p, static_cast<size_t>(size) });
    p += size;
  }
  return result;
}

inline size_t headerSize(const std::string &b) { return static_cast<size_t>(le(b, 16, 8)); }

// The top-level header objects.
inline std::vector<Object> headerObjects(const std::string &b)
{
  return objects(b, 30, headerSize(b));
}

// The objects nested in the first header extension.
inline std::vector<Object> extensionObjects(const std::string &b)
{
  for(const Object &o : headerObjects(b)) {
    if(o.guid == headerExtensionGuid)
      return objects(b, o.offset + 46, o.offset + o.size);
  }
  return {};
}

// Everything behind the header: the data object with its packets and any
// index.
inline std::string behindHeader(const std::string &b) { return b.substr(headerSize(b)); }

inline int count(const std::vector<Object> &list, const std::string &guid)
{
  int n = 0;
  for(const Object &o : list)
    n += o.guid == guid;
  return n;
}

// The number of records of the first object of \a guid in \a list, or -1.
inline int records(const std::string &b, const std::vector<Object> &list, const std::string &guid)
{
  for(const Object &o : list) {
    if(o.guid == guid)
      return static_cast<int>(le(b, o.offset + 24, 2));
  }
  return -1;
}

} // namespace AsfTest

#endif
