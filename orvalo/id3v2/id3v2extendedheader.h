#ifndef ORVALO_ID3V2EXTENDEDHEADER_H
#define ORVALO_ID3V2EXTENDEDHEADER_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"

namespace Orvalo {
namespace ID3v2 {

//! The optional extended header between the tag header and the first frame.
/*!
 * Only its size is kept, so that readers can skip it; its flags, CRC and
 * restrictions are not interpreted.
 *
 * Version 2.4 stores the size of the whole extended header as a synch-safe
 * integer.  Version 2.3 stores a plain 32-bit integer that leaves out the
 * four size bytes themselves.  size() is the number of bytes to skip in both
 * cases.
 */
class ORVALO_EXPORT ExtendedHeader
{
public:
  //! An empty extended header of size 0.
  ExtendedHeader();
  virtual ~ExtendedHeader();

  ExtendedHeader(const ExtendedHeader &) = delete;
  ExtendedHeader &operator=(const ExtendedHeader &) = delete;

  //! The bytes the extended header occupies, its size field included.
  unsigned int size() const;

  //! Parses \a data, the tag body behind the header, as version 2.4.
  void setData(const ByteVector &data);

  //! Parses \a data as an extended header of the tag version \a majorVersion.
  void setData(const ByteVector &data, unsigned int majorVersion);

protected:
  //! Reads the extended header of version 2.4 from \a data.
  void parse(const ByteVector &data);

private:
  class ExtendedHeaderPrivate;
  ExtendedHeaderPrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
