#ifndef ORVALO_TESTS_APE_APETESTFILE_H
#define ORVALO_TESTS_APE_APETESTFILE_H

#include "orvalo/core/bytevectorstream.h"
#include "support/barefile.h"
#include "support/bytes.h"

// Reads an APE tag at a known offset from a path or from bytes.
using TestUtil::BareFile;

// One item as the format lays it out.
inline Orvalo::ByteVector itemBytes(const Orvalo::ByteVector &key, const Orvalo::ByteVector &value,
                                    unsigned int flags = 0)
{
  using TestUtil::bytes;
  using TestUtil::le32;
  return bytes(le32(value.size())) + bytes(le32(flags)) + key + Orvalo::ByteVector('\0') + value;
}

// A header or footer block.
inline Orvalo::ByteVector footerBytes(unsigned int tagSize, unsigned int itemCount,
                                      unsigned int flags = 0, unsigned int version = 2000)
{
  using TestUtil::bytes;
  using TestUtil::le32;
  return Orvalo::ByteVector("APETAGEX") + bytes(le32(version)) + bytes(le32(tagSize)) +
         bytes(le32(itemCount)) + bytes(le32(flags)) + Orvalo::ByteVector(8, '\0');
}

// Bytes held in memory and a File over them.
struct MemoryFile
{
  explicit MemoryFile(const Orvalo::ByteVector &data) : stream(data), file(&stream) {}
  Orvalo::ByteVectorStream stream;
  BareFile file;
};

#endif
