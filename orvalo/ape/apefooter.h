#ifndef ORVALO_APE_APEFOOTER_H
#define ORVALO_APE_APEFOOTER_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"

namespace Orvalo {
namespace APE {

//! The 32-byte block that closes an APE tag and, with the same layout, may
//! open it as its header: "APETAGEX", version, tag size (items + footer, the
//! header not counted), item count, flags and 8 reserved bytes, all numbers
//! little-endian.
class ORVALO_EXPORT Footer
{
public:
  //! A footer of an empty tag: version 0, no header, no items.
  Footer();
  //! A footer parsed from \a data, as setData() does.
  explicit Footer(const ByteVector &data);
  virtual ~Footer();

  Footer(const Footer &) = delete;
  Footer &operator=(const Footer &) = delete;

  //! The APE tag version read: 1000 or 2000 (render() always writes 2000).
  unsigned int version() const;
  //! True when the tag has a header in front of its items.
  bool headerPresent() const;
  //! True unless the flags say the tag has no footer.
  bool footerPresent() const;
  //! True when these 32 bytes are the tag's header rather than its footer.
  bool isHeader() const;

  //! Sets whether render() announces and renderHeader() writes a header.
  void setHeaderPresent(bool b) const;

  //! The number of items.
  unsigned int itemCount() const;
  //! Sets the number of items that render() writes.
  void setItemCount(unsigned int s);

  //! Bytes of the items plus the footer.
  unsigned int tagSize() const;
  //! Sets the size that render() writes: the items plus the footer.
  void setTagSize(unsigned int size);

  //! tagSize() plus the header when there is one.
  unsigned int completeTagSize() const;

  //! 32, the size of a header or footer.
  static unsigned int size();
  //! "APETAGEX", the first 8 bytes of a header or footer.
  static ByteVector fileIdentifier();

  //! Fewer than 32 bytes leave the footer as it is.  The identifier is not
  //! checked here; the caller found the block by it.
  void setData(const ByteVector &data);

  //! The footer: 32 bytes.
  ByteVector renderFooter() const;
  //! Empty when the tag has no header.
  ByteVector renderHeader() const;

protected:
  //! Reads the fields from the first 32 bytes of \a data.
  void parse(const ByteVector &data);
  //! The 32 bytes as a header or as a footer.
  ByteVector render(bool isHeader) const;

private:
  class FooterPrivate;
  FooterPrivate *d;
};

} // namespace APE
} // namespace Orvalo

#endif
