#ifndef ORVALO_ASF_ASFOBJECTS_P_H
#define ORVALO_ASF_ASFOBJECTS_P_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorlist.h"

#include <vector>

namespace Orvalo {
namespace ASF {

class Tag;

// The objects of an ASF header, as read.  Objects this library rewrites (the
// content description, the extended content description and, inside the
// header extension, the metadata and metadata library) are rendered from the
// tag on save; every other object is kept byte for byte.
class Header
{
public:
  enum Kind {
    Raw,
    ContentDescription,
    ExtendedContentDescription,
    HeaderExtension,
    Metadata,
    MetadataLibrary
  };

  struct Object
  {
    Kind kind = Raw;
    // The whole object for Raw ones; the header extension's fields in front
    // of its nested objects.
    ByteVector bytes;
    std::vector<Object> nested;
  };

  // Reads the objects from \a bytes (the header object's data, behind its
  // 30-byte start) into \a tag.  False when an object's size is smaller than
  // its own header or reaches beyond the header: the objects read so far
  // are kept, but the header cannot be written back.
  bool parse(const ByteVector &bytes, unsigned int count, Tag *tag);

  // The whole header object, from \a tag; empty when the tag holds a string
  // or a name too long for its 16-bit length field, or too many records.  A
  // padding object is resized so that the header keeps \a targetSize where
  // it can.  The file size that the file properties state is kept true when
  // it was \a fileLength.
  ByteVector render(const Tag *tag, unsigned long long targetSize, long long fileLength);

  // What the properties are read from.
  ByteVector fileProperties;
  ByteVectorList streamProperties;
  ByteVector codecList;
  bool encrypted = false;

  std::vector<Object> objects;
  // Bytes behind the last announced object, kept as they are.
  ByteVector tail;
};

} // namespace ASF
} // namespace Orvalo

#endif
