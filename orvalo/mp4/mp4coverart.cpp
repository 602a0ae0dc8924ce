/*
 * Keeps a picture's format and bytes in one reference-counted record that copies point to. Nothing
 * changes the record after construction, so sharing needs no detach step.
 */
#include "orvalo/mp4/mp4coverart.h"

#include <utility>

#include "orvalo/core/refcounter.h"

namespace Orvalo {
namespace MP4 {

class CoverArt::CoverArtPrivate : public RefCounter
{
public:
  CoverArtPrivate(Format f, const ByteVector &bytes) : format(f), data(bytes) {}

  Format format;
  ByteVector data;
};

CoverArt::CoverArt(Format format, const ByteVector &data) : d(new CoverArtPrivate(format, data)) {}

CoverArt::CoverArt(const CoverArt &item) : d(item.d) { d->ref(); }

CoverArt &CoverArt::operator=(const CoverArt &item)
{
  // The temporary takes its reference before the old record is let go, so self-assignment cannot
  // free it.
  CoverArt(item).swap(*this);
  return *this;
}

void CoverArt::swap(CoverArt &item) { std::swap(d, item.d); }

CoverArt::~CoverArt()
{
  if(d->deref())
    delete d;
}

CoverArt::Format CoverArt::format() const { return d->format; }

ByteVector CoverArt::data() const { return d->data; }

bool CoverArt::operator==(const CoverArt &other) const
{
  // A shared record is equal without comparing the image bytes.
  return d == other.d || (d->format == other.d->format && d->data == other.d->data);
}

} // namespace MP4
} // namespace Orvalo
