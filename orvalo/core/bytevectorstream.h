#ifndef ORVALO_BYTEVECTORSTREAM_H
#define ORVALO_BYTEVECTORSTREAM_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/iostream.h"

namespace Orvalo {

//! A stream over bytes in memory: always open and writable.  It works on a
//! shared copy of the vector it was given, so the caller's vector is never
//! changed; data() gives the rewritten content.  The position is not clamped:
//! reads beyond the end give nothing, writes beyond it zero-fill the gap.
class ORVALO_EXPORT ByteVectorStream : public IOStream
{
public:
  //! A stream over a shared copy of \a data, positioned at its start.
  explicit ByteVectorStream(const ByteVector &data);
  ~ByteVectorStream() override;

  const char *name() const override;
  //! A slice sharing the stream's storage.
  ByteVector readBlock(unsigned long length) override;
  bool writeBlock(const ByteVector &data) override;
  bool insert(const ByteVector &data, unsigned long start = 0, unsigned long replace = 0) override;
  bool removeBlock(unsigned long start = 0, unsigned long length = 0) override;
  bool readOnly() const override;
  bool isOpen() const override;
  void seek(long offset, Position p = Beginning) override;
  void clear() override;
  long tell() const override;
  long length() override;
  bool truncate(long length) override;

  //! The stream's current content; owned by the stream.
  ByteVector *data();

private:
  class ByteVectorStreamPrivate;
  ByteVectorStreamPrivate *d;
};

} // namespace Orvalo

#endif
