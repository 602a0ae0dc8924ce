#include "orvalo/riff/rifffile.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/iostream.h"
#include "orvalo/riff/riffutils_p.h"

#include <vector>

using namespace Orvalo;

namespace {

// The name is kept as its four bytes in one integer: a file of thousands of
// tiny chunks costs a few words per chunk, not a vector each.
struct Chunk
{
  unsigned int name;
  long long offset; // of the data, 8 behind the header
  unsigned int size;
  unsigned int padding;

  long long end() const { return offset + size + padding; }
};

const unsigned int headerSize = 8;
// The container identifier, the global size and the form type.
const long long containerHeaderSize = 12;
const long long globalSizeOffset = 4;
const unsigned long long maxGlobalSize = 0xffffffffULL;

} // namespace

class RIFF::File::FilePrivate
{
public:
  explicit FilePrivate(Endianness endianness) : endianness(endianness) {}

  const Endianness endianness;
  unsigned int size = 0;
  std::vector<Chunk> chunks;
  bool truncated = false;

  // The global size once the last chunk ends at lastEnd.
  long long globalSize(long long lastEnd) const
  {
    return chunks.empty() ? 4 : lastEnd - chunks.front().offset + containerHeaderSize;
  }
};

RIFF::File::File(const char *file, Endianness endianness) :
  Orvalo::File(file), d(new FilePrivate(endianness))
{
  if(isOpen())
    read();
}

RIFF::File::File(IOStream *stream, Endianness endianness) :
  Orvalo::File(stream), d(new FilePrivate(endianness))
{
  if(isOpen())
    read();
}

RIFF::File::~File() { delete d; }

unsigned int RIFF::File::riffSize() const { return d->size; }

unsigned int RIFF::File::chunkCount() const { return static_cast<unsigned int>(d->chunks.size()); }

ByteVector RIFF::File::chunkName(unsigned int i) const
{
  return i < d->chunks.size() ? ByteVector::fromUInt(d->chunks[i].name, true) : ByteVector();
}

long long RIFF::File::chunkOffset(unsigned int i) const
{
  return i < d->chunks.size() ? d->chunks[i].offset : 0;
}

unsigned int RIFF::File::chunkDataSize(unsigned int i) const
{
  return i < d->chunks.size() ? d->chunks[i].size : 0;
}

unsigned int RIFF::File::chunkPadding(unsigned int i) const
{
  return i < d->chunks.size() ? d->chunks[i].padding : 0;
}

ByteVector RIFF::File::chunkData(unsigned int i)
{
  if(i >= d->chunks.size())
    return ByteVector();
  seek(static_cast<long>(d->chunks[i].offset));
  return readBlock(d->chunks[i].size);
}

bool RIFF::File::hasTruncatedChunk() const { return d->truncated; }

bool RIFF::File::setChunkData(unsigned int i, const ByteVector &data)
{
  if(i >= d->chunks.size())
    return false;

  Chunk &chunk = d->chunks[i];
  const long long oldTotal = static_cast<long long>(chunk.size) + chunk.padding;
  const unsigned int padding = data.size() & 1;
  const long long diff = static_cast<long long>(data.size()) + padding - oldTotal;
  if(static_cast<unsigned long long>(d->globalSize(d->chunks.back().end() + diff)) > maxGlobalSize)
    return false;

  if(!writeChunk(ByteVector::fromUInt(chunk.name, true), data, chunk.offset - headerSize,
                 oldTotal + headerSize))
    return false;

  chunk.size = data.size();
  chunk.padding = padding;
  for(size_t j = i + 1; j < d->chunks.size(); ++j)
    d->chunks[j].offset += diff;
  if((diff & 1) && !realign(i + 1))
    return false;
  return updateGlobalSize();
}

bool RIFF::File::setChunkData(const ByteVector &name, const ByteVector &data)
{
  return setChunkData(name, data, false);
}

bool RIFF::File::setChunkData(const ByteVector &name, const ByteVector &data, bool alwaysCreate)
{
  if(d->chunks.empty())
    return false;

  if(alwaysCreate && name != "LIST")
    return false;

  if(!RIFF::isValidChunkName(name))
    return false;
  const unsigned int id = name.toUInt(0, true);

  if(!alwaysCreate) {
    for(unsigned int i = 0; i < d->chunks.size(); ++i) {
      if(d->chunks[i].name == id)
        return setChunkData(i, data);
    }
  }

  // Append behind the last chunk.  A chunk must start at an even offset, so
  // an odd end gains the pad byte the last chunk lacked, or, where a pad byte
  // was believed but leaves the end odd, loses it.
  Chunk &last = d->chunks.back();
  long long position = last.end();
  const unsigned int padding = data.size() & 1;
  const long long total = headerSize + static_cast<long long>(data.size()) + padding + 1;
  if(static_cast<unsigned long long>(d->globalSize(position + total)) > maxGlobalSize)
    return false;

  if(position & 1) {
    if(last.padding == 1) {
      if(!removeBlock(static_cast<unsigned long>(position - 1), 1))
        return false;
      last.padding = 0;
      position -= 1;
    }
    else {
      if(!insert(ByteVector(1, '\0'), static_cast<unsigned long>(position), 0))
        return false;
      last.padding = 1;
      position += 1;
    }
  }

  if(!writeChunk(name, data, position, 0))
    return false;

  d->chunks.push_back({ id, position + headerSize, data.size(), padding });
  return updateGlobalSize();
}

bool RIFF::File::removeChunk(unsigned int i)
{
  if(i >= d->chunks.size())
    return false;

  const Chunk chunk = d->chunks[i];
  const long long removed = static_cast<long long>(chunk.size) + chunk.padding + headerSize;
  if(!removeBlock(static_cast<unsigned long>(chunk.offset - headerSize),
                  static_cast<unsigned long>(removed)))
    return false;

  d->chunks.erase(d->chunks.begin() + i);
  for(size_t j = i; j < d->chunks.size(); ++j)
    d->chunks[j].offset -= removed;
  if((removed & 1) && !realign(i))
    return false;
  return updateGlobalSize();
}

bool RIFF::File::removeChunk(const ByteVector &name)
{
  if(name.size() != 4)
    return true;
  const unsigned int id = name.toUInt(0, true);
  for(unsigned int i = chunkCount(); i > 0; --i) {
    if(d->chunks[i - 1].name == id && !removeChunk(i - 1))
      return false;
  }
  return true;
}

bool RIFF::File::isSizeWritable() const
{
  const long long end = d->chunks.empty() ? 0 : d->chunks.back().end();
  return static_cast<unsigned long long>(d->globalSize(end)) <= maxGlobalSize;
}

void RIFF::File::read()
{
  const bool bigEndian = d->endianness == BigEndian;
  const long long fileLength = length();

  seek(globalSizeOffset);
  const ByteVector sizeField = readBlock(4);
  d->size = sizeField.size() == 4 ? sizeField.toUInt(0, bigEndian) : 0;

  long long position = containerHeaderSize;
  while(position + headerSize <= fileLength) {
    seek(static_cast<long>(position));
    ByteReader header(readBlock(headerSize));
    const ByteVector name = header.bytes(4);
    const unsigned int size = bigEndian ? header.u32be() : header.u32le();
    if(!header.ok() || !RIFF::isValidChunkName(name))
      break;
    if(position + headerSize + size > fileLength) {
      d->truncated = true;
      break;
    }

    Chunk chunk{ name.toUInt(0, true), position + headerSize, size, 0 };
    position = chunk.offset + size;

    // Some writers leave out the pad byte behind an odd size.  A 0 byte is
    // taken as padding; any other byte only when a chunk name follows it.
    if(position & 1) {
      seek(static_cast<long>(position));
      const ByteVector next = readBlock(5);
      if(!next.isEmpty() && (next[0] == '\0' || RIFF::isValidChunkName(next.mid(1, 4)))) {
        chunk.padding = 1;
        ++position;
      }
    }
    d->chunks.push_back(chunk);
  }
}

bool RIFF::File::realign(size_t first)
{
  // The chunks from first on moved by an odd number of bytes, because a
  // chunk in front of them lacked its pad byte.  A reader decides on pad
  // bytes by the parity of where a chunk ends, so each of them now gets the
  // pad byte its new place calls for, or loses one it no longer may have;
  // otherwise a new reading would see other chunks than these.
  for(size_t j = first; j < d->chunks.size(); ++j) {
    Chunk &chunk = d->chunks[j];
    const long long dataEnd = chunk.offset + chunk.size;
    long long diff = 0;
    if((dataEnd & 1) && chunk.padding == 0) {
      if(!insert(ByteVector(1, '\0'), static_cast<unsigned long>(dataEnd), 0))
        return false;
      chunk.padding = 1;
      diff = 1;
    }
    else if(!(dataEnd & 1) && chunk.padding == 1) {
      if(!removeBlock(static_cast<unsigned long>(dataEnd), 1))
        return false;
      chunk.padding = 0;
      diff = -1;
    }
    for(size_t k = j + 1; diff && k < d->chunks.size(); ++k)
      d->chunks[k].offset += diff;
  }
  return true;
}

bool RIFF::File::writeChunk(const ByteVector &name, const ByteVector &data, long long offset,
                            long long replace)
{
  ByteVector block = name;
  block.append(renderSize(data.size()));
  block.append(data);
  if(data.size() & 1)
    block.append('\0');
  return insert(block, static_cast<unsigned long>(offset), static_cast<unsigned long>(replace));
}

bool RIFF::File::updateGlobalSize()
{
  const long long end = d->chunks.empty() ? 0 : d->chunks.back().end();
  const long long size = d->globalSize(end);
  if(static_cast<unsigned long long>(size) > maxGlobalSize)
    return false;
  d->size = static_cast<unsigned int>(size);
  return insert(renderSize(d->size), globalSizeOffset, 4);
}

ByteVector RIFF::File::renderSize(unsigned int size) const
{
  return ByteVector::fromUInt(size, d->endianness == BigEndian);
}
