#ifndef ORVALO_ID3V2FOOTER_H
#define ORVALO_ID3V2FOOTER_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"

namespace Orvalo {
namespace ID3v2 {

class Header;

//! The optional 10-byte footer of a version 2.4 tag: a copy of the header
//! with the identifier "3DI", so that a tag can be found from its end.
class ORVALO_EXPORT Footer
{
public:
  //! A footer; it holds nothing of its own.
  Footer();
  virtual ~Footer();

  Footer(const Footer &) = delete;
  Footer &operator=(const Footer &) = delete;

  //! 10.
  static unsigned int size();

  //! The footer matching \a header (see Header::render()); empty for null.
  ByteVector render(const Header *header) const;

private:
  class FooterPrivate;
  FooterPrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
