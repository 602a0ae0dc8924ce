#ifndef ORVALO_OWNERSHIPFRAME_H
#define ORVALO_OWNERSHIPFRAME_H

#include "orvalo/core/export.h"
#include "orvalo/id3v2/id3v2frame.h"

namespace Orvalo {
namespace ID3v2 {

//! Ownership ("OWNE"): what was paid for the file, when and to whom.  Has no
//! property mapping.
class ORVALO_EXPORT OwnershipFrame : public Frame
{
  friend class FrameFactory;

public:
  //! An empty "OWNE" frame whose text fields are written in \a encoding.
  explicit OwnershipFrame(String::Type encoding = String::Latin1);
  //! Whole frame bytes with a version 2.4 header.
  explicit OwnershipFrame(const ByteVector &data);
  ~OwnershipFrame() override;

  //! "pricePaid=... datePurchased=... seller=...".
  String toString() const override;

  //! Date of purchase, 8 characters YYYYMMDD.  It is written as exactly 8
  //! bytes: a longer date is cut and a shorter one padded with zero bytes,
  //! since the seller follows it without a separator.
  String datePurchased() const;
  //! Sets the date of purchase (YYYYMMDD).
  void setDatePurchased(const String &datePurchased);

  //! A currency code followed by the amount, e.g. "USD9.99".
  String pricePaid() const;
  //! Sets the price paid.
  void setPricePaid(const String &pricePaid);

  //! The seller's name.
  String seller() const;
  //! Sets the seller's name.
  void setSeller(const String &seller);

  //! The encoding of the seller's name.
  String::Type textEncoding() const;
  //! Sets the encoding the seller's name is written in.
  void setTextEncoding(String::Type encoding);

protected:
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

  //! For the factory: takes ownership of the header read from the tag.
  OwnershipFrame(const ByteVector &data, Header *h);

private:
  class OwnershipFramePrivate;
  OwnershipFramePrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
