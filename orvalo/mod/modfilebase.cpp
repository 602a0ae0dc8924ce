/*
 * Moves fixed-size texts and numbers between a module file and its callers at the current stream
 * position. The readers fetch a whole block and check its size before they assign, so a short read
 * leaves the target alone. The writers build the exact bytes first and pass on the result of
 * writeBlock(). Callers must seek to the field beforehand.
 */
#include "orvalo/mod/modfilebase.h"

#include "orvalo/core/bytevector.h"
#include "orvalo/core/string.h"
#include "orvalo/mod/modutils_p.h"

using namespace Orvalo;
using namespace Orvalo::Mod;

FileBase::FileBase(const char *file) : Orvalo::File(file) {}

FileBase::FileBase(IOStream *stream) : Orvalo::File(stream) {}

FileBase::~FileBase() = default;

bool FileBase::readString(String &s, unsigned long size)
{
  const ByteVector data = readBlock(size);
  if(data.size() != size)
    return false;
  s = fieldText(data);
  return true;
}

bool FileBase::writeString(const String &s, unsigned long size, char padding)
{
  // The text "AB" in a field of 4 with padding 0 becomes the bytes 41 42 00 00.
  return writeBlock(fieldBytes(s, static_cast<unsigned int>(size), padding));
}

bool FileBase::readByte(unsigned char &byte)
{
  const ByteVector data = readBlock(1);
  if(data.size() != 1)
    return false;
  byte = static_cast<unsigned char>(data[0]);
  return true;
}

bool FileBase::readU16L(unsigned short &number)
{
  const ByteVector data = readBlock(2);
  if(data.size() != 2)
    return false;
  // The flag asks for the most significant byte first; with false, the bytes 34 12 give 0x1234.
  number = data.toUShort(0, false);
  return true;
}

bool FileBase::readU32L(unsigned long &number)
{
  const ByteVector data = readBlock(4);
  if(data.size() != 4)
    return false;
  number = data.toUInt(0, false);
  return true;
}

bool FileBase::readU16B(unsigned short &number)
{
  const ByteVector data = readBlock(2);
  if(data.size() != 2)
    return false;
  number = data.toUShort(0, true);
  return true;
}

bool FileBase::readU32B(unsigned long &number)
{
  const ByteVector data = readBlock(4);
  if(data.size() != 4)
    return false;
  number = data.toUInt(0, true);
  return true;
}

bool FileBase::writeByte(unsigned char byte)
{
  return writeBlock(ByteVector(1, static_cast<char>(byte)));
}

bool FileBase::writeU16L(unsigned short number)
{
  return writeBlock(ByteVector::fromShort(static_cast<short>(number), false));
}

bool FileBase::writeU32L(unsigned long number)
{
  // Where unsigned long is wider than unsigned int, the cast keeps only the low bits that fit the
  // field.
  return writeBlock(ByteVector::fromUInt(static_cast<unsigned int>(number), false));
}

bool FileBase::writeU16B(unsigned short number)
{
  return writeBlock(ByteVector::fromShort(static_cast<short>(number), true));
}

bool FileBase::writeU32B(unsigned long number)
{
  return writeBlock(ByteVector::fromUInt(static_cast<unsigned int>(number), true));
}
