/*
 * Stores an item's value in one reference-counted record that copies share. A value constructor
 * fills just one of the record's stores and the others keep their empty defaults, which is what
 * accessors of another kind return, with no kind tag to check. Only setAtomDataType() changes an
 * existing record, and it detaches first so that other copies keep their type.
 */
#include "orvalo/mp4/mp4item.h"

#include <utility>

#include "orvalo/core/recordpool_p.h"
#include "orvalo/core/refcounter.h"

namespace Orvalo {
namespace MP4 {

class Item::ItemPrivate : public RefCounter, public PooledRecord
{
public:
  bool valid = true;
  AtomDataType atomDataType = DataUndefined;
  // The one store of every scalar kind.
  long long scalar = 0;
  IntPair pair = { 0, 0 };
  StringList strings;
  ByteVectorList byteVectors;
  CoverArtList pictures;
};

Item::Item() : d(new ItemPrivate()) { d->valid = false; }

Item::Item(bool value) : d(new ItemPrivate()) { d->scalar = value ? 1 : 0; }

Item::Item(int value) : d(new ItemPrivate()) { d->scalar = value; }

Item::Item(unsigned char value) : d(new ItemPrivate()) { d->scalar = value; }

Item::Item(unsigned int value) : d(new ItemPrivate()) { d->scalar = value; }

Item::Item(long long value) : d(new ItemPrivate()) { d->scalar = value; }

Item::Item(int first, int second) : d(new ItemPrivate()) { d->pair = { first, second }; }

Item::Item(const StringList &value) : d(new ItemPrivate()) { d->strings = value; }

Item::Item(const ByteVectorList &value) : d(new ItemPrivate()) { d->byteVectors = value; }

Item::Item(const CoverArtList &value) : d(new ItemPrivate()) { d->pictures = value; }

Item::Item(const Item &item) : d(item.d) { d->ref(); }

Item &Item::operator=(const Item &item)
{
  Item(item).swap(*this);
  return *this;
}

void Item::swap(Item &item) { std::swap(d, item.d); }

Item::~Item()
{
  if(d->deref())
    delete d;
}

// Tests the low byte alone to agree with toByte(): an item made from 256 gives false here and 0
// there.
bool Item::toBool() const { return (d->scalar & 0xff) != 0; }

// Keeps the low 32 bits, so an item made from the unsigned 3000000000 reads back as -1294967296.
int Item::toInt() const { return static_cast<int>(d->scalar); }

unsigned char Item::toByte() const { return static_cast<unsigned char>(d->scalar); }

unsigned int Item::toUInt() const { return static_cast<unsigned int>(d->scalar); }

long long Item::toLongLong() const { return d->scalar; }

Item::IntPair Item::toIntPair() const { return d->pair; }

StringList Item::toStringList() const { return d->strings; }

ByteVectorList Item::toByteVectorList() const { return d->byteVectors; }

CoverArtList Item::toCoverArtList() const { return d->pictures; }

AtomDataType Item::atomDataType() const { return d->atomDataType; }

void Item::setAtomDataType(AtomDataType type)
{
  detach();
  d->atomDataType = type;
}

bool Item::isValid() const { return d->valid; }

void Item::detach()
{
  if(d->count() > 1) {
    // Copied while this item still holds its reference, so the source cannot go away meanwhile.
    ItemPrivate *copy = new ItemPrivate(*d);
    // Another owner may have let go since the count was read, which makes this the last reference
    // and the old record ours to delete.
    if(d->deref())
      delete d;
    d = copy;
  }
}

} // namespace MP4
} // namespace Orvalo
