#ifndef ORVALO_WAVPACKFILE_H
#define ORVALO_WAVPACKFILE_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"
#include "orvalo/core/file.h"
#include "orvalo/wavpack/wavpackproperties.h"

namespace Orvalo {

class IOStream;
class PropertyMap;
class StringList;
class Tag;

namespace ID3v1 {
class Tag;
}
namespace APE {
class Tag;
}

namespace WavPack {

//! A WavPack file, with an APE tag and an ID3v1 tag at its end.
/*!
 * The blocks start at the beginning of the file; the APE tag lies behind
 * them, in front of an ID3v1 block when there is one.  tag() presents the
 * two as one: reads answer from APE, then ID3v1; writes go to both.  After
 * opening, the APE tag always exists (empty when the file has none), so an
 * edit is kept whole even where the file had only an ID3v1 tag.
 *
 * An APE tag whose size would reach over a block header is not believed (it
 * is left in the file as data).  save() writes the APE tag and the ID3v1
 * block behind it as one block over the old ones, or appends it, and the
 * file ends behind it: nothing in front moves, so a save writes the tags
 * alone whatever their size.  An empty or missing tag is removed from the
 * file.  The blocks are never touched.
 *
 * Bytes that do not start with a WavPack block header are not WavPack, even
 * with tags: such a file is not valid, and save() refuses to touch it.
 */
class ORVALO_EXPORT File : public Orvalo::File
{
public:
  //! The kinds of tag, as bits of a set for strip().
  enum TagTypes {
    NoTags = 0x0000,
    ID3v1 = 0x0001,
    APE = 0x0002,
    AllTags = 0xffff
  };

  //! Opens \a file; reads the audio properties unless \a readProperties is false.
  explicit File(const char *file, bool readProperties = true,
                Properties::ReadStyle readStyle = Properties::Average);
  //! The stream is borrowed and must outlive the file.
  explicit File(IOStream *stream, bool readProperties = true,
                Properties::ReadStyle readStyle = Properties::Average);
  ~File() override;

  //! The union of the APE and ID3v1 tags.
  Orvalo::Tag *tag() const override;

  //! The map of the APE tag, or of the ID3v1 tag when the APE tag is empty.
  PropertyMap properties() const override;
  void removeUnsupportedProperties(const StringList &properties) override;
  //! Stores the basic fields in an ID3v1 tag, when there is one, and the
  //! map in the APE tag (created if needed); returns what the APE tag did
  //! not store.
  PropertyMap setProperties(const PropertyMap &properties) override;

  //! The pictures live in the APE tag ("Cover Art (...)" items).
  int pictureFields() const override;
  PictureList pictures() const override;
  PictureList setPictures(const PictureList &pictures) override;

  //! Null when the file was opened without reading audio properties.
  Properties *audioProperties() const override;

  //! Writes the ID3v1 and APE tags as the class description says; false
  //! when the file is read-only or not valid, or a write failed.
  bool save() override;

  //! The APE tag (after opening it exists; after strip() it may not); with
  //! \a create an empty one is made when there is none.
  Orvalo::APE::Tag *APETag(bool create = false);
  //! The ID3v1 tag; null unless the file has one or \a create is true.
  Orvalo::ID3v1::Tag *ID3v1Tag(bool create = false);

  //! Deletes the named tags in memory; an empty APE tag is then made when
  //! no ID3v1 tag remains.  The file changes at the next save().
  void strip(int tags = AllTags);

  //! True when the file holds an APE tag (as read, or as last saved).
  bool hasAPETag() const;
  //! True when the file holds an ID3v1 tag (as read, or as last saved).
  bool hasID3v1Tag() const;

  //! Whether the stream starts with a WavPack block ("wvpk").
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);

  class FilePrivate;
  FilePrivate *d;
};

} // namespace WavPack
} // namespace Orvalo

#endif
