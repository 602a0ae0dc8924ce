#ifndef ORVALO_FILESTREAM_H
#define ORVALO_FILESTREAM_H

#include "orvalo/core/export.h"
#include "orvalo/core/iostream.h"

namespace Orvalo {

//! A stream over a file on disk.  It opens the file for reading and writing
//! and falls back to read-only when that is refused (or when asked to).  A
//! missing, unreadable path, a directory, a FIFO or a socket (or a descriptor
//! of one, a pipe included) gives a stream that is not open: it reads nothing,
//! every write returns false and length() is 0.  A FIFO would otherwise block
//! the open or the first read until some other process writes to it.
//!
//! A stream made from a descriptor takes the descriptor over once it is open
//! and closes it with itself.
//!
//! writeBlock() flushes, so true means the system has the bytes.  insert() and
//! removeBlock() rewrite the rest of the file in place, one block at a time, so
//! memory stays bounded whatever the file's size.  When insert() grows the file
//! it first claims the extra room at the end: if the disk is full it fails
//! before any byte of the file has moved.
class ORVALO_EXPORT FileStream : public IOStream
{
public:
  //! Opens \a fileName read-write, or read-only when \a openReadOnly is set or writing is refused;
  //! isOpen() is false when it cannot be opened or is a directory, FIFO or socket.
  explicit FileStream(const char *fileName, bool openReadOnly = false);
  //! Takes over the open descriptor \a fileDescriptor (read-write unless \a openReadOnly); a
  //! directory, FIFO or socket is refused and left open for the caller.
  explicit FileStream(int fileDescriptor, bool openReadOnly = false);
  ~FileStream() override;

  //! The name given, or an empty text for a descriptor.
  const char *name() const override;
  ByteVector readBlock(unsigned long length) override;
  bool writeBlock(const ByteVector &data) override;
  bool insert(const ByteVector &data, unsigned long start = 0, unsigned long replace = 0) override;
  bool removeBlock(unsigned long start = 0, unsigned long length = 0) override;
  bool readOnly() const override;
  bool isOpen() const override;
  void seek(long offset, Position p = Beginning) override;
  void clear() override;
  //! 0 when not open.
  long tell() const override;
  long length() override;
  bool truncate(long length) override;

  //! Requests above this many bytes are capped at the file's length.
  static unsigned int bufferSize();

private:
  friend class File;

  // The safe save that File::saveWithMode() runs.  From beginSafeSave() on,
  // the writes are recorded against the unchanged file; commitSafeSave()
  // writes them over it when they only overwrote bytes and kept the size,
  // and otherwise writes the new file beside it, syncs it and renames it over
  // the old one, after which the stream reads and writes the new file.
  // abandonSafeSave() drops the edits, leaving the file as it was, and says
  // whether there were any.  beginSafeSave() refuses a file that changed on
  // disk since the stream opened or last wrote it; where a new file could not
  // keep the old one's links, directory, owner or group it saves in place
  // when asked to, and refuses otherwise.  saveError() says why.
  bool beginSafeSave(bool inPlaceWhenUnsafe);
  bool commitSafeSave();
  bool abandonSafeSave();
  // Refuses every write outside beginSafeSave() and its end.
  void setSafeSavesOnly(bool only);
  const char *saveError() const;
  bool keepJournalSmall();
  bool moveToShadow();

  class FileStreamPrivate;
  FileStreamPrivate *d;
};

} // namespace Orvalo

#endif
