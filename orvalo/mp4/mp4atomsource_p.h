#ifndef ORVALO_MP4_MP4ATOMSOURCE_P_H
#define ORVALO_MP4_MP4ATOMSOURCE_P_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/file.h"

namespace Orvalo {
namespace MP4 {

// The bytes the atom walk reads: straight from the file, or from a block
// read ahead whole (a top-level moov or moof), so that the headers of a
// container's children cost no read of their own.  The moov block is kept,
// so that the tag and the track descriptions come from it too; the block of
// a moof lasts until the next one.
class AtomSource
{
public:
  // Larger containers are walked header by header.
  static const long long blockLimit = 16 * 1024 * 1024;

  AtomSource(Orvalo::File *file, long long fileLength) : file_(file), fileLength_(fileLength) {}

  long long fileLength() const { return fileLength_; }

  // Up to length bytes at offset; fewer at the end of the file.
  ByteVector read(long long offset, unsigned int length)
  {
    for(const Block *b : { &kept_, &block_ }) {
      if(offset >= b->start && offset - b->start <= b->data.size() &&
         b->data.size() - (offset - b->start) >= length)
        return b->data.mid(static_cast<unsigned int>(offset - b->start), length);
    }
    if(offset < 0 || offset >= fileLength_)
      return ByteVector();
    file_->seek(static_cast<long>(offset));
    return file_->readBlock(length);
  }

  // Reads [offset, offset + length) ahead when it is in the file and small
  // enough; with keep the block stays for good.
  void readAhead(long long offset, long long length, bool keep)
  {
    if(offset < 0 || length <= 0 || length > blockLimit || offset > fileLength_ - length)
      return;
    Block &b = keep ? kept_ : block_;
    file_->seek(static_cast<long>(offset));
    b.data = file_->readBlock(static_cast<unsigned long>(length));
    b.start = offset;
  }

private:
  struct Block
  {
    ByteVector data;
    long long start = 0;
  };

  Orvalo::File *file_;
  long long fileLength_;
  Block kept_;
  Block block_;
};

} // namespace MP4
} // namespace Orvalo

#endif
