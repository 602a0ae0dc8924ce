#ifndef ORVALO_MP4_MP4ITEM_H
#define ORVALO_MP4_MP4ITEM_H

#include "orvalo/core/bytevectorlist.h"
#include "orvalo/core/export.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/mp4/mp4atom.h"
#include "orvalo/mp4/mp4coverart.h"

namespace Orvalo {
namespace MP4 {

//! The value of one item of an MP4 tag.
/*!
 * An implicitly shared value holding one kind of content: a scalar (bool,
 * int, unsigned char, unsigned int, long long or a pair of ints), a list of
 * strings, a list of byte vectors or a list of pictures.  The scalar kinds
 * share one store, so an item made from an unsigned int reads back through
 * toInt() as the same number while it is below 2^31, and toBool() and
 * toByte() agree; the list accessors give empty lists for items of other
 * kinds.  Only the default-constructed item is invalid.
 */
class ORVALO_EXPORT Item
{
public:
  //! A pair of numbers, as in track 3 of 12.
  struct IntPair
  {
    int first;
    int second;
  };

  //! An invalid, empty item.
  Item();
  Item(bool value);
  Item(int value);
  Item(unsigned char value);
  Item(unsigned int value);
  Item(long long value);
  Item(int first, int second);
  Item(const StringList &value);
  Item(const ByteVectorList &value);
  Item(const CoverArtList &value);

  Item(const Item &item);
  Item &operator=(const Item &item);
  void swap(Item &item);
  virtual ~Item();

  bool toBool() const;
  int toInt() const;
  unsigned char toByte() const;
  unsigned int toUInt() const;
  long long toLongLong() const;
  IntPair toIntPair() const;
  StringList toStringList() const;
  ByteVectorList toByteVectorList() const;
  CoverArtList toCoverArtList() const;

  //! The data type used for free-form items; DataUndefined unless set.
  AtomDataType atomDataType() const;
  void setAtomDataType(AtomDataType type);

  bool isValid() const;

private:
  void detach();

  class ItemPrivate;
  ItemPrivate *d;
};

} // namespace MP4
} // namespace Orvalo

#endif
