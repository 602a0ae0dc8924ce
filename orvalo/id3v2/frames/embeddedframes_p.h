#ifndef ORVALO_EMBEDDEDFRAMES_P_H
#define ORVALO_EMBEDDEDFRAMES_P_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/string.h"
#include "orvalo/id3v2/id3v2tag.h"

namespace Orvalo {
namespace ID3v2 {

class Frame;

// The frames a CHAP or CTOC frame carries after its own fields, in order and
// by identifier.  Owns them.
class EmbeddedFrames
{
public:
  // How many CHAP or CTOC frames may be nested inside each other with their
  // embedded frames read.  One nested inside that many keeps its own fields
  // but reads no embedded frames, so that hostile nesting cannot exhaust the
  // stack.
  static const int maxNesting = 4;

  EmbeddedFrames();
  ~EmbeddedFrames();

  const FrameListMap &map() const;
  const FrameList &list() const;
  const FrameList &list(const ByteVector &id) const;

  void add(Frame *frame);
  void remove(Frame *frame, bool del);
  void remove(const ByteVector &id);

  // Replaces the frames by those read from data, a sequence of complete
  // frames in the layout of the given tag version, up to the first that
  // cannot be read.  Inside a frame whose body was inflated (inflated set
  // here or for an enclosing CHAP or CTOC), a compressed frame also ends the
  // list: compression within compression would multiply the inflation
  // ratios, and a few hostile bytes could then fill any memory.
  void parse(const ByteVector &data, unsigned int version, bool inflated);

  // Every frame rendered with the given header version.  Frames a tag would
  // not write either are left out: those without a 4-byte identifier, those
  // flagged for dropping, and those with an empty body, which would end the
  // frame list on the next read.
  ByteVector render(unsigned int version) const;

  // ", sub-frames: [ ID, ID ]", or empty without frames.
  String describe() const;

private:
  EmbeddedFrames(const EmbeddedFrames &) = delete;
  EmbeddedFrames &operator=(const EmbeddedFrames &) = delete;

  void clear();

  FrameListMap frameMap;
  // Not auto-deleting; clear() deletes the frames.
  FrameList frames;
};

// Splits a zero-terminated Latin-1 element identifier off data at *pos and
// moves *pos behind the zero; without a zero the result is empty and *pos
// stays.  The bytes are kept as they are: element identifiers are compared
// and written back, never shown.
ByteVector readElementID(const ByteVector &data, unsigned int *pos);

// The identifier without one trailing zero byte.
ByteVector withoutTerminator(const ByteVector &id);

} // namespace ID3v2
} // namespace Orvalo

#endif
