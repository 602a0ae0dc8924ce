#include "orvalo/core/tagutils_p.h"

#include "orvalo/core/file.h"
#include "orvalo/core/iostream.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/id3v2/id3v2header.h"

namespace Orvalo {
namespace Utils {

namespace {

constexpr long id3v1Size = 128;
constexpr long apeFooterSize = 32;
const char apeIdentifier[] = "APETAGEX";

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
    if(data.containsAt(ID3v1::Tag::fileIdentifier(), 3, 0, 3) && data != apeIdentifier)
      return p + 3;
    return -1;
  }

  file->seek(-id3v1Size, File::End);
  const long p = file->tell();
  if(file->readBlock(3) == ID3v1::Tag::fileIdentifier())
    return p;
  return -1;
}

long findID3v2(File *file)
{
  if(!file || !file->isValid())
    return -1;

  file->seek(0, File::Beginning);
  if(file->readBlock(3) == ID3v2::Header::fileIdentifier())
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
    const ByteVector data = stream->readBlock(ID3v2::Header::size());
    if(data.startsWith(ID3v2::Header::fileIdentifier()))
      start = ID3v2::Header(data).completeTagSize();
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
