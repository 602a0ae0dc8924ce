#ifndef ORVALO_ID3V2FRAME_P_H
#define ORVALO_ID3V2FRAME_P_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/recordpool_p.h"
#include "orvalo/core/string.h"
#include "orvalo/id3v2/id3v2frame.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Orvalo {
namespace ID3v2 {

// The records of frames and their headers, which the frame code reads
// directly on the paths every frame takes.
class Frame::FramePrivate : public PooledRecord
{
public:
  Header *header = nullptr;
};

class Frame::Header::HeaderPrivate : public PooledRecord
{
public:
  ByteVector frameID;
  unsigned int frameSize = 0;
  unsigned int version = 4;

  bool tagAlterPreservation = false;
  bool fileAlterPreservation = false;
  bool readOnly = false;
  bool groupingIdentity = false;
  bool compression = false;
  bool encryption = false;
  bool unsynchronisation = false;
  bool dataLengthIndicator = false;

  // Set for an encrypted frame whose stored body is written back as read.
  bool keepsEncryptedBody = false;
};

// The encoding byte of a frame body, kept as read: bytes that name no
// encoding read as empty text and are written as UTF-16.
inline String::Type encodingFromByte(char byte)
{
  return static_cast<String::Type>(static_cast<unsigned char>(byte));
}

// The number of zero bytes that end a text field in \a t: two for UTF-16.
inline unsigned int textDelimiterSize(String::Type t)
{
  return t == String::UTF16 || t == String::UTF16BE || t == String::UTF16LE ? 2 : 1;
}

// The zero byte or bytes that end a text field in \a t; the same vector
// for every call, so that readers need not copy it per field.
const ByteVector &textDelimiterOf(String::Type t);

// The byte order that the byte-order mark at the start of \a field gives:
// UTF16BE for FE FF, UTF16LE for FF FE, UTF16 when it has none.
String::Type byteOrderOf(const ByteVector &field);

// One UTF-16 field (encoding 1) of a frame.  A field without a byte-order
// mark of its own is read in the byte order \a follow of an earlier mark in
// the same frame (UTF16BE or UTF16LE), and little-endian when there is none
// (UTF16): writers that leave the mark out write that order.
String decodeUTF16Field(const ByteVector &field, String::Type follow = String::UTF16);

// A genre field that is an ID3v1 genre number (0..255), as TCON frames of
// older writers refer to genres.
inline bool isNumericGenre(const String &s, int *number)
{
  bool ok = false;
  const int n = s.toInt(&ok);
  if(!ok || n < 0 || n > 255)
    return false;
  *number = n;
  return true;
}

// Whether the \a length bytes at \a offset of \a data make a frame
// identifier: 'A'..'Z' and '0'..'9' only.  Fewer than \a length bytes there
// is no identifier.
bool isValidFrameID(const ByteVector &data, unsigned long long offset, unsigned int length);

// The identifier itself, not a copy: the readers test it several times per
// frame.  Empty without header.
const ByteVector &frameIDOf(const Frame::Header *header);
const ByteVector &frameIDOf(const Frame *frame);

// Whether the identifier \a id is \a name, a literal of three or four
// letters.  Every frame is tested against several; this costs no call.
template <size_t N>
inline bool isFrameID(const ByteVector &id, const char (&name)[N])
{
  static_assert(N == 4 || N == 5, "frame identifiers have three or four letters");
  return id.size() == N - 1 && std::memcmp(id.data(), name, N - 1) == 0;
}

// An identifier of three or four bytes as one number, its bytes in order,
// so that a table of identifiers is searched by comparing numbers.  Other
// sizes, and identifiers with a zero byte, give 0: with those excluded, no
// two identifiers give the same number.
inline uint32_t frameIDCode(const ByteVector &id)
{
  const unsigned int size = id.size();
  if(size != 3 && size != 4)
    return 0;
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(id.data());
  uint32_t code = 0;
  for(unsigned int i = 0; i < size; ++i) {
    if(bytes[i] == 0)
      return 0;
    code = code << 8 | bytes[i];
  }
  return code;
}

// The number of a literal identifier of three or four letters ("TIT2").
constexpr uint32_t frameIDCode(const char *name)
{
  uint32_t code = 0;
  for(unsigned int i = 0; i < 4 && name[i] != '\0'; ++i)
    code = code << 8 | static_cast<unsigned char>(name[i]);
  return code;
}

// Whether \a code is that of the recording time (TDRC) or of one of the
// date and time frames of older versions that stand for it.
constexpr bool isDateFrameCode(uint32_t code)
{
  return code == frameIDCode("TDRC") || code == frameIDCode("TRDA") ||
         code == frameIDCode("TDAT") || code == frameIDCode("TYER") || code == frameIDCode("TIME");
}

// The same for an identifier.
bool isDateFrameID(const ByteVector &id);

// Frame::frameIDToKey() without a copy: the shared key, or an empty string.
const String &frameKeyOf(const ByteVector &id);

namespace FrameExtras {

// The bytes that format flags put between a frame header and the frame's
// content.  Version 2.3 orders them as the flags: decompressed size (with
// compression), encryption method, group symbol.  Version 2.4 puts the group
// symbol first, then the encryption method, then the data length.
struct Extras
{
  bool hasGroup = false;
  unsigned char group = 0;
  bool hasMethod = false;
  unsigned char method = 0;
  bool hasLength = false;
  unsigned int length = 0;
  // Bytes the flags announce, whether or not the data holds them all.
  unsigned int size = 0;
};

struct Flags
{
  bool grouping = false;
  bool compression = false;
  bool encryption = false;
  bool dataLengthIndicator = false;
};

Flags flagsOf(const Frame::Header *h);

// Reads the extras at the start of \a body (the bytes behind the header).
Extras read(const ByteVector &body, unsigned int version, const Flags &flags);
// The same for the \a size bytes of a body that starts at \a offset of
// \a data, read in place.
Extras read(const ByteVector &data, unsigned int offset, unsigned int size, unsigned int version,
            const Flags &flags);

// The extras in the layout of \a version: a data length is written when
// the frame is compressed, and for version 2.4 also when \a e has one.
ByteVector render(const Extras &e, unsigned int version, const Flags &flags);

} // namespace FrameExtras
} // namespace ID3v2
} // namespace Orvalo

#endif
