#ifndef ORVALO_MP4_MP4FILE_H
#define ORVALO_MP4_MP4FILE_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"
#include "orvalo/core/file.h"
#include "orvalo/mp4/mp4properties.h"
#include "orvalo/mp4/mp4tag.h"

namespace Orvalo {

class IOStream;
class PropertyMap;
class StringList;

namespace MP4 {

class Atoms;

//! An MP4 (ISO base media) file: M4A, M4B, M4P, M4R, M4V, MP4, 3G2.
/*!
 * Opening reads the atom tree once.  A file whose tree does not parse (an
 * atom cut short or with an impossible size, anywhere) or that has no "moov"
 * is not valid, and save() and strip() refuse it.  The tag is the
 * iTunes-style item list of moov/udta/meta/ilst; how saving writes it is
 * described at MP4::Tag.  The audio properties come from the first track
 * whose handler is "soun", so a video track in front of it does not matter.
 */
class ORVALO_EXPORT File : public Orvalo::File
{
public:
  //! The tag types that strip() takes.
  enum TagTypes {
    NoTags = 0x0000,
    MP4 = 0x0001,
    AllTags = 0xffff
  };

  //! Opens \a file; reads the audio properties unless \a readProperties is false.
  explicit File(const char *file, bool readProperties = true,
                AudioProperties::ReadStyle style = AudioProperties::Average);
  //! The stream is borrowed and must outlive the file.
  explicit File(IOStream *stream, bool readProperties = true,
                AudioProperties::ReadStyle style = AudioProperties::Average);
  ~File() override;

  //! Never null; empty for a file without items.
  Tag *tag() const override;
  //! Null when the file was opened without reading audio properties, or is
  //! not valid.
  Properties *audioProperties() const override;

  PropertyMap properties() const override;
  PropertyMap setProperties(const PropertyMap &properties) override;
  void removeUnsupportedProperties(const StringList &properties) override;

  //! The pictures of the "covr" item; see MP4::Tag::setPictures().
  int pictureFields() const override;
  PictureList pictures() const override;
  PictureList setPictures(const PictureList &pictures) override;

  //! Writes the tag; false for a read-only or invalid file or a failed write.
  bool save() override;
  //! Removes the tag types in \a tags from the file (only MP4 exists).
  bool strip(int tags = AllTags);

  //! Whether the path moov/udta/meta/ilst exists in the file.
  bool hasMP4Tag() const;

  //! Whether bytes 4 to 7 of the stream are "ftyp".
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);

  class FilePrivate;
  FilePrivate *d;
};

} // namespace MP4
} // namespace Orvalo

#endif
