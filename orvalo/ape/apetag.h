#ifndef ORVALO_APE_APETAG_H
#define ORVALO_APE_APETAG_H

#include "orvalo/ape/apefooter.h"
#include "orvalo/ape/apeitem.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/map.h"
#include "orvalo/core/picture.h"
#include "orvalo/core/string.h"
#include "orvalo/core/tag.h"

namespace Orvalo {

class File;

namespace APE {

//! Items keyed by their upper-case key; each item keeps the key as given.
typedef Map<String, Item> ItemListMap;

//! An APE (version 2) tag: items between an optional header and a footer.
//!
//! Reading starts at the footer and takes the items in front of it; items
//! whose lengths do not fit stop the walk, items with an invalid key are
//! skipped.  Rendering always writes header, items in ascending order of
//! their upper-case keys, and footer, and updates footer() to match, so
//! footer()->completeTagSize() then gives the bytes the rendered tag takes.
//! Where the tag goes in a file is the file class's choice.
class ORVALO_EXPORT Tag : public Orvalo::Tag
{
public:
  //! An empty tag, not tied to a file.
  Tag();
  //! Reads the tag whose footer starts at footerLocation.
  Tag(Orvalo::File *file, long long footerLocation);
  ~Tag() override;

  Tag(const Tag &) = delete;
  Tag &operator=(const Tag &) = delete;

  //! Header, items and footer; footer() is updated to match.
  ByteVector render() const;

  //! "APETAGEX", as Footer::fileIdentifier().
  static ByteVector fileIdentifier();

  //! Keys have 2 to 255 printable ASCII characters and are none of "ID3",
  //! "TAG", "OGGS" and "MP+" in any letter case.
  static bool checkKey(const String &key);

  //! The tag's footer; owned by the tag.
  Footer *footer() const;
  //! The items by upper-case key.
  const ItemListMap &itemListMap() const;

  String title() const override;
  String artist() const override;
  String album() const override;
  String comment() const override;
  String genre() const override;
  unsigned int year() const override;
  unsigned int track() const override;

  //! An empty string, or 0 for year and track, removes the item.
  void setTitle(const String &s) override;
  void setArtist(const String &s) override;
  void setAlbum(const String &s) override;
  void setComment(const String &s) override;
  void setGenre(const String &s) override;
  void setYear(unsigned int i) override;
  void setTrack(unsigned int i) override;

  bool isEmpty() const override;

  //! Text items become properties (TRACK as TRACKNUMBER, YEAR as DATE, ...);
  //! the keys of binary and locator items are listed as unsupported data.
  PropertyMap properties() const override;
  //! Replaces the text items by the map; binary and locator items stay.
  //! Returns the properties whose key cannot be an item key.
  PropertyMap setProperties(const PropertyMap &properties) override;
  //! Removes the items of the listed keys.
  void removeUnsupportedProperties(const StringList &properties) override;

  //! With replace the item is removed first.  A non-empty value is appended
  //! to an existing text item, or else stored as a new text item.
  void addValue(const String &key, const String &value, bool replace = true);
  //! Stores a binary item; an empty value just removes the item.
  void setData(const String &key, const ByteVector &value);
  //! Ignored when checkKey(key) fails.
  void setItem(const String &key, const Item &item);
  //! Removes the item \a key (any case), if there is one.
  void removeItem(const String &key);

  //! The fields a cover item keeps: type, description and data.
  static int pictureFields();
  //! The pictures of the binary "Cover Art (...)" items, in type order.
  /*!
   * Such an item holds the description in UTF-8 (often the image's file
   * name), a zero byte, then the image; an item that starts with an image
   * holds no description.  The name in brackets gives the type ("Front",
   * "Back", ...; an unknown name reads as Other).  No MIME type is stored:
   * it is the one the image's first bytes show.
   */
  PictureList pictures() const;
  //! Replaces every "Cover Art (...)" item by one item per picture with
  //! data; returns what was not stored (see File::setPictures()).  A second
  //! picture of a type is not stored, nor a MIME type other than the one the
  //! image shows, nor the image size, depth and colours; types beyond those
  //! of ID3v2 are stored as Other.
  PictureList setPictures(const PictureList &pictures);

protected:
  //! Reads the footer at the tag's location and then the items; sizes that do not fit the file
  //! leave a bare footer.
  void read();
  //! Reads the items from \a data, the bytes between header and footer; stops at the first item
  //! that does not fit.
  void parse(const ByteVector &data);

private:
  class TagPrivate;
  TagPrivate *d;
};

} // namespace APE
} // namespace Orvalo

#endif
