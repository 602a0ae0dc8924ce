#ifndef ORVALO_TAGUTILS_P_H
#define ORVALO_TAGUTILS_P_H

#include "orvalo/core/bytevector.h"

namespace Orvalo {

class File;
class IOStream;

// Probes for tags at the fixed places where they sit in a file.  Offsets are
// absolute; -1 means that no tag is there.  The probes leave the file's
// position behind the bytes they read.
namespace Utils {

//! Offset of an ID3v1 "TAG" block in the last 128 bytes, or -1.
long findID3v1(File *file);

//! 0 when the file starts with an ID3v2 header, otherwise -1.
long findID3v2(File *file);

//! Offset of an APE footer that ends at \a id3v1Offset, or at the end of the
//! file when \a id3v1Offset is negative; -1 when there is none.
long findAPE(File *file, long id3v1Offset);

//! Up to \a length bytes from the start of \a stream, or from behind one
//! leading ID3v2 tag when \a skipLeadingID3v2 is set.  \a startOffset, when
//! given, receives the offset they were read from.  The stream's position is
//! restored.
ByteVector readHeader(IOStream *stream, unsigned int length, bool skipLeadingID3v2,
                      long *startOffset = nullptr);

} // namespace Utils
} // namespace Orvalo

#endif
