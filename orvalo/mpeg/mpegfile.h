#ifndef ORVALO_MPEGFILE_H
#define ORVALO_MPEGFILE_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"
#include "orvalo/core/file.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/mpeg/mpegproperties.h"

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
}
namespace APE {
class Tag;
}

namespace MPEG {

//! An MPEG audio file (MP3, MP2, MP1) with ID3v2, APE and ID3v1 tags.
/*!
 * The ID3v2 tag is looked for at the start of the file, also behind leading
 * junk as long as no MPEG frame comes first; an APE tag and an ID3v1 tag are
 * looked for at the end, the APE tag in front of the ID3v1 tag.  tag()
 * presents the three as one: reads answer from ID3v2, then APE, then ID3v1;
 * writes go to every tag present.
 *
 * The sizes in the tags are not taken on trust where they disagree: the end
 * tags, found by their identifiers, limit an ID3v2 tag that claims to reach
 * them; an APE tag whose range would hold MPEG frames is not believed (it is
 * left in the file as data), and no ID3v1 tag is read where an APE footer
 * ends the file.
 *
 * Saving writes each tag type named in the \a tags bit set:
 * - ID3v2 is rendered and written over the old tag.  When the new tag fits
 *   into the old one with its padding, the tag keeps its size and only the
 *   tag bytes are rewritten; otherwise the tag grows and the rest of the file
 *   moves.  A new tag goes to the start of the file.
 * - ID3v1 overwrites the old 128-byte block, or is appended at the end.
 * - APE is written over the old tag, or inserted in front of the ID3v1 tag,
 *   or appended at the end.
 * An empty tag of a named type is removed from the file instead.  With
 * StripOthers the types not named are removed from the file (their objects
 * stay in memory, so a later save can write them again).  With Duplicate the
 * basic fields are first copied between ID3v1 and ID3v2 where the target
 * lacks them.  The audio frames between the tags are never touched.
 *
 * Every save and strip checks its writes: false means the stream refused
 * something (a read-only file writes nothing at all and returns false).
 *
 * A file with no tag and not a single MPEG frame is not valid (it is another
 * format under an MPEG name, or noise), and save and strip refuse to touch it.
 */
class ORVALO_EXPORT File : public Orvalo::File
{
public:
  //! The kinds of tag, as bits of a set for save() and strip().
  enum TagTypes {
    NoTags = 0x0000,
    ID3v1 = 0x0001,
    ID3v2 = 0x0002,
    APE = 0x0004,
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
  File(IOStream *stream, Orvalo::ID3v2::FrameFactory *frameFactory, bool readProperties = true,
       Properties::ReadStyle readStyle = Properties::Average);
  ~File() override;

  //! The union of the ID3v2, APE and ID3v1 tags.
  Orvalo::Tag *tag() const override;

  //! The map of the first non-empty tag, in the order ID3v2, APE, ID3v1.
  PropertyMap properties() const override;
  void removeUnsupportedProperties(const StringList &properties) override;
  //! Stores the map in the ID3v2 tag (created if needed) and the basic fields
  //! of an ID3v1 tag; returns what the ID3v2 tag did not store.  An APE tag
  //! keeps its values, so properties() shows them again once the ID3v2 tag
  //! is empty and a removed key comes back: APETag()->setProperties()
  //! changes it too.
  PropertyMap setProperties(const PropertyMap &properties) override;

  //! The pictures live in the ID3v2 tag (APIC frames), or in the APE tag
  //! ("Cover Art (...)" items) when the file has an APE tag and no ID3v2
  //! frames; the fields kept are those of that tag.
  int pictureFields() const override;
  //! The ID3v2 tag's pictures, or the APE tag's when the ID3v2 tag has none.
  PictureList pictures() const override;
  //! Stores the pictures in the tag named at pictureFields() and removes
  //! those of the other, so that pictures() reads back what was set.
  PictureList setPictures(const PictureList &pictures) override;

  //! Null when the file was opened without reading audio properties.
  Properties *audioProperties() const override;

  //! save(AllTags, StripOthers, Version4, Duplicate).
  bool save() override;
  //! save(tags, StripOthers, Version4, Duplicate).
  bool save(int tags);
  //! save(tags, StripOthers or StripNone, Version4, Duplicate).
  bool save(int tags, bool stripOthers);
  //! As above, writing ID3v2 version 2.3 when \a id3v2Version is 3, else 2.4.
  bool save(int tags, bool stripOthers, int id3v2Version);
  //! As above, copying the basic fields between the tags only when \a duplicateTags is true.
  bool save(int tags, bool stripOthers, int id3v2Version, bool duplicateTags);
  //! Writes the tag types named in \a tags as the class description says; false when the file is
  //! read-only or not valid, or a write failed.
  bool save(int tags, StripTags strip, Orvalo::ID3v2::Version version, DuplicateTags duplicate);

  //! The tag in that slot; with \a create an empty one is made when there is none.
  /*!
   * After opening, the ID3v2 and ID3v1 tags always exist (empty when the file
   * has none); whether the file holds them is hasID3v2Tag() and hasID3v1Tag().
   */
  Orvalo::ID3v2::Tag *ID3v2Tag(bool create = false);
  //! The ID3v1 tag; see ID3v2Tag().
  Orvalo::ID3v1::Tag *ID3v1Tag(bool create = false);
  //! The APE tag; null unless the file has one or \a create is true.
  Orvalo::APE::Tag *APETag(bool create = false);

  //! Removes the named tag types from the file.  With \a freeMemory their
  //! objects are deleted too, so the accessors return null afterwards.
  bool strip(int tags = AllTags, bool freeMemory = true);

  //! The factory that ID3v2 frames are made by from now on (null: the process-wide one); the tag
  //! already read is not read again.
  void setID3v2FrameFactory(const Orvalo::ID3v2::FrameFactory *factory);

  //! Offset of the first valid frame behind the ID3v2 tag, or -1.
  long firstFrameOffset();
  //! Offset of the first valid frame starting at or after \a position, or -1.
  long nextFrameOffset(long position);
  //! The end (start plus frame length) of the last valid frame found searching
  //! backwards from \a position, or -1.
  long previousFrameOffset(long position);
  //! The end of the last valid frame in front of the APE or ID3v1 tag, or -1.
  long lastFrameOffset();

  //! True when the file holds an ID3v1 tag (as read, or as last saved).
  bool hasID3v1Tag() const;
  //! True when the file holds an ID3v2 tag (as read, or as last saved).
  bool hasID3v2Tag() const;
  //! True when the file holds an APE tag (as read, or as last saved).
  bool hasAPETag() const;

  //! Whether the stream holds an MPEG frame within its first bytes (behind a
  //! leading ID3v2 tag) whose next frame agrees with it.
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);
  bool picturesInAPE() const;

  class FilePrivate;
  FilePrivate *d;
};

} // namespace MPEG
} // namespace Orvalo

#endif
