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
  Footer();
  explicit Footer(const ByteVector &data);
  virtual ~Footer();

  Footer(const Footer &) = delete;
  Footer &operator=(const Footer &) = delete;

  unsigned int version() const;
  bool headerPresent() const;
  bool footerPresent() const;
  bool isHeader() const;

  void setHeaderPresent(bool b) const;

  unsigned int itemCount() const;
  void setItemCount(unsigned int s);

  //! Bytes of the items plus the footer.
  unsigned int tagSize() const;
  void setTagSize(unsigned int size);

  //! tagSize() plus the header when there is one.
  unsigned int completeTagSize() const;

  static unsigned int size();
  static ByteVector fileIdentifier();

  //! Fewer than 32 bytes leave the footer as it is.  The identifier is not
  //! checked here; the caller found the block by it.
  void setData(const ByteVector &data);

  ByteVector renderFooter() const;
  //! Empty when the tag has no header.
  ByteVector renderHeader() const;

protected:
  void parse(const ByteVector &data);
  ByteVector render(bool isHeader) const;

private:
  class FooterPrivate;
  FooterPrivate *d;
};

} // namespace APE
} // namespace Orvalo

#endif
