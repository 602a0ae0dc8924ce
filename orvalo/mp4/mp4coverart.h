#ifndef ORVALO_MP4_MP4COVERART_H
#define ORVALO_MP4_MP4COVERART_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/list.h"

namespace Orvalo {
namespace MP4 {

//! One picture of a "covr" item: its image format and bytes.
/*!
 * An implicitly shared value: copies share the bytes.  The format is the
 * data type of the "data" atom that holds the picture; nothing else (no
 * picture type, no description) is stored.
 */
class ORVALO_EXPORT CoverArt
{
public:
  //! The data type numbers of the image formats.
  enum Format {
    JPEG = 13,
    PNG = 14,
    BMP = 27,
    GIF = 12,
    Unspecified = 0
  };

  //! A picture of \a format with the image bytes \a data.
  CoverArt(Format format, const ByteVector &data);
  //! A copy sharing the bytes of \a item.
  CoverArt(const CoverArt &item);
  //! Shares the bytes of \a item.
  CoverArt &operator=(const CoverArt &item);
  //! Exchanges the contents of the two pictures.
  void swap(CoverArt &item);
  virtual ~CoverArt();

  //! The image format as stored.
  Format format() const;
  //! The image bytes.
  ByteVector data() const;

  //! Same format and bytes.
  bool operator==(const CoverArt &other) const;

private:
  class CoverArtPrivate;
  CoverArtPrivate *d;
};

//! Pictures of a "covr" item, in order.
typedef List<CoverArt> CoverArtList;

} // namespace MP4
} // namespace Orvalo

#endif
