#ifndef ORVALO_ASF_ASFTAG_H
#define ORVALO_ASF_ASFTAG_H

#include "orvalo/asf/asfattribute.h"
#include "orvalo/core/export.h"
#include "orvalo/core/list.h"
#include "orvalo/core/map.h"
#include "orvalo/core/picture.h"
#include "orvalo/core/tag.h"

namespace Orvalo {
namespace ASF {

//! The attributes stored under one name, in file order.
typedef List<Attribute> AttributeList;
//! Attribute lists by name; names are case-sensitive.
typedef Map<String, AttributeList> AttributeListMap;

//! The tag of an ASF file: the five strings of the content description
//! object and the named attributes of the other three.
/*!
 * Title, artist, copyright, comment and rating are the content description;
 * album, genre, year and track are the attributes "WM/AlbumTitle",
 * "WM/Genre", "WM/Year" and "WM/TrackNumber".  The property map translates
 * 45 attribute names to property keys; attributes of other names are listed
 * as unsupported data.
 */
class ORVALO_EXPORT Tag : public Orvalo::Tag
{
public:
  //! An empty tag.
  Tag();
  ~Tag() override;

  //! The content description's title.
  String title() const override;
  //! The content description's author.
  String artist() const override;
  //! The first "WM/AlbumTitle" text.
  String album() const override;
  //! The content description's description.
  String comment() const override;
  //! The first "WM/Genre" text.
  String genre() const override;
  //! The first "WM/Year" as a number, or 0.
  unsigned int year() const override;
  //! "WM/TrackNumber" (a number or a text such as 7/12), else "WM/Track", else 0.
  unsigned int track() const override;
  //! The content description's copyright.
  virtual String copyright() const;
  //! The content description's rating.
  virtual String rating() const;

  void setTitle(const String &value) override;
  void setArtist(const String &value) override;
  void setAlbum(const String &value) override;
  void setComment(const String &value) override;
  void setGenre(const String &value) override;
  //! Stores "WM/Year" as text; 0 removes it.
  void setYear(unsigned int value) override;
  //! Stores "WM/TrackNumber" as text; 0 removes it.
  void setTrack(unsigned int value) override;
  //! Sets the copyright.
  virtual void setCopyright(const String &value);
  //! Sets the rating.
  virtual void setRating(const String &value);

  //! The basic fields, copyright and rating are empty and there are no
  //! attributes.
  bool isEmpty() const override;

  //! The attributes by name.
  AttributeListMap &attributeListMap();
  //! The attributes by name.
  const AttributeListMap &attributeListMap() const;

  //! Whether attributes of \a name exist.
  bool contains(const String &name) const;
  //! Removes every attribute of \a name.
  void removeItem(const String &name);
  //! The attributes of \a name; empty when there are none.
  AttributeList attribute(const String &name) const;
  //! Makes \a attribute the only one of \a name.
  void setAttribute(const String &name, const Attribute &attribute);
  //! Replaces the attributes of \a name; an empty list removes them.
  void setAttribute(const String &name, const AttributeList &values);
  //! Adds \a attribute behind those of \a name.
  void addAttribute(const String &name, const Attribute &attribute);

  //! "TITLE", "ARTIST", "COPYRIGHT", "COMMENT" and the translated attribute
  //! names; numbers read as their decimal text.  Other names are listed as
  //! unsupported data.
  PropertyMap properties() const override;
  //! Stores the four strings and the translatable keys as text attributes;
  //! returns the rest.  A key given an empty list is removed; one given the
  //! values it has keeps its attributes as they are (a DWORD stays a DWORD).
  PropertyMap setProperties(const PropertyMap &properties) override;
  //! Removes the attributes named in \a properties.
  void removeUnsupportedProperties(const StringList &properties) override;

  //! The fields a "WM/Picture" keeps: type, MIME type, description, data.
  static int pictureFields();
  //! The "WM/Picture" attributes that hold a picture.
  PictureList pictures() const;
  //! Replaces the "WM/Picture" attributes; pictures without data are
  //! returned.
  PictureList setPictures(const PictureList &pictures);

private:
  class TagPrivate;
  TagPrivate *d;
};

} // namespace ASF
} // namespace Orvalo

#endif
