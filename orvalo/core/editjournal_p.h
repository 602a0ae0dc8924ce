#ifndef ORVALO_EDITJOURNAL_P_H
#define ORVALO_EDITJOURNAL_P_H

#include <cstddef>
#include <vector>

#include "orvalo/core/bytevector.h"

namespace Orvalo {

// The edits of one save, kept in memory against the unchanged original: the
// stream the save sees is a list of pieces, each a range of the original, new
// bytes, or zeros.  Nothing reaches the original until the save is over; then
// the pieces are either written over the original (when the edits only
// overwrote bytes and kept the size) or copied once into a new file.
//
// The edits behave as FileStream's in-place operations do, gaps included: a
// write or an insert beyond the end fills the gap with zeros, and removing
// from beyond the end extends the stream to that point.
class EditJournal
{
public:
  struct Piece
  {
    enum Kind {
      Original,
      Bytes,
      Zeros
    };
    Kind kind;
    // Where an Original piece starts in the original.
    long long source;
    long long length;
    // The bytes of a Bytes piece (a slice that may share its storage).
    ByteVector bytes;
  };

  explicit EditJournal(long long originalLength);

  long long length() const { return m_length; }
  long long originalLength() const { return m_originalLength; }

  // Overwrites from at, extending the stream where the data runs past its end.
  void write(long long at, const ByteVector &data);
  // Puts data in place of replace bytes at start (as IOStream::insert).
  void replace(long long start, long long replace, const ByteVector &data);
  void remove(long long start, long long length);
  void truncate(long long length);

  // Fills out with the bytes from at (fewer at the end); original ranges come
  // from readOriginal(offset, destination, length), which returns the number
  // of bytes it read.
  template <typename Reader>
  size_t read(long long at, char *out, size_t length, Reader readOriginal) const;

  // Whether the edits changed nothing.
  bool isUnchanged() const;
  // Whether the result is the original with some bytes overwritten: same
  // size, and every original byte still at its own offset.
  bool isOverwriteOnly() const;

  const std::vector<Piece> &pieces() const { return m_pieces; }
  // The bytes the journal holds in memory, and the number of its pieces: a
  // save that edits too much is moved to a file instead.
  size_t memoryBytes() const { return m_memoryBytes; }

private:
  // Replaces [start, start + removed) (within the stream) with piece.
  void splice(long long start, long long removed, const Piece *piece);
  // Index of the first piece at or after offset, after splitting the piece
  // that holds it.
  size_t splitAt(long long offset);
  void fillTo(long long offset);

  std::vector<Piece> m_pieces;
  long long m_originalLength;
  long long m_length;
  size_t m_memoryBytes = 0;
};

template <typename Reader>
size_t EditJournal::read(long long at, char *out, size_t length, Reader readOriginal) const
{
  size_t done = 0;
  long long position = 0;
  for(const Piece &p : m_pieces) {
    if(done == length)
      break;
    const long long end = position + p.length;
    if(end > at) {
      const long long from = at - position;
      const size_t n = static_cast<size_t>(
          std::min<long long>(p.length - from, static_cast<long long>(length - done)));
      if(p.kind == Piece::Original) {
        const size_t got = readOriginal(p.source + from, out + done, n);
        done += got;
        at += static_cast<long long>(got);
        if(got < n)
          return done;
      }
      else {
        if(p.kind == Piece::Bytes)
          std::copy(p.bytes.data() + from, p.bytes.data() + from + n, out + done);
        else
          std::fill(out + done, out + done + n, '\0');
        done += n;
        at += static_cast<long long>(n);
      }
    }
    position = end;
  }
  return done;
}

} // namespace Orvalo

#endif
