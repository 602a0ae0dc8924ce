#ifndef ORVALO_TESTS_APE_APETESTFILE_H
#define ORVALO_TESTS_APE_APETESTFILE_H

#include "orvalo/core/bytevectorstream.h"
#include "support/barefile.h"

// Reads an APE tag at a known offset from a path or from bytes.
using TestUtil::BareFile;

// One item as the format lays it out.
inline Orvalo::ByteVector itemBytes(const Orvalo::ByteVector &key, const Orvalo::ByteVector &value,
                                    unsigned int flags = 0)
{
  using Orvalo::ByteVector;
  return ByteVector::fromUInt(value.size(), false) + ByteVector::fromUInt(flags, false) + key +
         ByteVector('\0') + value;
}

// A header or footer block.
inline Orvalo::ByteVector footerBytes(unsigned int tagSize, unsigned int itemCount,
                                      unsigned int flags = 0, unsigned int version = 2000)
{
  using Orvalo::ByteVector;
  return ByteVector("APETAGEX") + ByteVector::fromUInt(version, false) +
         ByteVector::fromUInt(tagSize, false) + ByteVector::fromUInt(itemCount, false) +
         ByteVector::fromUInt(flags, false) + ByteVector(8, '\0');
}

// Bytes held in memory and a File over them.
struct MemoryFile
{
  explicit MemoryFile(const Orvalo::ByteVector &data) : stream(data), file(&stream) {}
  Orvalo::ByteVectorStream stream;
  BareFile file;
};

#endif
