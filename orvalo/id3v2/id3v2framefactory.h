#ifndef ORVALO_ID3V2FRAMEFACTORY_H
#define ORVALO_ID3V2FRAMEFACTORY_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/string.h"
#include "orvalo/id3v2/id3v2frame.h"

namespace Orvalo {
namespace ID3v2 {

class Header;
class Tag;

//! Turns the raw bytes of one frame into an object of the right frame class.
//!
//! It checks the frame header, undoes version 2.4 per-frame
//! unsynchronisation, and translates identifiers of versions 2.2 and 2.3 to
//! their 2.4 equivalents; frames that have none are kept as UnknownFrame and
//! flagged so that the tag writer drops them.  Encrypted frames are kept as
//! UnknownFrame too.  Genre frames are normalised ("(17)Rock" becomes
//! "Rock").  After a whole tag has been read, rebuildAggregateFrames() joins
//! the separate year, date and time frames of older versions into one 2.4
//! recording time.
//!
//! Subclasses may override updateFrame() to translate identifiers
//! differently.
class ORVALO_EXPORT FrameFactory
{
public:
  //! The process-wide factory, alive as long as the library is loaded.
  static FrameFactory *instance();

  //! A new frame made from \a data, which starts at a frame header and
  //! reaches to the end of the tag's frames; null when the bytes do not hold
  //! a valid frame.  The caller owns the frame.
  Frame *createFrame(const ByteVector &data, const Header *tagHeader) const;
  //! As above; the header is not changed.
  Frame *createFrame(const ByteVector &data, Header *tagHeader) const;
  //! As above, for a tag of major version \a version (pass it as unsigned,
  //! 4U: a plain int would be ambiguous with the bool form) without flags.
  Frame *createFrame(const ByteVector &data, unsigned int version) const;
  //! Version 2.4 when \a synchSafeInts is true, 2.3 when false.
  Frame *createFrame(const ByteVector &data, bool synchSafeInts) const;

  //! Builds the 2.4 recording time (TDRC) from the year, date and time
  //! frames of a version 2.3 or older tag.  Called by the tag after reading.
  void rebuildAggregateFrames(Tag *tag) const;

  //! The encoding forced on frames this factory creates, once
  //! setDefaultTextEncoding() was called; Latin1 before.
  String::Type defaultTextEncoding() const;
  //! From now on every text-bearing frame this factory creates, and every
  //! frame a tag using it creates for its setters, gets \a encoding.
  void setDefaultTextEncoding(String::Type encoding);

protected:
  //! A factory with the default text encoding; for subclasses.
  FrameFactory();
  virtual ~FrameFactory();

  //! Translates the identifier of a version 2.2 or 2.3 frame header to 2.4
  //! (and the misspelt 2.4 "TRDC" to "TDRC").  Returns false when the frame
  //! has no 2.4 equivalent.
  virtual bool updateFrame(Frame::Header *header) const;

private:
  FrameFactory(const FrameFactory &) = delete;
  FrameFactory &operator=(const FrameFactory &) = delete;

  class FrameFactoryPrivate;
  FrameFactoryPrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
