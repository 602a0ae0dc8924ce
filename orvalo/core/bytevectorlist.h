#ifndef ORVALO_BYTEVECTORLIST_H
#define ORVALO_BYTEVECTORLIST_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/list.h"

namespace Orvalo {

//! A list of byte vectors with a splitter and a joiner.
class ORVALO_EXPORT ByteVectorList : public List<ByteVector>
{
public:
  //! An empty list.
  ByteVectorList();
  //! A copy sharing the vectors of \a l.
  ByteVectorList(const ByteVectorList &l);
  //! The vectors of \a init, in order.
  ByteVectorList(std::initializer_list<ByteVector> init);
  ~ByteVectorList() override;
  //! Shares the vectors of \a l.
  ByteVectorList &operator=(const ByteVectorList &l);

  //! Splits v at each occurrence of pattern found with the given alignment.
  //! A leading separator gives an empty first piece and adjacent separators
  //! empty pieces, but a trailing separator adds no empty last piece.  With
  //! max > 0 the list holds at most max pieces, the last one the unsplit rest.
  //! The pieces share v's storage.
  static ByteVectorList split(const ByteVector &v, const ByteVector &pattern, int byteAlign = 1);
  //! As split() above, with at most \a max pieces when \a max is above 0.
  static ByteVectorList split(const ByteVector &v, const ByteVector &pattern, int byteAlign,
                              int max);

  //! The elements with separator between consecutive ones.
  ByteVector toByteVector(const ByteVector &separator = ByteVector()) const;
};

} // namespace Orvalo

#endif
