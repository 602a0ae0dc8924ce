#ifndef ORVALO_PICTURE_H
#define ORVALO_PICTURE_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/list.h"
#include "orvalo/core/string.h"

namespace Orvalo {

//! One embedded picture, whatever the format that holds it.
/*!
 * The value that File::pictures() and File::setPictures() pass: the picture
 * type, MIME type, description and image bytes, and the image's width,
 * height, colour depth and number of indexed colours where the format keeps
 * them (0 when unknown).  Copies share one record until one of them is
 * changed, and the image bytes are shared with the tag they came from, so
 * passing pictures around copies no payload.
 *
 * A new picture is an empty front cover: no MIME type, no description, no
 * data, every number 0.  Formats keep different subsets of the fields (see
 * Field and File::pictureFields()); a field a format does not keep reads back
 * as it is in a new picture.
 */
class ORVALO_EXPORT Picture
{
public:
  //! The picture types of ID3v2 and FLAC.  Other values are kept as given
  //! where the format can hold them.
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

  //! The fields of a picture, as bits of a set.
  enum Field {
    TypeField = 0x01,
    MimeTypeField = 0x02,
    DescriptionField = 0x04,
    DataField = 0x08,
    WidthField = 0x10,
    HeightField = 0x20,
    ColorDepthField = 0x40,
    NumColorsField = 0x80,
    AllFields = 0xFF
  };

  //! An empty front cover.
  Picture();
  //! A picture of \a type with the image bytes \a data of \a mimeType; the image bytes are shared,
  //! not copied.
  Picture(const ByteVector &data, const String &mimeType, Type type = FrontCover,
          const String &description = String());
  //! A copy sharing the fields of \a picture.
  Picture(const Picture &picture);
  //! Shares the fields of \a picture.
  Picture &operator=(const Picture &picture);
  //! Exchanges the contents of the two pictures.
  void swap(Picture &picture);
  virtual ~Picture();

  //! What the picture shows.
  Type type() const;
  //! Sets what the picture shows.
  void setType(Type type);

  //! For example "image/jpeg"; empty when unknown.
  String mimeType() const;
  //! Sets the MIME type.
  void setMimeType(const String &mimeType);

  //! The description, or empty.
  String description() const;
  //! Sets the description.
  void setDescription(const String &description);

  //! The image bytes as the file holds them.
  ByteVector data() const;
  //! Sets the image bytes; they are shared, not copied.
  void setData(const ByteVector &data);

  //! In pixels; 0 when unknown.
  int width() const;
  //! Sets the width in pixels; 0 for unknown.
  void setWidth(int width);
  //! In pixels; 0 when unknown.
  int height() const;
  //! Sets the height in pixels; 0 for unknown.
  void setHeight(int height);
  //! Bits per pixel; 0 when unknown.
  int colorDepth() const;
  //! Sets the bits per pixel; 0 for unknown.
  void setColorDepth(int depth);
  //! Colours of an indexed (palette) image; 0 for others.
  int numColors() const;
  //! Sets the number of palette colours; 0 for images without a palette.
  void setNumColors(int colors);

  //! True when there are no image bytes.
  bool isEmpty() const;

  //! The fields that differ from those of a new picture, as a set of Field
  //! bits.
  int fieldsSet() const;

  //! A copy with the fields named in \a fields reset to those of a new
  //! picture.
  /*!
   * Formats use it to report what they could not store: for a format that
   * keeps \a kept, picture.without(kept) holds just the fields that were
   * lost, and its fieldsSet() is empty when nothing was.
   */
  Picture without(int fields) const;

  //! Every field equal.
  bool operator==(const Picture &picture) const;
  //! True when any field differs.
  bool operator!=(const Picture &picture) const;

  //! The MIME type that the first bytes of \a data show (JPEG, PNG, GIF,
  //! WebP, BMP), or empty.
  static String mimeTypeOf(const ByteVector &data);

private:
  void detach();

  class PicturePrivate;
  PicturePrivate *d;
};

//! The pictures of a file, in the order the file holds them.
typedef List<Picture> PictureList;

} // namespace Orvalo

#endif
