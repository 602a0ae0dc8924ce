#ifndef ORVALO_ASF_ASFPICTURE_H
#define ORVALO_ASF_ASFPICTURE_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/string.h"

namespace Orvalo {
namespace ASF {

//! The payload of a "WM/Picture" attribute: a picture type, a MIME type, a
//! description and the image bytes.
/*!
 * Stored as the type byte, the 32-bit little-endian image length, the MIME
 * type and the description in UTF-16LE each with a 2-byte terminator, then
 * the image.  Copies share one record until one of them is changed.
 */
class ORVALO_EXPORT Picture
{
public:
  //! The picture types, numbered as those of ID3v2 attached pictures; the
  //! other values of the type byte are kept as they are.
  enum Type : int {
    Other = 0x00,
    FileIcon = 0x01,
    OtherFileIcon = 0x02,
    FrontCover = 0x03,
    BackCover = 0x04,
    LeafletPage = 0x05,
    Media = 0x06,
    LeadArtist = 0x07,
    Artist = 0x08,
    Conductor = 0x09,
    Band = 0x0A,
    Composer = 0x0B,
    Lyricist = 0x0C,
    RecordingLocation = 0x0D,
    DuringRecording = 0x0E,
    DuringPerformance = 0x0F,
    MovieScreenCapture = 0x10,
    ColouredFish = 0x11,
    Illustration = 0x12,
    BandLogo = 0x13,
    PublisherLogo = 0x14
  };

  //! A valid, empty picture of type Other.
  Picture();
  //! A copy sharing the record of \a other.
  Picture(const Picture &other);
  //! Shares the record of \a other.
  Picture &operator=(const Picture &other);
  //! Exchanges the records of the two pictures.
  void swap(Picture &other);
  virtual ~Picture();

  //! An invalid picture: what a payload that does not parse gives.
  static Picture fromInvalid();

  //! False for a payload that did not parse.
  bool isValid() const;

  //! The MIME type, for example "image/jpeg".
  String mimeType() const;
  //! Sets the MIME type.
  void setMimeType(const String &value);

  //! What the picture shows.
  Type type() const;
  //! Sets what the picture shows.
  void setType(const Type &type);

  //! The description, or empty.
  String description() const;
  //! Sets the description.
  void setDescription(const String &description);

  //! The image bytes.
  ByteVector picture() const;
  //! Sets the image bytes.
  void setPicture(const ByteVector &picture);

  //! The size of the rendered payload in bytes.
  unsigned long long dataSize() const;

  //! The payload; empty for an invalid picture.
  ByteVector render() const;
  //! Reads a payload; a payload whose image length does not reach exactly
  //! to its end leaves the picture invalid.
  void parse(const ByteVector &bytes);

private:
  void detach();

  class PicturePrivate;
  PicturePrivate *d;
};

} // namespace ASF
} // namespace Orvalo

#endif
