#ifndef ORVALO_ID3V2SEARCH_P_H
#define ORVALO_ID3V2SEARCH_P_H

namespace Orvalo {

class ByteVector;
class File;

namespace ID3v2 {

//! Where a format's audio starts, as the search for an ID3v2 tag behind
//! leading junk needs to know it: a tag counts only when no audio comes first.
class AudioStart
{
public:
  virtual ~AudioStart() = default;
  //! The byte every start of the audio begins with; the search jumps from
  //! one to the next.
  virtual unsigned char firstByte() const = 0;
  //! How many bytes behind a candidate startsAt() wants in memory.
  virtual unsigned int lookahead() const = 0;
  //! Whether the audio starts at buffer[i], file offset base + i.  The
  //! buffer may be shorter than the lookahead (at the end of the file, or
  //! empty for the check at offset 0); then the test reads the file.
  virtual bool startsAt(File *file, const ByteVector &buffer, unsigned int i, long base) const = 0;
};

//! Offset of the ID3v2 tag at the start of \a file or behind leading junk,
//! or -1.  Behind junk the identifier must start within the first \a window
//! bytes (negative: anywhere), and no start of audio may come before it.
long findTag(File *file, long window, const AudioStart &audio);

} // namespace ID3v2
} // namespace Orvalo

#endif
