#ifndef ORVALO_IOSTREAM_H
#define ORVALO_IOSTREAM_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"

namespace Orvalo {

//! A random-access byte stream that can be rewritten in place, grown and
//! shrunk.  Every file the library works on is reached through one; callers may
//! supply their own implementation.
//!
//! The writing operations return true only when every byte reached the stream;
//! they return false when the stream is not open, is read-only, or a write
//! failed.
class ORVALO_EXPORT IOStream
{
public:
  //! Where seek() counts from.
  enum Position {
    Beginning = 0,
    Current = 1,
    End = 2
  };

  //! The base of a stream; it holds nothing.
  IOStream();
  IOStream(const IOStream &) = delete;
  IOStream &operator=(const IOStream &) = delete;
  virtual ~IOStream();

  //! A name for messages: a path for files, anything for other streams.
  virtual const char *name() const = 0;
  //! Up to length bytes from the current position; fewer at the end.
  virtual ByteVector readBlock(unsigned long length) = 0;
  //! Writes at the current position and moves past the bytes written.
  virtual bool writeBlock(const ByteVector &data) = 0;
  //! Puts data in place of the replace bytes at start, shifting the rest of the
  //! stream forwards or backwards as needed.
  virtual bool insert(const ByteVector &data, unsigned long start = 0,
                      unsigned long replace = 0) = 0;
  //! Removes length bytes at start, shifting the rest back.
  virtual bool removeBlock(unsigned long start = 0, unsigned long length = 0) = 0;
  //! True when the writing operations cannot succeed.
  virtual bool readOnly() const = 0;
  //! True while the stream can be read.
  virtual bool isOpen() const = 0;
  //! Moves to \a offset counted from \a p.
  virtual void seek(long offset, Position p = Beginning) = 0;
  //! Resets end-of-stream and error state.  Does nothing by default.
  virtual void clear();
  //! The current position.
  virtual long tell() const = 0;
  //! The length in bytes.
  virtual long length() = 0;
  //! Cuts the stream to \a length bytes; false when that failed.
  virtual bool truncate(long length) = 0;
};

} // namespace Orvalo

#endif
