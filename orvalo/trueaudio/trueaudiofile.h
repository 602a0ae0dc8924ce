#ifndef ORVALO_TRUEAUDIOFILE_H
#define ORVALO_TRUEAUDIOFILE_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"
#include "orvalo/core/file.h"
#include "orvalo/trueaudio/trueaudioproperties.h"

namespace Orvalo {

class IOStream;
class PropertyMap;
class StringList;
class Tag;

namespace ID3v1 {
class Tag;
}
namespace ID3v2 {
class FrameFactory;
class Tag;
} // namespace ID3v2

namespace TrueAudio {

//! A TrueAudio (TTA) file, with an ID3v2 tag at its start and an ID3v1 tag
//! at its end.
/*!
 * The TTA header follows the ID3v2 tag.  tag() presents the two tags as one:
 * reads answer from ID3v2, then ID3v1; writes go to both.  After opening,
 * the ID3v2 tag always exists (empty when the file has none), so an edit is
 * kept whole even where the file had only an ID3v1 tag.
 *
 * save() writes the ID3v2 tag (as version 2.4) over its old place or at the
 * start, and the ID3v1 block over its old place or at the end; an empty or
 * missing tag is removed from the file.  The audio between is never touched.
 * An ID3v2 size that runs into the ID3v1 block or past the end is not
 * believed: the tag ends where the TTA header starts instead.
 *
 * Bytes without a TTA header behind the ID3v2 tag are not TrueAudio, even
 * with tags: such a file is not valid, and save() refuses to touch it.
 */
class ORVALO_EXPORT File : public Orvalo::File
{
public:
  //! The kinds of tag, as bits of a set for strip().
  enum TagTypes {
    NoTags = 0x0000,
    ID3v1 = 0x0001,
    ID3v2 = 0x0002,
    AllTags = 0xffff
  };

  //! Opens \a file with the process-wide ID3v2 frame factory; reads the audio properties unless \a
  //! readProperties is false.
  explicit File(const char *file, bool readProperties = true,
                Properties::ReadStyle readStyle = Properties::Average);
  //! Opens \a file; ID3v2 frames are made by \a frameFactory (null: the process-wide factory).
  File(const char *file, Orvalo::ID3v2::FrameFactory *frameFactory, bool readProperties = true,
       Properties::ReadStyle readStyle = Properties::Average);
  //! The stream is borrowed and must outlive the file.
  explicit File(IOStream *stream, bool readProperties = true,
                Properties::ReadStyle readStyle = Properties::Average);
  //! As above, with ID3v2 frames made by \a frameFactory.
  File(IOStream *stream, Orvalo::ID3v2::FrameFactory *frameFactory, bool readProperties = true,
       Properties::ReadStyle readStyle = Properties::Average);
  ~File() override;

  //! The union of the ID3v2 and ID3v1 tags.
  Orvalo::Tag *tag() const override;

  //! The map of the ID3v2 tag, or of the ID3v1 tag when the ID3v2 tag is empty.
  PropertyMap properties() const override;
  void removeUnsupportedProperties(const StringList &properties) override;
  //! Stores the basic fields in an ID3v1 tag, when there is one, and the map
  //! in the ID3v2 tag (created if needed); returns what the ID3v2 tag did not
  //! store.
  PropertyMap setProperties(const PropertyMap &properties) override;

  //! The pictures live in the ID3v2 tag (APIC frames).
  int pictureFields() const override;
  PictureList pictures() const override;
  PictureList setPictures(const PictureList &pictures) override;

  //! Null when the file was opened without reading audio properties.
  Properties *audioProperties() const override;

  //! Writes both tags as the class description says; false when the file is
  //! read-only or not valid, or a write failed.
  bool save() override;

  //! The ID3v2 tag (after opening it exists; after strip() it may not); with
  //! \a create an empty one is made when there is none.
  Orvalo::ID3v2::Tag *ID3v2Tag(bool create = false);
  //! The ID3v1 tag; null unless the file has one or \a create is true.
  Orvalo::ID3v1::Tag *ID3v1Tag(bool create = false);

  //! Deletes the named tags in memory; an empty ID3v2 tag is then made when
  //! no ID3v1 tag remains.  The file changes at the next save().
  void strip(int tags = AllTags);

  //! The factory that ID3v2 frames are made by from now on (null: the
  //! process-wide one); the tag already read is not read again.
  void setID3v2FrameFactory(const Orvalo::ID3v2::FrameFactory *factory);

  //! True when the file holds an ID3v2 tag (as read, or as last saved).
  bool hasID3v2Tag() const;
  //! True when the file holds an ID3v1 tag (as read, or as last saved).
  bool hasID3v1Tag() const;

  //! Whether the stream starts with "TTA", behind one leading ID3v2 tag.
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);

  class FilePrivate;
  FilePrivate *d;
};

} // namespace TrueAudio
} // namespace Orvalo

#endif
