#include "orvalo/core/tagutils_p.h"

#include "orvalo/core/file.h"
#include "orvalo/core/iostream.h"

#include <cstring>

namespace Orvalo {
namespace Utils {

namespace {

// The probes need only the identifiers and the fixed sizes of the tags; the
// tag classes live in their own folders.
constexpr long id3v1Size = 128;
const char id3v1Identifier[] = "TAG";
constexpr long apeFooterSize = 32;
const char apeIdentifier[] = "APETAGEX";
const char id3v2Identifier[] = "ID3";
constexpr unsigned int id3v2HeaderSize = 10;
constexpr unsigned int id3v2FooterSize = 10;
constexpr unsigned char id3v2FooterFlag = 0x10;

// The bytes a leading ID3v2 tag takes, from its 10-byte header, as the ID3v2
// header reads it: a size that is not synch-safe counts as 0, and so does
// the footer then.
long id3v2CompleteSize(const ByteVector &header)
{
  if(header.size() < id3v2HeaderSize)
    return id3v2HeaderSize;
  const auto *bytes = reinterpret_cast<const unsigned char *>(header.data());
  unsigned int size = 0;
  for(unsigned int i = 6; i < 10; ++i) {
    if(bytes[i] & 0x80)
      return id3v2HeaderSize;
    size = (size << 7) | bytes[i];
  }
  return static_cast<long>(size) + id3v2HeaderSize +
         ((bytes[5] & id3v2FooterFlag) ? id3v2FooterSize : 0);
}

} // namespace

long findID3v1(File *file)
{
  if(!file || !file->isValid())
    return -1;

  const long length = file->length();
  if(length < id3v1Size)
    return -1;

  // The "TAG" of an APE identifier that starts three bytes earlier is not
  // an ID3v1 tag, so look at those three bytes too when they exist.
  if(length >= id3v1Size + 3) {
    file->seek(-(id3v1Size + 3), File::End);
    const long p = file->tell();
    const ByteVector data = file->readBlock(8);
    if(data.size() >= 6 && std::memcmp(data.data() + 3, id3v1Identifier, 3) == 0 &&
       data != apeIdentifier)
      return p + 3;
    return -1;
  }

  file->seek(-id3v1Size, File::End);
  const long p = file->tell();
  if(file->readBlock(3) == id3v1Identifier)
    return p;
  return -1;
}

long findID3v2(File *file)
{
  if(!file || !file->isValid())
    return -1;

  file->seek(0, File::Beginning);
  if(file->readBlock(3) == id3v2Identifier)
    return 0;
  return -1;
}

long findAPE(File *file, long id3v1Offset)
{
  if(!file || !file->isValid())
    return -1;

  const long p = (id3v1Offset < 0 ? file->length() : id3v1Offset) - apeFooterSize;
  if(p < 0)
    return -1;

  file->seek(p, File::Beginning);
  if(file->readBlock(8) == apeIdentifier)
    return p;
  return -1;
}

ByteVector readHeader(IOStream *stream, unsigned int length, bool skipLeadingID3v2,
                      long *startOffset)
{
  if(!stream || !stream->isOpen())
    return ByteVector();

  const long originalPosition = stream->tell();
  long start = 0;

  if(skipLeadingID3v2) {
    stream->seek(0, IOStream::Beginning);
    const ByteVector data = stream->readBlock(id3v2HeaderSize);
    if(data.startsWith(id3v2Identifier))
      start = id3v2CompleteSize(data);
  }

  stream->seek(start, IOStream::Beginning);
  const ByteVector header = stream->readBlock(length);
  stream->clear();
  stream->seek(originalPosition, IOStream::Beginning);

  if(startOffset)
    *startOffset = start;
  return header;
}

} // namespace Utils
} // namespace Orvalo
