// The decoders against plain models of the encodings: strict UTF-8 (any
// malformed, overlong, surrogate, out-of-range or truncated sequence empties
// the whole text) and UTF-16 taken unit by unit (lone surrogates kept), on a
// table of awkward inputs and on generated ones that mix runs of ASCII with
// every kind of sequence, so that the fast paths meet every boundary.

#include "orvalo/core/string.h"
#include "support/bytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using Orvalo::ByteVector;
using Orvalo::String;
using TestUtil::bytes;

namespace {

// The UTF-16 units of strict UTF-8; false when the bytes are not UTF-8.
bool modelUTF8(const std::string &in, std::wstring &out)
{
  out.clear();
  size_t i = 0;
  while(i < in.size()) {
    const unsigned int b = static_cast<unsigned char>(in[i]);
    unsigned int n;
    unsigned int cp;
    unsigned int min;
    if(b < 0x80) {
      n = 0;
      cp = b;
      min = 0;
    }
    else if((b & 0xe0) == 0xc0) {
      n = 1;
      cp = b & 0x1f;
      min = 0x80;
    }
    else if((b & 0xf0) == 0xe0) {
      n = 2;
      cp = b & 0x0f;
      min = 0x800;
    }
    else if((b & 0xf8) == 0xf0) {
      n = 3;
      cp = b & 0x07;
      min = 0x10000;
    }
    else
      return false;
    if(in.size() - i - 1 < n)
      return false;
    for(unsigned int k = 1; k <= n; ++k) {
      const unsigned int c = static_cast<unsigned char>(in[i + k]);
      if((c & 0xc0) != 0x80)
        return false;
      cp = (cp << 6) | (c & 0x3f);
    }
    if(cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    if(cp >= 0x10000) {
      out += static_cast<wchar_t>(0xd800 + ((cp - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xdc00 + ((cp - 0x10000) & 0x3ff));
    }
    else
      out += static_cast<wchar_t>(cp);
    i += n + 1;
  }
  return true;
}

// What String(ByteVector, UTF8) holds: the whole decoded, then cut at a zero.
std::wstring modelUTF8Bytes(const std::string &in)
{
  std::wstring out;
  if(!modelUTF8(in, out))
    return std::wstring();
  const size_t zero = out.find(L'\0');
  return zero == std::wstring::npos ? out : out.substr(0, zero);
}

// Units of two bytes each up to a zero unit; a last odd byte is ignored.
std::wstring modelUTF16(const std::string &in, bool littleEndian)
{
  std::wstring out;
  for(size_t i = 0; i + 1 < in.size(); i += 2) {
    const unsigned int b0 = static_cast<unsigned char>(in[i]);
    const unsigned int b1 = static_cast<unsigned char>(in[i + 1]);
    const unsigned int unit = littleEndian ? (b1 << 8) | b0 : (b0 << 8) | b1;
    if(unit == 0)
      break;
    out += static_cast<wchar_t>(unit);
  }
  return out;
}

std::wstring units(const String &s) { return s.toWString(); }

ByteVector vec(const std::string &s)
{
  return ByteVector(s.data(), static_cast<unsigned int>(s.size()));
}

// Checks every entry point that decodes 8-bit text or UTF-16 bytes.
void expectDecodedAsModel(const std::string &in, const std::string &name)
{
  std::wstring whole;
  const bool valid = modelUTF8(in, whole);
  EXPECT_EQ(units(String(vec(in), String::UTF8)), modelUTF8Bytes(in)) << name;
  // A std::string keeps zero units; a C string ends at its terminator.
  EXPECT_EQ(units(String(in, String::UTF8)), valid ? whole : std::wstring()) << name;
  const std::string cut = in.substr(0, in.find('\0'));
  std::wstring cutUnits;
  const bool cutValid = modelUTF8(cut, cutUnits);
  EXPECT_EQ(units(String(in.c_str(), String::UTF8)), cutValid ? cutUnits : std::wstring()) << name;

  std::wstring latin;
  for(char c : in)
    latin += static_cast<wchar_t>(static_cast<unsigned char>(c));
  EXPECT_EQ(units(String(in, String::Latin1)), latin) << name;
  EXPECT_EQ(units(String(vec(in), String::Latin1)), latin.substr(0, latin.find(L'\0'))) << name;

  EXPECT_EQ(units(String(vec(in), String::UTF16LE)), modelUTF16(in, true)) << name;
  EXPECT_EQ(units(String(vec(in), String::UTF16BE)), modelUTF16(in, false)) << name;
  EXPECT_EQ(units(String(vec("\xff\xfe" + in), String::UTF16)), modelUTF16(in, true)) << name;
  EXPECT_EQ(units(String(vec("\xfe\xff" + in), String::UTF16)), modelUTF16(in, false)) << name;
}

// Pieces the generator strings together: ASCII runs of the lengths a fast
// path handles in blocks, valid sequences of each length, and the faults.
const std::vector<std::string> &pieces()
{
  static const std::vector<std::string> p = {
    "a",
    "Title",
    "0123456789abcdefghijklmnopqrstuvwxyz",
    std::string(1, '\0'),
    "\xc3\xa9",             // U+00E9
    "\xdf\xbf",             // U+07FF
    "\xe0\xa0\x80",         // U+0800
    "\xe2\x82\xac",         // U+20AC
    "\xef\xbb\xbf",         // U+FEFF
    "\xef\xbf\xbf",         // U+FFFF
    "\xed\x9f\xbf",         // U+D7FF
    "\xee\x80\x80",         // U+E000
    "\xf0\x90\x80\x80",     // U+10000
    "\xf4\x8f\xbf\xbf",     // U+10FFFF
    "\xf0\x9f\x8e\xb5",     // U+1F3B5
    "\xc0\x80",             // overlong zero
    "\xc1\xbf",             // overlong
    "\xe0\x9f\xbf",         // overlong three-byte
    "\xf0\x8f\xbf\xbf",     // overlong four-byte
    "\xed\xa0\x80",         // high surrogate
    "\xed\xbf\xbf",         // low surrogate
    "\xf4\x90\x80\x80",     // above U+10FFFF
    "\xf5\x80\x80\x80",     // lead above F4
    "\xf8\x88\x80\x80\x80", // five-byte lead
    "\x80",                 // lone continuation
    "\xbf",
    "\xc3",     // lead cut off
    "\xe2\x82", // three-byte cut off
    "\xf0\x9f\x8e",
    "\xff",
    "\xfe",
  };
  return p;
}

} // namespace

TEST(StringDecode, awkwardInputsDecodeAsTheModel)
{
  const std::vector<std::string> cases = {
    "",
    std::string(1, '\0'),
    std::string("A\0B", 3),
    std::string("A\0\xff", 3),
    std::string("\xc3\xa9\0\xc3\xa9", 5),
    "plain ASCII text of some length, longer than sixteen bytes",
    "\xc3\xa9t\xc3\xa9",
    "caf\xc3\xa9 au lait, \xe2\x82\xac 3, \xf0\x9f\x8e\xb5",
    "0123456789abcde\xc3\xa9",
    "0123456789abcdef\xc3",
    "0123456789abcdefg\x80",
    "\xed\xa0\xbd\xed\xb2\xa9", // surrogate pair encoded as two sequences
    "\xc0\xaf",
    "\xe0\x80\xaf",
    "\xf0\x80\x80\xaf",
    "\xc3\x28",
    "\xe2\x28\xa1",
    "\xe2\x82\x28",
    "\xf0\x28\x8c\xbc",
    "\xf0\x90\x28\xbc",
    "\xf0\x90\x8c\x28",
    "abc\xe2\x82",
    "\xfe\xff",
    "\xff\xfe",
    std::string("\x00\xd8\x41\x00", 4), // UTF-16LE lone high surrogate before a letter
    std::string("\x00\xdc\x00\xd8", 4), // reversed pair
    "\x41",                             // odd byte
    std::string("\x41\x00\x42", 3),
  };
  for(const std::string &c : cases)
    expectDecodedAsModel(c, "case \"" + c + "\"");
}

TEST(StringDecode, generatedInputsDecodeAsTheModel)
{
  std::mt19937 random(20261225);
  const std::vector<std::string> &p = pieces();
  for(int round = 0; round < 3000; ++round) {
    std::string in;
    const int count = static_cast<int>(random() % 12);
    for(int i = 0; i < count; ++i) {
      // Mostly valid pieces, so that long texts are often valid as a whole.
      const unsigned int pick = random() % 100;
      if(pick < 40)
        in += p[random() % 3];
      else if(pick < 85)
        in += p[4 + random() % 11];
      else if(pick < 95)
        in += p[15 + random() % (p.size() - 15)];
      else
        in += static_cast<char>(random() & 0xff);
    }
    expectDecodedAsModel(in, "round " + std::to_string(round));
  }
  for(int round = 0; round < 1000; ++round) {
    std::string in(random() % 40, '\0');
    for(char &c : in)
      c = static_cast<char>(random() & 0xff);
    expectDecodedAsModel(in, "random bytes " + std::to_string(round));
  }
}
