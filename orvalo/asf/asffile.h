#ifndef ORVALO_ASF_ASFFILE_H
#define ORVALO_ASF_ASFFILE_H

#include "orvalo/asf/asfproperties.h"
#include "orvalo/asf/asftag.h"
#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"
#include "orvalo/core/file.h"

namespace Orvalo {

class IOStream;
class PropertyMap;
class StringList;

namespace ASF {

//! An ASF file: WMA audio (and WMV, whose audio stream is described).
/*!
 * Everything read and written lies in the header object at the start of
 * the file; the data packets behind it are never read.  A file that does
 * not start with the header object, whose header is cut short or larger
 * than the file, or that lacks the file properties or a stream properties
 * object is not valid.
 *
 * save() renders the whole header object anew and puts it in place of the
 * old one.  When the header holds a padding object, the padding grows or
 * shrinks by what the rest of the header shrank or grew by, so a save that
 * fits writes the header alone; otherwise the data packets move by the
 * difference, unchanged.  Objects this library does not write are kept
 * byte for byte and in their order (the file size that the file properties
 * state is updated when it was right); the content description, extended content description and
 * header extension (with its metadata and metadata library objects) are
 * added when missing.  Each attribute goes to the extended content
 * description when it can, to the metadata object when only its stream
 * number is not 0, and otherwise to the metadata library (see
 * ASF::Attribute).  save() refuses, writing nothing, when an object of the
 * header was damaged (its size smaller than its own header or beyond the
 * header's end), or when a content description string or an attribute name
 * is longer than its 16-bit length field can state (32766 UTF-16 units).
 */
class ORVALO_EXPORT File : public Orvalo::File
{
public:
  //! Opens \a file; the properties are always read.
  explicit File(const char *file, bool readProperties = true,
                AudioProperties::ReadStyle style = AudioProperties::Average);
  //! The stream is borrowed and must outlive the file.
  explicit File(IOStream *stream, bool readProperties = true,
                AudioProperties::ReadStyle style = AudioProperties::Average);
  ~File() override;

  //! Never null.
  Tag *tag() const override;
  //! Null for a file that is not valid.
  Properties *audioProperties() const override;

  PropertyMap properties() const override;
  PropertyMap setProperties(const PropertyMap &properties) override;
  void removeUnsupportedProperties(const StringList &properties) override;

  //! The "WM/Picture" attributes; see ASF::Tag::setPictures().
  int pictureFields() const override;
  PictureList pictures() const override;
  PictureList setPictures(const PictureList &pictures) override;

  //! Writes the header; false for a read-only or invalid file, a header
  //! that cannot be written back, or a failed write.
  bool save() override;

  //! Whether the stream starts with the header object's GUID.
  static bool isSupported(IOStream *stream);

private:
  void read();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace ASF
} // namespace Orvalo

#endif
