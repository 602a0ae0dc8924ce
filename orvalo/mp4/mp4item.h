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
    //! The first number, such as the track.
    int first;
    //! The second number, such as the track count; 0 when unknown.
    int second;
  };

  //! An invalid, empty item.
  Item();
  //! A flag item.
  Item(bool value);
  //! A number item.
  Item(int value);
  //! A one-byte number item.
  Item(unsigned char value);
  //! An unsigned number item.
  Item(unsigned int value);
  //! A 64-bit number item.
  Item(long long value);
  //! A pair item, such as track \a first of \a second.
  Item(int first, int second);
  //! A text item with \a value.
  Item(const StringList &value);
  //! A binary item with \a value.
  Item(const ByteVectorList &value);
  //! A picture item with \a value.
  Item(const CoverArtList &value);

  //! A copy sharing the value of \a item.
  Item(const Item &item);
  //! Shares the value of \a item.
  Item &operator=(const Item &item);
  //! Exchanges the contents of the two items.
  void swap(Item &item);
  virtual ~Item();

  //! The number as a flag; false for items of another kind.
  bool toBool() const;
  //! The number; 0 for items of another kind.
  int toInt() const;
  //! The number's low byte; 0 for items of another kind.
  unsigned char toByte() const;
  //! The number as unsigned; 0 for items of another kind.
  unsigned int toUInt() const;
  //! The number as 64 bits; 0 for items of another kind.
  long long toLongLong() const;
  //! The pair; 0 and 0 for items of another kind.
  IntPair toIntPair() const;
  //! The texts; empty for items of another kind.
  StringList toStringList() const;
  //! The binary values; empty for items of another kind.
  ByteVectorList toByteVectorList() const;
  //! The pictures; empty for items of another kind.
  CoverArtList toCoverArtList() const;

  //! The data type used for free-form items; DataUndefined unless set.
  AtomDataType atomDataType() const;
  //! Sets the data type written for a free-form item.
  void setAtomDataType(AtomDataType type);

  //! False for an item made by the default constructor.
  bool isValid() const;

private:
  void detach();

  class ItemPrivate;
  ItemPrivate *d;
};

} // namespace MP4
} // namespace Orvalo

#endif
