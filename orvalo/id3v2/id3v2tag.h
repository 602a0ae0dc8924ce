#ifndef ORVALO_ID3V2TAG_H
#define ORVALO_ID3V2TAG_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/list.h"
#include "orvalo/core/map.h"
#include "orvalo/core/picture.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/string.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/core/tag.h"

namespace Orvalo {

class File;

namespace ID3v2 {

class ExtendedHeader;
class Footer;
class Frame;
class FrameFactory;
class Header;

//! Frames in tag order.
typedef List<Frame *> FrameList;
//! Frames by identifier.
typedef Map<ByteVector, FrameList> FrameListMap;

//! The ID3v2 version a tag is rendered as.
enum Version {
  Version3 = 3,
  Version4 = 4
};

//! Turns the bytes of Latin-1 frame fields into text.  Install a subclass
//! with Tag::setLatin1StringHandler() to read tags whose writers used a
//! legacy code page instead of Latin-1.  Writing always uses real Latin-1.
class ORVALO_EXPORT Latin1StringHandler
{
public:
  //! The default handler: Latin-1.
  Latin1StringHandler();
  virtual ~Latin1StringHandler();

  //! The default decodes the bytes as Latin-1.
  virtual String parse(const ByteVector &data) const;

private:
  Latin1StringHandler(const Latin1StringHandler &) = delete;
  Latin1StringHandler &operator=(const Latin1StringHandler &) = delete;
};

//! An ID3v2 tag of version 2.2, 2.3 or 2.4 in memory: its header and its
//! frames, in tag order and by identifier.
//!
//! Reading takes the tag at an offset of a file; tags that follow it directly
//! are not read, but their bytes are counted in the header's tag size, so a
//! file class that writes render() over completeTagSize() bytes replaces
//! them all.  Reading keeps every frame it can parse and stops at the first
//! one it cannot.
//!
//! Rendering always produces a version 2.4 or 2.3 tag without
//! unsynchronisation, extended header or footer.  A tag that shrinks keeps
//! its old size by padding, so that the file class can write it in place,
//! unless that padding would be more than 1% of the file (at most 1 MiB;
//! 1024 bytes for files below 100 kB); a tag that grows, or would carry too
//! much padding, gets 1024 bytes of padding.  Frames that have no version
//! 2.3 form are converted or left out when rendering as 2.3; frames read
//! from older versions that have no 2.4 form are dropped.
class ORVALO_EXPORT Tag : public Orvalo::Tag
{
public:
  //! An empty version 2.4 tag that uses the process-wide frame factory.
  Tag();

  //! Reads the tag whose header starts at \a tagOffset of \a file.  The
  //! factory must not be null; pass FrameFactory::instance() when there is
  //! no factory of your own.
  Tag(File *file, long long tagOffset, const FrameFactory *factory);

  ~Tag() override;

  String title() const override;
  String artist() const override;
  String album() const override;
  String comment() const override;
  String genre() const override;
  unsigned int year() const override;
  unsigned int track() const override;

  void setTitle(const String &s) override;
  void setArtist(const String &s) override;
  void setAlbum(const String &s) override;
  void setComment(const String &s) override;
  void setGenre(const String &s) override;
  void setYear(unsigned int i) override;
  void setTrack(unsigned int i) override;

  bool isEmpty() const override;

  //! Every frame's property entries, in tag order; frames that map to no key
  //! are listed as unsupported data.
  PropertyMap properties() const override;

  //! Makes the tag hold exactly \a properties: frames whose entries are not
  //! in the map are removed, frames for the missing entries are added, and
  //! frames without entries (pictures, private data ...) are kept.  Every
  //! key can be stored, so the result is empty.
  PropertyMap setProperties(const PropertyMap &properties) override;

  //! Removes the frames named by entries of properties().unsupportedData().
  void removeUnsupportedProperties(const StringList &properties) override;

  //! The tag header; owned by the tag.
  Header *header() const;
  //! The extended header when the tag had one, else null.
  ExtendedHeader *extendedHeader() const;
  //! Always null: footers are never read or written.
  Footer *footer() const;

  //! The frames by identifier; each list in tag order.
  const FrameListMap &frameListMap() const;
  //! Every frame, in tag order.
  const FrameList &frameList() const;
  //! The frames with identifier \a frameID, in tag order.
  const FrameList &frameList(const ByteVector &frameID) const;

  //! Appends \a frame; the tag owns it from now on.
  void addFrame(Frame *frame);
  //! Removes \a frame and deletes it when \a del is true; otherwise the
  //! caller owns it again.
  void removeFrame(Frame *frame, bool del = true);
  //! Removes and deletes every frame with identifier \a id.
  void removeFrames(const ByteVector &id);

  //! The fields an attached picture frame keeps: type, MIME type,
  //! description and data.
  static int pictureFields();
  //! The attached pictures ("APIC", and "PIC" read from version 2.2), in
  //! tag order.
  PictureList pictures() const;
  //! Replaces every "APIC" frame, also those that could not be decoded, by
  //! one frame per picture with data; returns what was not stored (see
  //! File::setPictures()): the image size, depth and colours, and types
  //! beyond the one byte of the frame.  The description is written in the
  //! frame factory's default text encoding, or in Unicode where Latin-1
  //! cannot hold it.
  PictureList setPictures(const PictureList &pictures);

  //! The whole tag as version 2.4.
  ByteVector render() const;
  //! The whole tag as \a version.
  ByteVector render(Version version) const;
  //! 3 renders version 2.3; any other value version 2.4.
  ByteVector render(int version) const;

  //! The handler that Latin-1 fields are read through.
  static const Latin1StringHandler *latin1StringHandler();
  //! Installs \a handler (not owned; it must outlive its use); null restores
  //! the default.  Process-wide: set it before reading tags.
  static void setLatin1StringHandler(const Latin1StringHandler *handler);

protected:
  //! Reads the header and the frames from the file at the tag's offset; a missing header leaves the
  //! tag empty.
  void read();
  //! Reads the frames from \a data, the tag body behind the header; stops at padding or at the
  //! first frame that cannot be read.
  void parse(const ByteVector &data);

  //! Sets the text of the first frame \a id, or creates one; an empty value
  //! removes all frames \a id.
  void setTextFrame(const ByteVector &id, const String &value);

  //! The frames to render as version 2.3, in order.  Frames created for the
  //! conversion are also appended to \a newFrames; the caller deletes them.
  void downgradeFrames(FrameList *frames, FrameList *newFrames) const;

private:
  Tag(const Tag &) = delete;
  Tag &operator=(const Tag &) = delete;

  class TagPrivate;
  TagPrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
