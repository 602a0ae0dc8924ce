#ifndef ORVALO_ID3V1TAG_H
#define ORVALO_ID3V1TAG_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/string.h"
#include "orvalo/core/tag.h"

namespace Orvalo {

class File;

namespace ID3v1 {

//! The codec of the tag's fixed-width text fields.
/*!
 * The default reads and writes Latin-1.  A program whose files hold another
 * 8-bit encoding derives from this class and installs an instance with
 * Tag::setStringHandler().
 */
class ORVALO_EXPORT StringHandler
{
public:
  //! The default handler: Latin-1.
  StringHandler();

  //! Latin-1 up to the first zero byte, white space stripped at both ends.
  virtual String parse(const ByteVector &data) const;

  //! The Latin-1 bytes of \a s; empty (an all-zero field) when \a s holds
  //! a character outside Latin-1.
  virtual ByteVector render(const String &s) const;

  virtual ~StringHandler();
};

//! The 128-byte tag at the end of a file.
/*!
 * Layout: "TAG", title, artist and album of 30 bytes each, a 4-byte year,
 * a 30-byte comment, and a genre byte.  In the ID3v1.1 form the comment's
 * last two bytes are a zero byte and the track number.  Text fields are
 * zero-padded and not terminated when full.
 *
 * Setters keep their value whole; render() cuts each field to its width.
 * render() always writes the ID3v1.1 form; with track 0 the result is also a
 * valid ID3v1.0 tag.
 */
class ORVALO_EXPORT Tag : public Orvalo::Tag
{
public:
  //! An empty tag: no text, track 0, genre 255 (none).
  Tag();

  //! Reads the 128 bytes at \a tagOffset of \a file (not owned).  The tag
  //! stays empty when they cannot be read or do not start with "TAG".
  Tag(File *file, long tagOffset);

  ~Tag() override;

  Tag(const Tag &) = delete;
  Tag &operator=(const Tag &) = delete;

  //! The 128-byte block.
  ByteVector render() const;

  //! "TAG".
  static ByteVector fileIdentifier();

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
  //! Stores the number of \a s in the genre list; 255 when it is not there.
  void setGenre(const String &s) override;
  //! 0 clears the year.
  void setYear(unsigned int year) override;
  //! Values above 255 store 0.
  void setTrack(unsigned int track) override;

  //! The genre byte as stored, 0..255.
  unsigned int genreNumber() const;
  //! Values of 255 and above store 255 (no genre).
  void setGenreNumber(unsigned int genre);

  //! Installs \a handler (not owned) for every ID3v1 tag; null restores the
  //! default.  Not synchronised: set it before files are opened.
  static void setStringHandler(const StringHandler *handler);

protected:
  //! Reads the 128 bytes at the tag's offset; a block without "TAG" leaves the tag empty.
  void read();
  //! Reads the fields from a 128-byte block; fewer bytes leave the tag as it is.
  void parse(const ByteVector &data);

private:
  class TagPrivate;
  TagPrivate *d;
};

} // namespace ID3v1
} // namespace Orvalo

#endif
