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
  void setType(Type type);
  String mimeType() const;
  void setMimeType(const String &mimeType);
  String description() const;
  void setDescription(const String &description);
  int width() const;
  void setWidth(int width);
  int height() const;
  void setHeight(int height);
  //! Bits per pixel.
  int colorDepth() const;
  void setColorDepth(int depth);
  //! Colours of an indexed picture, 0 otherwise.
  int numColors() const;
  void setNumColors(int numColors);
  ByteVector data() const;
  void setData(const ByteVector &data);

  //! 6, the PICTURE block type.
  int code() const override;
  ByteVector render() const override;

private:
  class PicturePrivate;
  PicturePrivate *d;
};

typedef List<Picture *> PictureList;

} // namespace FLAC
} // namespace Orvalo

#endif
