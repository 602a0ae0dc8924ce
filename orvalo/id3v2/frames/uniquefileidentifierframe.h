#ifndef ORVALO_UNIQUEFILEIDENTIFIERFRAME_H
#define ORVALO_UNIQUEFILEIDENTIFIERFRAME_H

#include "orvalo/core/export.h"
#include "orvalo/id3v2/id3v2frame.h"

namespace Orvalo {
namespace ID3v2 {

class Tag;

//! Unique file identifier ("UFID"): an identifier of the recording in the
//! database named by the owner.  The one MusicBrainz writes maps to the
//! property "MUSICBRAINZ_TRACKID"; any other is unsupported data
//! "UFID/" plus the owner.
class ORVALO_EXPORT UniqueFileIdentifierFrame : public Frame
{
  friend class FrameFactory;

public:
  //! A "UFID" frame: identifier \a id issued by \a owner.
  UniqueFileIdentifierFrame(const String &owner, const ByteVector &id);
  //! Whole frame bytes with a version 2.4 header.
  explicit UniqueFileIdentifierFrame(const ByteVector &data);
  ~UniqueFileIdentifierFrame() override;

  //! Empty: the identifier is binary.
  String toString() const override;

  //! The owner that issued the identifier, usually a URL.
  String owner() const;
  //! Sets the owner.
  void setOwner(const String &s);

  //! The identifier bytes.
  ByteVector identifier() const;
  //! Sets the identifier bytes.
  void setIdentifier(const ByteVector &v);

  PropertyMap asProperties() const override;

  //! The owner MusicBrainz gives its track identifiers.
  static const String musicBrainzOwner;

  //! The first UFID frame of the tag with exactly this owner, or null.
  static UniqueFileIdentifierFrame *findByOwner(const Tag *tag, const String &o);

protected:
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

  //! For the factory: takes ownership of the header read from the tag.
  UniqueFileIdentifierFrame(const ByteVector &data, Header *h);

private:
  class UniqueFileIdentifierFramePrivate;
  UniqueFileIdentifierFramePrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
