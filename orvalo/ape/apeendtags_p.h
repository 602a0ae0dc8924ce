#ifndef ORVALO_APEENDTAGS_P_H
#define ORVALO_APEENDTAGS_P_H

#include "orvalo/core/tagregion_p.h"

#include <functional>

namespace Orvalo {

class ByteVector;
class File;

namespace APE {

class Tag;

// The tags at the end of a file: an APE tag, and an ID3v1 block behind it,
// as MPEG, Monkey's Audio, Musepack, WavPack and TrueAudio files keep them.
// Finds them, decides whether to believe the APE tag's size, and writes and
// removes them, keeping both regions up to date.  The file class keeps the
// tag objects and says where its audio lies.
class EndTags
{
public:
  TagRegion ape;
  TagRegion id3v1;

  // Finds the ID3v1 block in the last 128 bytes.  None where an APE footer
  // ends the file: then those bytes, even when they start with "TAG", are
  // part of the APE items or of the audio in front of a short APE tag, while
  // an ID3v1 block would have to hold "APETAGEX" in its comment.
  void findID3v1(Orvalo::File *file);

  // Whether the stream holds audio in [from, to).
  using AudioTest = std::function<bool(long long from, long long to)>;

  // Reads the APE tag whose footer ends at the ID3v1 block, or at the end of
  // the file.  Its size is believed when the range it gives starts at or
  // behind \a audioStart, or at least at \a floor (reaching into a leading
  // tag whose own size is then wrong, but not into its header), holds no
  // audio, and covers at least the footer.  A tag not believed is left in
  // the file as data.  Returns the tag, owned by the caller, or null.
  Tag *readAPE(Orvalo::File *file, long long audioStart, long long floor,
               const AudioTest &holdsAudio);

  // Where the end tags start (the APE tag, else the ID3v1 block), or -1.
  long long start() const;

  // A block in front of the end tags changed size.
  void shiftBehind(const TagRegion &changed, long long diff);

  // Write \a data (a rendered tag) over the old tag, or where a new one
  // goes: ID3v1 at the end of the file, APE in front of the ID3v1 block or
  // at the end.  False when the stream refused a write.
  bool writeID3v1(Orvalo::File *file, const ByteVector &data);
  bool writeAPE(Orvalo::File *file, const ByteVector &data);

  // Writes both as one block over the old end tags: \a apeData (a rendered
  // APE tag) in front of \a id3v1Data (a rendered ID3v1 block); an empty one
  // removes that tag.  Nothing lies behind the end tags, so nothing moves:
  // the block is written in place and the file ends behind it.  False when
  // the stream refused a write.
  bool write(Orvalo::File *file, const ByteVector &apeData, const ByteVector &id3v1Data);

  // Remove the tag from the file, when there is one.  False when the stream
  // refused.
  bool removeID3v1(Orvalo::File *file);
  bool removeAPE(Orvalo::File *file);
};

} // namespace APE
} // namespace Orvalo

#endif
