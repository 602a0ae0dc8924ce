#ifndef ORVALO_RIFFFILE_H
#define ORVALO_RIFFFILE_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/file.h"

#include <cstddef>

namespace Orvalo {

class IOStream;

namespace RIFF {

//! The flat chunk list of a RIFF (WAV) or IFF FORM (AIFF, AIFC) file.
/*!
 * Layout: a 4-byte container identifier, the global size (the bytes behind
 * that field), a 4-byte form type, then chunks.  A chunk is a 4-byte name,
 * a 4-byte data size, the data, and one pad byte when the size is odd.  The
 * sizes are little-endian in RIFF, big-endian in FORM files.
 *
 * The chunks are read once when the file opens, up to the first one whose
 * name is not four printable characters or whose size runs past the end of
 * the file.  A pad byte is believed when it is 0, or when a valid chunk name
 * follows it; writers that leave it out are read correctly all the same.
 *
 * The changes below rewrite only the chunk they touch: its bytes are
 * replaced with one insert, the chunks behind it move, and the global size
 * is rewritten as the distance from the form type to the end of the last
 * chunk.  A chunk whose data size is odd is always written with its pad
 * byte.  Where a writer left out the pad byte of an odd chunk, the chunks
 * behind a change move by an odd number of bytes; each of them then gets or
 * loses a pad byte so that its end lies where a reader will look for the
 * next chunk (their data never changes).  Offsets are kept in 64 bits, so a file beyond 4 GiB opens without
 * wrapping; a change that would need a global size beyond 32 bits is
 * refused and writes nothing.
 */
class ORVALO_EXPORT File : public Orvalo::File
{
public:
  ~File() override;

  //! The global size as read or last written.
  unsigned int riffSize() const;

  //! The number of chunks read at the top level.
  unsigned int chunkCount() const;

  //! The name of chunk \a i, or an empty vector for an index out of range.
  ByteVector chunkName(unsigned int i) const;
  //! The offset of chunk \a i's data (8 behind its header), or 0.
  long long chunkOffset(unsigned int i) const;
  //! The data size of chunk \a i as its header states it, or 0.
  unsigned int chunkDataSize(unsigned int i) const;
  //! 1 when a pad byte follows chunk \a i's data, else 0.
  unsigned int chunkPadding(unsigned int i) const;
  //! The data of chunk \a i read from the file; empty for an index out of range.
  ByteVector chunkData(unsigned int i);

  //! Whether reading stopped at a chunk whose size claims more than the file
  //! holds (a file cut short, or a stream written without final sizes).
  //! Such a file cannot be described by the chunk list; its saves are refused.
  bool hasTruncatedChunk() const;

protected:
  //! The byte order of the sizes: big-endian for AIFF, little-endian for WAV.
  enum Endianness {
    BigEndian = 0,
    LittleEndian = 1
  };

  //! Opens \a file, whose sizes are in \a endianness.
  File(const char *file, Endianness endianness);
  //! The stream is borrowed and must outlive the file.
  File(IOStream *stream, Endianness endianness);

  //! Replaces the data of chunk \a i.
  bool setChunkData(unsigned int i, const ByteVector &data);
  //! Replaces the data of the first chunk named \a name, or appends a new
  //! chunk behind the last one.  Nothing is done in a file without chunks.
  bool setChunkData(const ByteVector &name, const ByteVector &data);
  //! With \a alwaysCreate a new chunk is appended even when one of that name
  //! exists; that is allowed for "LIST" only, as a file may hold several.
  bool setChunkData(const ByteVector &name, const ByteVector &data, bool alwaysCreate);

  //! Removes chunk \a i with its header and pad byte.
  bool removeChunk(unsigned int i);
  //! Removes every chunk named \a name.
  bool removeChunk(const ByteVector &name);

  //! Whether the global size can still be written in 32 bits, that is, the
  //! chunks end no further than 4 GiB behind the form type.
  bool isSizeWritable() const;

private:
  void read();
  bool writeChunk(const ByteVector &name, const ByteVector &data, long long offset,
                  long long replace);
  bool realign(size_t first);
  bool updateGlobalSize();
  ByteVector renderSize(unsigned int size) const;

  class FilePrivate;
  FilePrivate *d;
};

} // namespace RIFF
} // namespace Orvalo

#endif
