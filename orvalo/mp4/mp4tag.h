#ifndef ORVALO_MP4_MP4TAG_H
#define ORVALO_MP4_MP4TAG_H

#include "orvalo/core/export.h"
#include "orvalo/core/map.h"
#include "orvalo/core/picture.h"
#include "orvalo/core/string.h"
#include "orvalo/core/tag.h"
#include "orvalo/mp4/mp4item.h"

namespace Orvalo {

class File;

namespace MP4 {

class Atoms;

//! The iTunes-style metadata of an MP4 file: the items in moov/udta/meta/ilst.
/*!
 * Each child atom of "ilst" is one item, keyed by its four type bytes read
 * as Latin-1 ("©nam", "trkn", "covr"), or for a free-form "----" item by
 * "----:" + its mean + ":" + its name ("----:com.apple.iTunes:MusicBrainz
 * Track Id").  The kind of value (text, number, pair, flag, pictures) follows
 * from the key.  Of several atoms with one key the first is kept.  A "gnre"
 * genre number is read as the ID3v1 genre name under "©gen".
 *
 * Saving renders a whole new "ilst" from the items:
 * - When the path moov/udta/meta/ilst exists, the new ilst replaces the old
 *   one together with any "free" atom right before or after it in "meta".
 *   When it is at least 8 bytes smaller than that region, a "free" atom
 *   fills the rest, so nothing else in the file moves and only the ilst is
 *   written.  Otherwise (it grows, or shrinks by fewer than 8 bytes) it gets
 *   a "free" atom that pads it to a multiple of 1024 bytes and the rest of
 *   the file moves.
 * - Otherwise a new "meta" (with an "hdlr" of type "mdir" and the padded
 *   ilst) is inserted as the first child of moov/udta, inside a new "udta"
 *   when moov has none.
 * When the rest of the file moves, the sizes of the enclosing atoms and
 * every absolute offset into the moved bytes are brought along: the chunk
 * offsets of every "stco" and "co64", the base data offset of every "tfhd"
 * of every "moof", and the moof offsets of the "tfra" index in "mfra".  The
 * media data itself is never rewritten.  Before anything is written the
 * whole change is worked out; a change that an offset or size field cannot
 * hold (a 32-bit field past 4 GiB) writes nothing and fails.
 *
 * strip() removes the "meta" that holds the ilst, with the same care for
 * sizes and offsets.  After a save or strip the file's atoms are read again,
 * so a further save acts on the file as it now is.
 *
 * Items that have no way into the file are left out of the rendered ilst:
 * keys of other lengths that are not free-form, and text items without text.
 */
class ORVALO_EXPORT Tag : public Orvalo::Tag
{
public:
  //! Items by key ("\251nam", "trkn", "----:com.apple.iTunes:...").
  typedef Map<String, Item> ItemMap;

  //! An empty tag that belongs to no file; save() and strip() fail.
  Tag();
  //! Reads the items of \a file through its atom tree \a atoms (neither is
  //! owned; both must outlive the tag).
  Tag(Orvalo::File *file, Atoms *atoms);
  ~Tag() override;

  String title() const override;
  String artist() const override;
  String album() const override;
  String comment() const override;
  String genre() const override;
  unsigned int year() const override;
  unsigned int track() const override;

  void setTitle(const String &value) override;
  void setArtist(const String &value) override;
  void setAlbum(const String &value) override;
  void setComment(const String &value) override;
  void setGenre(const String &value) override;
  void setYear(unsigned int value) override;
  void setTrack(unsigned int value) override;

  //! True when there is no item at all.
  bool isEmpty() const override;

  //! The items by key.
  const ItemMap &itemMap() const;
  //! The items by key, for editing; save() writes them.
  ItemMap &itemListMap();
  //! The item under \a key, or an invalid item.
  Item item(const String &key) const;
  //! Stores \a value under \a key, replacing what was there.
  void setItem(const String &key, const Item &value);
  //! Removes the item \a key, if there is one.
  void removeItem(const String &key);
  //! True when \a key has an item.
  bool contains(const String &key) const;

  //! The items of the translation table under their property names; every
  //! other key is listed in unsupportedData().
  PropertyMap properties() const override;
  //! Replaces the items of the translation table by those in \a properties
  //! and returns the entries whose names have no item key.
  PropertyMap setProperties(const PropertyMap &properties) override;
  //! Removes the items whose keys are listed.
  void removeUnsupportedProperties(const StringList &keys) override;

  //! The picture fields a "covr" item keeps: the image bytes and their
  //! format (JPEG, PNG, GIF or BMP), nothing else.
  static int pictureFields();
  //! The pictures of the "covr" item as front covers, in order.
  PictureList pictures() const;
  //! Replaces the "covr" item by \a pictures (none removes it) and returns
  //! what was not stored: a picture without data whole, and of the others a
  //! type other than front cover, a description, the sizes and a MIME type
  //! that names no format of "covr" (such a picture is stored as of
  //! unspecified format).
  PictureList setPictures(const PictureList &pictures);

  //! Writes the items into the file; false when the tag has no file, the
  //! change cannot be made or a write failed.
  bool save();
  //! Clears the items and removes the "meta" atom that holds them from the
  //! file; false when the tag has no file or a write failed.
  bool strip();

private:
  void read();
  void reread();
  bool saveExisting(const ByteVector &ilst, const AtomList &path);
  bool saveNew(const ByteVector &ilst);

  class TagPrivate;
  TagPrivate *d;
};

} // namespace MP4
} // namespace Orvalo

#endif
