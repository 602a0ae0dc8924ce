#ifndef ORVALO_FLACFILE_H
#define ORVALO_FLACFILE_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"
#include "orvalo/core/file.h"
#include "orvalo/core/list.h"
#include "orvalo/flac/flacmetadatablock.h"
#include "orvalo/flac/flacpicture.h"
#include "orvalo/flac/flacproperties.h"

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
namespace Ogg {
class XiphComment;
}

namespace FLAC {

//! A native FLAC file: an optional ID3v2 tag, "fLaC", the metadata blocks,
//! the audio frames and an optional ID3v1 tag.
/*!
 * The blocks are kept in file order: STREAMINFO (always first), the
 * VORBIS_COMMENT block (the main tag, a Xiph comment), the PICTURE blocks as
 * FLAC::Picture objects and every other block (SEEKTABLE, APPLICATION,
 * CUESHEET, unknown types) as its bytes.  PADDING is not kept; a second
 * VORBIS_COMMENT block and pictures that cannot be parsed are dropped.
 * tag() is a union of the Xiph comment, the ID3v2 tag and the ID3v1 tag, in
 * that order.
 *
 * A file is not valid without "fLaC", with a block that runs past the end of
 * the file, with a first block that is not STREAMINFO, with an empty block
 * other than PADDING and SEEKTABLE, or with more than 4096 blocks to keep
 * besides the comment (more than any encoder writes).  The data of a large picture is read when
 * it is first asked for (the picture lists, metadataBlocks(), save()).
 *
 * save() rewrites the whole metadata area behind "fLaC" once:
 * - The blocks go back in their order, the new comment in front of the first
 *   picture (or last), and a PADDING block ends the area.
 * - When the new blocks fit into the old area with at least one byte to
 *   spare, the padding takes up the rest, so the file keeps its size and the
 *   audio does not move; unless that padding would exceed 1% of the file
 *   (at least 4096 and at most 1048576 bytes).  Otherwise the area is
 *   replaced with one insert and gets 4096 bytes of padding.
 * - A non-empty ID3v2 tag is written over the old one, or at the start of
 *   the file; an empty one is removed from the file.  The tag and the
 *   metadata area are replaced with one insert, so that the audio moves at
 *   most once.  A non-empty ID3v1 tag is written over the old one or
 *   appended; an empty one is cut off.
 * - A block of 2^24 bytes or more (a large picture or comment) cannot be
 *   described by a block header: save() then returns false before writing,
 *   as it does when the blocks would number more than 4096 or a picture's
 *   data can no longer be read.
 * The audio frames are never rewritten, only moved.
 */
class ORVALO_EXPORT File : public Orvalo::File
{
public:
  //! The kinds of tag, as bits of a set for strip().
  enum TagTypes {
    NoTags = 0x0000,
    XiphComment = 0x0001,
    ID3v1 = 0x0002,
    ID3v2 = 0x0004,
    AllTags = 0xffff
  };

  //! Opens \a file with the process-wide ID3v2 frame factory.  The read
  //! style is not used.
  explicit File(const char *file, bool readProperties = true,
                AudioProperties::ReadStyle style = AudioProperties::Average);
  //! Opens \a file; ID3v2 frames are made by \a frameFactory (null: the process-wide factory).
  File(const char *file, Orvalo::ID3v2::FrameFactory *frameFactory, bool readProperties = true,
       AudioProperties::ReadStyle style = AudioProperties::Average);
  //! The stream is borrowed and must outlive the file.
  File(IOStream *stream, Orvalo::ID3v2::FrameFactory *frameFactory, bool readProperties = true,
       AudioProperties::ReadStyle style = AudioProperties::Average);
  ~File() override;

  //! The union of the Xiph comment, the ID3v2 tag and the ID3v1 tag.
  Orvalo::Tag *tag() const override;
  //! Null when not read or the file is not valid.
  Properties *audioProperties() const override;

  //! The map of the first non-empty tag, in the order Xiph comment, ID3v2, ID3v1.
  PropertyMap properties() const override;
  void removeUnsupportedProperties(const StringList &properties) override;
  //! Stores the map in the Xiph comment (created if needed); returns what it did not store.
  PropertyMap setProperties(const PropertyMap &properties) override;

  //! Every field (PICTURE blocks keep them all).
  int pictureFields() const override;
  //! The PICTURE blocks in block order, then the pictures embedded in the
  //! Xiph comment.
  Orvalo::PictureList pictures() const override;
  //! Stores the pictures as PICTURE blocks and removes those embedded in the
  //! Xiph comment.
  Orvalo::PictureList setPictures(const Orvalo::PictureList &pictures) override;

  //! Writes the metadata blocks and the tags as the class description says;
  //! false when the file is read-only or not valid, a block is too large, or
  //! a write failed.
  bool save() override;

  //! The Xiph comment, created empty when asked and absent.
  Ogg::XiphComment *xiphComment(bool create = false);
  //! The ID3v2 tag, created empty when asked and absent.
  Orvalo::ID3v2::Tag *ID3v2Tag(bool create = false);
  //! The ID3v1 tag, created empty when asked and absent.
  Orvalo::ID3v1::Tag *ID3v1Tag(bool create = false);

  //! Empties the tags named in \a tags in memory: ID3v1 and ID3v2 are
  //! deleted, the Xiph comment loses its fields and embedded pictures.  The
  //! file changes on save().
  void strip(int tags = AllTags);

  //! The factory that ID3v2 tags read later are made by (null: the process-wide one).
  void setID3v2FrameFactory(const Orvalo::ID3v2::FrameFactory *factory);

  //! Empty; kept for interface compatibility.
  ByteVector streamInfoData();
  //! 0; kept for interface compatibility.
  long streamLength();

  //! The PICTURE blocks in block order; the list does not own them.
  List<Picture *> pictureList();
  //! Appends \a picture as a PICTURE block; the file takes ownership.
  void addPicture(Picture *picture);
  //! Removes \a picture from the blocks if it is one; with \a del it is
  //! deleted in any case.
  void removePicture(Picture *picture, bool del = true);
  //! Deletes every PICTURE block.
  void removePictures();

  //! The metadata blocks in file order (PADDING excluded); owned by the file.
  List<MetadataBlock *> metadataBlocks() const;

  //! True when the file had a VORBIS_COMMENT block or has been saved since.
  bool hasXiphComment() const;
  //! True when the file holds an ID3v2 tag (as read, or as last saved).
  bool hasID3v2Tag() const;
  //! True when the file holds an ID3v1 tag (as read, or as last saved).
  bool hasID3v1Tag() const;

  //! Whether "fLaC" lies within the first bytes of \a stream, behind a
  //! leading ID3v2 tag.
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);
  void scan();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace FLAC
} // namespace Orvalo

#endif
