/*
 * Stores the price, purchase date and seller of an "OWNE" frame and converts them to and from its
 * field bytes. Parsing walks the fields in order: the price ends at a terminator, the date has a
 * fixed width, and the seller takes the rest. Rendering must keep exactly this layout, because
 * nothing but position separates the date from the seller.
 */
#include "orvalo/id3v2/frames/ownershipframe.h"

#include "orvalo/core/recordpool_p.h"
#include "orvalo/id3v2/id3v2frame_p.h"
#include "orvalo/id3v2/id3v2tag.h"

using namespace Orvalo;
using namespace ID3v2;

namespace {
// Shared by parseFields and renderFields, so that both place the start of the seller at the same
// offset.
const unsigned int dateSize = 8;
} // namespace

class OwnershipFrame::OwnershipFramePrivate : public PooledRecord
{
public:
  String::Type textEncoding = String::Latin1;
  String pricePaid;
  String datePurchased;
  String seller;
};

OwnershipFrame::OwnershipFrame(String::Type encoding) : Frame("OWNE"), d(new OwnershipFramePrivate)
{
  d->textEncoding = encoding;
}

OwnershipFrame::OwnershipFrame(const ByteVector &data) : Frame(data), d(new OwnershipFramePrivate)
{
  setData(data);
}

OwnershipFrame::OwnershipFrame(const ByteVector &data, Header *h) :
  Frame(h), d(new OwnershipFramePrivate)
{
  parseFields(fieldData(data));
}

OwnershipFrame::~OwnershipFrame() { delete d; }

String OwnershipFrame::toString() const
{
  return "pricePaid=" + d->pricePaid + " datePurchased=" + d->datePurchased +
         " seller=" + d->seller;
}

String OwnershipFrame::pricePaid() const { return d->pricePaid; }

void OwnershipFrame::setPricePaid(const String &pricePaid) { d->pricePaid = pricePaid; }

String OwnershipFrame::datePurchased() const { return d->datePurchased; }

void OwnershipFrame::setDatePurchased(const String &datePurchased)
{
  d->datePurchased = datePurchased;
}

String OwnershipFrame::seller() const { return d->seller; }

void OwnershipFrame::setSeller(const String &seller) { d->seller = seller; }

String::Type OwnershipFrame::textEncoding() const { return d->textEncoding; }

void OwnershipFrame::setTextEncoding(String::Type encoding) { d->textEncoding = encoding; }

void OwnershipFrame::parseFields(const ByteVector &data)
{
  // encoding (1), price paid (Latin-1, terminated), date (8), seller
  if(data.isEmpty())
    return;

  d->textEncoding = static_cast<String::Type>(static_cast<unsigned char>(data[0]));
  int pos = 1;
  d->pricePaid = readStringField(data, String::Latin1, &pos);

  // Input that ends before a full date keeps the encoding and price already read, while date and
  // seller stay unchanged.
  if(data.size() - pos < dateSize)
    return;
  d->datePurchased = String(data.mid(pos, dateSize), String::Latin1);
  pos += dateSize;

  const ByteVector seller = data.mid(pos);
  // The seller has no terminator, so each branch decodes all remaining bytes. Latin-1 goes through
  // the string handler of Tag instead of a plain String conversion.
  if(d->textEncoding == String::Latin1)
    d->seller = Tag::latin1StringHandler()->parse(seller);
  else if(d->textEncoding == String::UTF16)
    d->seller = decodeUTF16Field(seller);
  else
    d->seller = String(seller, d->textEncoding);
}

ByteVector OwnershipFrame::renderFields() const
{
  // Only the seller is checked, since price and date are written as Latin-1 whatever the encoding.
  const String::Type encoding = checkTextEncoding(StringList(d->seller), d->textEncoding);

  ByteVector v;
  v.append(static_cast<char>(encoding));
  v.append(d->pricePaid.data(String::Latin1));
  v.append(textDelimiter(String::Latin1));
  // "2024" becomes four digits and four zero bytes, and "2024-01-15" is cut to "2024-01-".
  v.append(d->datePurchased.data(String::Latin1).mid(0, dateSize).resize(dateSize, 0));
  v.append(d->seller.data(encoding));
  return v;
}
