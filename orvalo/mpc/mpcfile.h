#ifndef ORVALO_MPCFILE_H
#define ORVALO_MPCFILE_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"
#include "orvalo/core/file.h"
#include "orvalo/mpc/mpcproperties.h"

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

namespace MPC {

//! A Musepack file (stream versions 4 to 8), with an APE tag and an ID3v1
//! tag at its end.
/*!
 * The stream starts at the beginning of the file, or behind an ID3v2 tag,
 * which is noted (so that strip() can remove it) but not read.  The APE tag
 * lies behind the audio, in front of an ID3v1 block when there is one.
 * tag() presents the two as one: reads answer from APE, then ID3v1; writes
 * go to both.  After opening, the APE tag always exists (empty when the
 * file has none), so an edit is kept whole even where the file had only an
 * ID3v1 tag.
 *
 * save() writes the APE tag and the ID3v1 block behind it as one block over
 * the old ones, or appends it, and the file ends behind it: nothing in front
 * moves, so a save writes the tags alone whatever their size.  An empty or
 * missing tag is removed from the file, and so is the ID3v2 tag after
 * strip(ID3v2).  The audio is never touched.
 *
 * Bytes that start (behind an ID3v2 tag) with neither "MPCK", "MP+" nor an
 * old header of versions 4 to 6 are not Musepack: such a file is not valid,
 * and save() refuses to touch it.
 */
class ORVALO_EXPORT File : public Orvalo::File
{
public:
  //! The kinds of tag, as bits of a set for strip().
  enum TagTypes {
    NoTags = 0x0000,
    ID3v1 = 0x0001,
    ID3v2 = 0x0002,
    APE = 0x0004,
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
  //! no ID3v1 tag remains.  ID3v2 forgets the leading ID3v2 tag, which the
  //! next save() removes.  The file changes at the next save().
  void strip(int tags = AllTags);
  //! The same as strip().
  void remove(int tags = AllTags);

  //! True when the file holds an APE tag (as read, or as last saved).
  bool hasAPETag() const;
  //! True when the file holds an ID3v1 tag (as read, or as last saved).
  bool hasID3v1Tag() const;
  //! True when the file starts with an ID3v2 tag (as read, or as last saved).
  bool hasID3v2Tag() const;

  //! Whether the stream starts with "MPCK" or "MP+" (not behind an ID3v2 tag).
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);

  class FilePrivate;
  FilePrivate *d;
};

} // namespace MPC
} // namespace Orvalo

#endif
