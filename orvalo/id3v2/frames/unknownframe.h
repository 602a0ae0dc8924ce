#ifndef ORVALO_UNKNOWNFRAME_H
#define ORVALO_UNKNOWNFRAME_H

#include "orvalo/core/export.h"
#include "orvalo/id3v2/id3v2frame.h"

namespace Orvalo {
namespace ID3v2 {

//! A frame this library does not interpret: its body is kept as read and
//! written back unchanged.  In a property map it is listed as unsupported
//! data "UNKNOWN/" plus its identifier.
//!
//! An encrypted frame cannot be decoded and is always kept as an unknown
//! frame.  Its data() is everything behind the frame header, including the
//! bytes that the encryption, grouping and data-length flags add, and it is
//! written back encrypted: with those flags set and those bytes laid out for
//! the version the tag is written as.
class ORVALO_EXPORT UnknownFrame : public Frame
{
  friend class FrameFactory;

public:
  //! Whole frame bytes with a version 2.4 header.
  explicit UnknownFrame(const ByteVector &data);
  ~UnknownFrame() override;

  //! Always empty.
  String toString() const override;

  //! Everything behind the frame header, as read.
  ByteVector data() const;

  PropertyMap asProperties() const override;

protected:
  //! For the factory: takes ownership of the header read from the tag.
  UnknownFrame(const ByteVector &data, Header *h);

  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class UnknownFramePrivate;
  UnknownFramePrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
