#ifndef ORVALO_ID3V2HEADER_H
#define ORVALO_ID3V2HEADER_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"

namespace Orvalo {
namespace ID3v2 {

//! The 10-byte header that starts every ID3v2 tag.
/*!
 * "ID3", major version, revision, flags (bit 7 unsynchronisation, bit 6
 * extended header, bit 5 experimental, bit 4 footer present) and the
 * synch-safe size of everything after the header except the footer.
 *
 * The identifier is not checked by parsing; callers look for "ID3" first.
 */
class ORVALO_EXPORT Header
{
public:
  //! Version 4, no flags, size 0.
  Header();
  //! The defaults, then parsed from \a data.
  explicit Header(const ByteVector &data);
  virtual ~Header();

  Header(const Header &) = delete;
  Header &operator=(const Header &) = delete;

  //! The major version: 2, 3 or 4 (any byte read is kept).
  unsigned int majorVersion() const;
  //! Sets the major version that render() writes.
  void setMajorVersion(unsigned int version);
  //! The revision number; 0 for every tag written.
  unsigned int revisionNumber() const;

  //! True when the tag is unsynchronised (read only; never written).
  bool unsynchronisation() const;
  //! True when an extended header follows (read only; never written).
  bool extendedHeader() const;
  //! True when the tag is marked experimental.
  bool experimentalIndicator() const;
  //! True when a footer follows the frames (read only; never written).
  bool footerPresent() const;

  //! Extended header, frames and padding; the header and footer excluded.
  unsigned int tagSize() const;
  //! Sets the size written by render(): extended header, frames and padding.
  void setTagSize(unsigned int size);

  //! The bytes the whole tag occupies: header, tagSize() and the footer.
  unsigned int completeTagSize() const;

  //! 10.
  static unsigned int size();
  //! "ID3".
  static ByteVector fileIdentifier();

  //! Parses \a data; fewer than 10 bytes change nothing.
  void setData(const ByteVector &data);

  //! The header as written: revision 0, and of the flags only the
  //! experimental indicator.  Tags are written without unsynchronisation,
  //! extended header or footer, so those flags are cleared here too.
  ByteVector render() const;

protected:
  //! A size field with any top bit set is not synch-safe: the size becomes
  //! 0 and the other fields keep their values.
  void parse(const ByteVector &data);

private:
  class HeaderPrivate;
  HeaderPrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
