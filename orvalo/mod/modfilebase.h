#ifndef ORVALO_MODFILEBASE_H
#define ORVALO_MODFILEBASE_H

#include "orvalo/core/export.h"
#include "orvalo/core/file.h"

namespace Orvalo {

class IOStream;
class String;

namespace Mod {

//! The base of the tracker-module files (MOD, S3M, IT, XM).
/*!
 * Modules keep their texts in fixed-size fields of their headers, so the
 * helpers here read and write those fields, and the numbers between them, at
 * the stream's current position, moving it on.  A save overwrites such fields
 * in place and never moves pattern or sample data.
 */
class ORVALO_EXPORT FileBase : public Orvalo::File
{
public:
  ~FileBase() override;

protected:
  //! Opens \a file as File does.
  explicit FileBase(const char *file);
  //! Works on \a stream, which is borrowed.
  explicit FileBase(IOStream *stream);

  //! Reads a field of \a size bytes: the text ends at its first zero byte and
  //! bytes 0xFF read as spaces.  False (and \a s unchanged) when fewer bytes
  //! remain.
  bool readString(String &s, unsigned long size);
  //! Writes \a s as Latin-1, cut or padded with \a padding to exactly \a size
  //! bytes (no terminator when it fills the field).
  bool writeString(const String &s, unsigned long size, char padding = 0);

  //! Fixed-width numbers; L least significant byte first, B most significant
  //! first.  A short read returns false and leaves the target unchanged.
  bool readByte(unsigned char &byte);
  bool readU16L(unsigned short &number);
  bool readU32L(unsigned long &number);
  bool readU16B(unsigned short &number);
  bool readU32B(unsigned long &number);

  //! The writers return false when not every byte reached the file.
  bool writeByte(unsigned char byte);
  bool writeU16L(unsigned short number);
  bool writeU32L(unsigned long number);
  bool writeU16B(unsigned short number);
  bool writeU32B(unsigned long number);
};

} // namespace Mod
} // namespace Orvalo

#endif
