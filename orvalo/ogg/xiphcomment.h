#ifndef ORVALO_XIPHCOMMENT_H
#define ORVALO_XIPHCOMMENT_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/map.h"
#include "orvalo/core/picture.h"
#include "orvalo/core/string.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/core/tag.h"
#include "orvalo/flac/flacpicture.h"

namespace Orvalo {

class PropertyMap;

namespace Ogg {

//! Field names (upper case) to their values, in the order added.
typedef Map<String, StringList> FieldListMap;

//! The Vorbis comment: a vendor string and a list of name=value fields.
/*!
 * On the wire: the vendor string preceded by its length, the field count,
 * then each field ("NAME=value", UTF-8) preceded by its length, all lengths
 * 32-bit little-endian; the Vorbis and Speex packets end with a framing byte
 * 0x01.  A name may occur many times; names are compared and stored in upper
 * case.  Pictures travel as fields too: METADATA_BLOCK_PICTURE holds a
 * base64-encoded FLAC PICTURE block, and the older COVERART field the
 * base64-encoded image alone.  Both are kept as FLAC::Picture objects, not
 * as text fields, and are written back as METADATA_BLOCK_PICTURE.  They are
 * decoded when the pictures (or the field count, or the wire form) are first
 * asked for, so reading the text fields never pays for a cover.
 *
 * Malformed input never fails the parse as a whole: a field count beyond
 * what the data can hold gives no fields, a truncated field ends the list,
 * and fields without "=", with an invalid name, or with a picture that does
 * not decode are skipped one by one.
 */
class ORVALO_EXPORT XiphComment : public Orvalo::Tag
{
public:
  //! An empty comment with an empty vendor string.
  XiphComment();
  //! A comment parsed from \a data (without any packet prefix).
  explicit XiphComment(const ByteVector &data);
  ~XiphComment() override;

  XiphComment(const XiphComment &) = delete;
  XiphComment &operator=(const XiphComment &) = delete;

  //! The values of TITLE, joined with a space.
  String title() const override;
  String artist() const override;
  String album() const override;
  //! DESCRIPTION when it has values, else COMMENT; the name found is the
  //! one setComment() writes.
  String comment() const override;
  String genre() const override;
  //! The leading number of DATE, else of YEAR; 0 if none.
  unsigned int year() const override;
  //! The leading number of TRACKNUMBER, else of TRACKNUM; 0 if none.
  unsigned int track() const override;

  //! Each replaces the field's values; an empty text removes the field.
  void setTitle(const String &s) override;
  void setArtist(const String &s) override;
  void setAlbum(const String &s) override;
  void setComment(const String &s) override;
  void setGenre(const String &s) override;
  //! Writes DATE and removes YEAR; 0 removes both.
  void setYear(unsigned int i) override;
  //! Writes TRACKNUMBER and removes TRACKNUM; 0 removes both.
  void setTrack(unsigned int i) override;

  //! True when no field holds a value; pictures are not counted.
  bool isEmpty() const override;

  //! The number of values over all fields plus the number of pictures.
  unsigned int fieldCount() const;
  //! The fields by upper-case name, each with its values in order.
  const FieldListMap &fieldListMap() const;
  //! The vendor string written by the encoder.
  String vendorID() const;

  //! Adds \a value under \a key (upper-cased), after removing the key's
  //! values when \a replace is set.  Invalid keys and empty values add
  //! nothing.
  void addField(const String &key, const String &value, bool replace = true);
  //! Removes the key with all its values.
  void removeFields(const String &key);
  //! Removes the values equal to \a value; the key stays, possibly empty.
  void removeFields(const String &key, const String &value);
  //! removeFields(key) for a null \a value, else removeFields(key, value).
  void removeField(const String &key, const String &value = String::null);
  //! Removes every text field; pictures stay.
  void removeAllFields();
  //! True when \a key has at least one value.
  bool contains(const String &key) const;

  //! The text fields; pictures are not included.
  PropertyMap properties() const override;
  //! Replaces the fields by \a properties; keys that are not valid field
  //! names are returned.
  PropertyMap setProperties(const PropertyMap &properties) override;

  //! Non-empty, and every character in 0x20-0x7D except "=".
  static bool checkKey(const String &key);

  //! The pictures, still owned by the comment.
  FLAC::PictureList pictureList() const;
  //! Appends \a picture; the comment takes ownership.
  void addPicture(FLAC::Picture *picture);
  //! Removes \a picture if it is there; deletes it when \a del is set.
  void removePicture(FLAC::Picture *picture, bool del = true);
  //! Removes and deletes every picture.
  void removeAllPictures();

  //! Every field of a picture: the PICTURE block keeps them all.
  static int pictureFields();
  //! The pictures as generic values (the image bytes are shared).
  PictureList pictures() const;
  //! Replaces the pictures; those without data are not stored and come
  //! back (see File::setPictures()).
  PictureList setPictures(const PictureList &pictures);

  //! The wire form: fields grouped by name in name order, then the pictures.
  ByteVector render(bool addFramingBit) const;
  //! The wire form with the framing bit.
  ByteVector render() const;

protected:
  //! Reads the vendor string, the fields and the pictures from the comment packet \a data.
  void parse(const ByteVector &data);

private:
  class XiphCommentPrivate;
  XiphCommentPrivate *d;
};

} // namespace Ogg
} // namespace Orvalo

#endif
