#include "orvalo/core/file.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "orvalo/core/filestream.h"
#include "orvalo/core/iostream.h"
#include "orvalo/core/poolallocator.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/recordpool_p.h"
#include "orvalo/core/tag.h"

namespace Orvalo {

class File::FilePrivate : public PooledRecord
{
public:
  FilePrivate(IOStream *s, bool owner) :
    stream(s), streamOwner(owner), fileStream(dynamic_cast<FileStream *>(s))
  {}
  ~FilePrivate()
  {
    if(streamOwner)
      delete stream;
  }

  IOStream *stream;
  bool streamOwner;
  // The stream when it is a file on disk: the one a safe save can replace.
  FileStream *fileStream;
  bool valid = true;
  SaveMode saveMode = InPlace;
  bool inSave = false;
  std::string saveError;
};

namespace {

// Searches read blocks of this many bytes.
constexpr unsigned int blockSize = 1024;

// The most bytes of a match that can lie on one side of a block boundary
// while the match crosses it.
unsigned int seamWidth(const ByteVector &pattern, const ByteVector &before)
{
  unsigned int longest = pattern.size();
  if(before.size() <= blockSize)
    longest = std::max(longest, before.size());
  return longest - 1;
}

// Restores the stream position a search found on entry, whatever way it ends.
class PositionGuard
{
public:
  explicit PositionGuard(IOStream *stream) : m_stream(stream), m_position(stream->tell()) {}
  ~PositionGuard()
  {
    m_stream->clear();
    m_stream->seek(m_position, IOStream::Beginning);
  }
  PositionGuard(const PositionGuard &) = delete;
  PositionGuard &operator=(const PositionGuard &) = delete;

private:
  IOStream *m_stream;
  long m_position;
};

} // namespace

File::File(const char *fileName) : d(new FilePrivate(new FileStream(fileName, false), true)) {}

File::File(IOStream *stream) : d(new FilePrivate(stream, false)) {}

File::~File()
{
  // A borrowed stream takes writes again once its file is gone.
  if(!d->streamOwner && d->fileStream)
    d->fileStream->setSafeSavesOnly(false);
  delete d;
}

PropertyMap File::properties() const
{
  if(const Tag *t = tag())
    return t->properties();
  return PropertyMap();
}

PropertyMap File::setProperties(const PropertyMap &properties)
{
  if(Tag *t = tag())
    return t->setProperties(properties);
  return properties;
}

void File::removeUnsupportedProperties(const StringList &properties)
{
  if(Tag *t = tag())
    t->removeUnsupportedProperties(properties);
}

void File::setSaveMode(SaveMode mode)
{
  d->saveMode = mode;
  if(d->fileStream)
    d->fileStream->setSafeSavesOnly(mode != InPlace);
}

File::SaveMode File::saveMode() const { return d->saveMode; }

bool File::saveWithMode()
{
  return saveWithMode([this] { return save(); });
}

const char *File::saveError() const { return d->saveError.c_str(); }

bool File::beginSave()
{
  d->saveError.clear();
  if(d->saveMode == InPlace)
    return true;
  if(!d->fileStream) {
    if(d->saveMode == SafeOrInPlace) {
      d->inSave = true;
      return true;
    }
    d->saveError = "a safe save is not possible: the stream was not opened from a path";
    return false;
  }
  if(!d->fileStream->beginSafeSave(d->saveMode == SafeOrInPlace)) {
    d->saveError = d->fileStream->saveError();
    return false;
  }
  d->inSave = true;
  return true;
}

bool File::endSave(bool saved)
{
  if(d->saveMode == InPlace)
    return saved;
  d->inSave = false;
  if(!d->fileStream)
    return saved;
  if(saved && d->fileStream->commitSafeSave())
    return true;
  if(!saved) {
    // The format's own failure, or a write it made that was refused.
    if(d->saveError.empty())
      d->saveError = *d->fileStream->saveError() ? d->fileStream->saveError() : "the save failed";
    if(d->fileStream->abandonSafeSave())
      d->valid = false;
    return false;
  }
  d->saveError = d->fileStream->saveError();
  d->valid = false;
  return false;
}

bool File::writesAllowed()
{
  if(d->saveMode == InPlace || d->inSave)
    return true;
  d->saveError = "a safe save runs through File::saveWithMode()";
  return false;
}

int File::pictureFields() const { return 0; }

PictureList File::pictures() const { return PictureList(); }

PictureList File::setPictures(const PictureList &pictures) { return pictures; }

const char *File::name() const { return d->stream ? d->stream->name() : ""; }

ByteVector File::readBlock(unsigned long length)
{
  return d->stream ? d->stream->readBlock(length) : ByteVector();
}

bool File::writeBlock(const ByteVector &data)
{
  return d->stream && writesAllowed() && d->stream->writeBlock(data);
}

bool File::insert(const ByteVector &data, unsigned long start, unsigned long replace)
{
  return d->stream && writesAllowed() && d->stream->insert(data, start, replace);
}

bool File::removeBlock(unsigned long start, unsigned long length)
{
  return d->stream && writesAllowed() && d->stream->removeBlock(start, length);
}

bool File::readOnly() const { return !d->stream || d->stream->readOnly(); }

bool File::isOpen() const { return d->stream && d->stream->isOpen(); }

void File::seek(long offset, Position p)
{
  if(d->stream)
    d->stream->seek(offset, static_cast<IOStream::Position>(p));
}

void File::clear()
{
  if(d->stream)
    d->stream->clear();
}

long File::tell() const { return d->stream ? d->stream->tell() : 0; }

long File::length() { return d->stream ? d->stream->length() : 0; }

bool File::truncate(long length)
{
  return d->stream && writesAllowed() && d->stream->truncate(length);
}

long File::find(const ByteVector &pattern, long fromOffset, const ByteVector &before)
{
  if(!d->stream || !d->stream->isOpen() || pattern.isEmpty() || pattern.size() > blockSize ||
     fromOffset < 0)
    return -1;

  PositionGuard guard(d->stream);
  const unsigned int seam = seamWidth(pattern, before);
  const bool stopAtBefore = !before.isEmpty() && before.size() <= blockSize;

  // The blocks are read one after another.  Matches across the boundary of
  // two blocks are looked for in the joint of the last bytes of the previous
  // block and the first bytes of the next.
  ByteVector tail;
  long offset = fromOffset;
  d->stream->seek(offset, IOStream::Beginning);

  for(;;) {
    const ByteVector block = d->stream->readBlock(blockSize);
    if(block.isEmpty())
      return -1;

    if(!tail.isEmpty()) {
      // Only matches that start in the tail straddle; they come ahead of
      // anything wholly inside the new block.
      ByteVector joint = tail;
      joint.append(block.mid(0, seam));
      const int tailSize = static_cast<int>(tail.size());
      const int location = joint.find(pattern, 0, 1);
      if(location >= 0 && location < tailSize)
        return offset - tailSize + location;
      if(stopAtBefore) {
        const int stop = joint.find(before, 0, 1);
        if(stop >= 0 && stop < tailSize)
          return -1;
      }
    }

    // Within one block a whole match of the pattern wins over the stop
    // pattern, wherever each lies.
    const int location = block.find(pattern, 0, 1);
    if(location >= 0)
      return offset + location;
    if(stopAtBefore && block.find(before, 0, 1) >= 0)
      return -1;

    if(block.size() < blockSize)
      return -1;
    // A copy, so that the previous block's storage can go.
    tail = seam > 0 ? ByteVector(block.data() + block.size() - seam, seam) : ByteVector();
    offset += block.size();
  }
}

long File::rfind(const ByteVector &pattern, long fromOffset, const ByteVector &before)
{
  if(!d->stream || !d->stream->isOpen() || pattern.isEmpty() || pattern.size() > blockSize ||
     fromOffset < 0)
    return -1;

  PositionGuard guard(d->stream);
  const long fileLength = d->stream->length();
  if(fromOffset == 0 || fromOffset > fileLength)
    fromOffset = fileLength;
  const unsigned int overlap = seamWidth(pattern, before);
  const bool stopAtBefore = !before.isEmpty() && before.size() <= blockSize;

  // Reading backwards, each block ends where the previous one began plus
  // the seam width, so a match across their boundary lies wholly inside
  // the new block.  A match starting exactly at fromOffset must lie in the first block.
  const long firstEnd = std::min(fromOffset + static_cast<long>(pattern.size()), fileLength);
  long end = firstEnd;
  while(end > 0) {
    const long start = std::max(end - static_cast<long>(blockSize), 0L);
    d->stream->seek(start, IOStream::Beginning);
    const ByteVector block = d->stream->readBlock(static_cast<unsigned long>(end - start));
    if(block.isEmpty())
      return -1;

    // Searching backwards, a match that ends in the overlap lay across the
    // boundary with the block searched before, ahead of anything wholly
    // inside this one.
    const long size = block.size();
    const long carriedFrom = end == firstEnd ? size : size - overlap;
    const int location = block.rfind(pattern, 0, 1);
    const int stop = stopAtBefore ? block.rfind(before, 0, 1) : -1;
    const bool patternCarried = location >= 0 && location + long(pattern.size()) > carriedFrom;
    const bool stopCarried = stop >= 0 && stop + long(before.size()) > carriedFrom;
    if(location >= 0 && (patternCarried || !stopCarried))
      return start + location;
    if(stop >= 0)
      return -1;

    if(start == 0)
      break;
    end = start + overlap;
  }
  return -1;
}

bool File::isValid() const { return isOpen() && d->valid; }

unsigned int File::bufferSize() { return blockSize; }

bool File::isReadable(const char *fileName) { return fileName && access(fileName, R_OK) == 0; }

bool File::isWritable(const char *fileName) { return fileName && access(fileName, W_OK) == 0; }

void File::setValid(bool valid) { d->valid = valid; }

IOStream *File::stream() const { return d->stream; }

void *File::operator new(std::size_t size) { return allocatePooled(size); }

void File::operator delete(void *block, std::size_t size) noexcept { releasePooled(block, size); }

} // namespace Orvalo
