#ifndef ORVALO_FLACPICTURE_H
#define ORVALO_FLACPICTURE_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/list.h"
#include "orvalo/core/string.h"
#include "orvalo/flac/flacmetadatablock.h"

namespace Orvalo {
namespace FLAC {

//! The PICTURE metadata block.
/*!
 * Picture type, MIME type and description (each text preceded by its byte
 * length), width, height, colour depth, number of colours and the picture
 * data preceded by its length; all numbers 32-bit big-endian, texts UTF-8.
 * Native FLAC files hold it as a block; Xiph comments carry it base64-encoded
 * in a METADATA_BLOCK_PICTURE field.
 */
class ORVALO_EXPORT Picture : public MetadataBlock
{
public:
  //! The picture type codes of the FLAC format (those of ID3v2 APIC).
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

  //! An empty picture of type Other.
  Picture();
  //! A picture parsed from the block data \a data.
  explicit Picture(const ByteVector &data);
  ~Picture() override;

  //! Parses \a data; false when a length runs past its end.  The data is
  //! then left unchanged (fields read before the failing length keep their
  //! new values).
  bool parse(const ByteVector &data);

  //! Values outside the list are kept as read.
  Type type() const;
  //! Sets the picture type.
  void setType(Type type);
  //! The picture's MIME type, e.g. "image/jpeg".
  String mimeType() const;
  //! Sets the MIME type.
  void setMimeType(const String &mimeType);
  //! The description, or empty.
  String description() const;
  //! Sets the description.
  void setDescription(const String &description);
  //! In pixels.
  int width() const;
  //! Sets the width in pixels.
  void setWidth(int width);
  //! In pixels.
  int height() const;
  //! Sets the height in pixels.
  void setHeight(int height);
  //! Bits per pixel.
  int colorDepth() const;
  //! Sets the bits per pixel.
  void setColorDepth(int depth);
  //! Colours of an indexed picture, 0 otherwise.
  int numColors() const;
  //! Sets the number of palette colours; 0 for images without a palette.
  void setNumColors(int numColors);
  //! The image bytes.
  ByteVector data() const;
  //! Sets the image bytes.
  void setData(const ByteVector &data);

  //! 6, the PICTURE block type.
  int code() const override;
  ByteVector render() const override;

private:
  class PicturePrivate;
  PicturePrivate *d;
};

//! Pictures of a FLAC file or Xiph comment, in order.
typedef List<Picture *> PictureList;

} // namespace FLAC
} // namespace Orvalo

#endif
