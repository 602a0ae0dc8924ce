#ifndef ORVALO_PRIVATEFRAME_H
#define ORVALO_PRIVATEFRAME_H

#include "orvalo/core/export.h"
#include "orvalo/id3v2/id3v2frame.h"

namespace Orvalo {
namespace ID3v2 {

//! Private data ("PRIV"): bytes only their owner (an identifier, usually a
//! URL or a reverse domain name) understands.  Has no property mapping.
class ORVALO_EXPORT PrivateFrame : public Frame
{
  friend class FrameFactory;

public:
  //! An empty "PRIV" frame.
  PrivateFrame();
  //! Whole frame bytes with a version 2.4 header.
  explicit PrivateFrame(const ByteVector &data);
  ~PrivateFrame() override;

  //! The owner.
  String toString() const override;

  //! The owner identifier, usually a URL or an e-mail address.
  String owner() const;
  //! Sets the owner identifier.
  void setOwner(const String &s);

  //! The private data.
  ByteVector data() const;
  //! Sets the private data.
  void setData(const ByteVector &v);

protected:
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

  //! For the factory: takes ownership of the header read from the tag.
  PrivateFrame(const ByteVector &data, Header *h);

private:
  class PrivateFramePrivate;
  PrivateFramePrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
