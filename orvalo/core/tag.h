#ifndef ORVALO_TAG_H
#define ORVALO_TAG_H

#include <cstddef>

#include "orvalo/core/export.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/string.h"
#include "orvalo/core/stringlist.h"

namespace Orvalo {

//! The interface every tag format implements: seven basic fields and a
//! conversion to and from a PropertyMap.  An empty string, and a year or
//! track of 0, mean that the field is absent.
class ORVALO_EXPORT Tag
{
public:
  virtual ~Tag();

  //! The title, or empty.
  virtual String title() const = 0;
  //! The artist, or empty.
  virtual String artist() const = 0;
  //! The album, or empty.
  virtual String album() const = 0;
  //! The comment, or empty.
  virtual String comment() const = 0;
  //! The genre as text, or empty.
  virtual String genre() const = 0;
  //! The year, or 0.
  virtual unsigned int year() const = 0;
  //! The track number, or 0.
  virtual unsigned int track() const = 0;

  //! Sets the title; an empty text removes it.
  virtual void setTitle(const String &s) = 0;
  //! Sets the artist; an empty text removes it.
  virtual void setArtist(const String &s) = 0;
  //! Sets the album; an empty text removes it.
  virtual void setAlbum(const String &s) = 0;
  //! Sets the comment; an empty text removes it.
  virtual void setComment(const String &s) = 0;
  //! Sets the genre; an empty text removes it.
  virtual void setGenre(const String &s) = 0;
  //! Sets the year; 0 removes it.
  virtual void setYear(unsigned int i) = 0;
  //! Sets the track number; 0 removes it.
  virtual void setTrack(unsigned int i) = 0;

  //! True when the five text fields are empty and year and track are 0.
  virtual bool isEmpty() const;

  //! The basic fields as "TITLE", "ARTIST", "ALBUM", "COMMENT", "GENRE",
  //! "DATE" and "TRACKNUMBER".  Formats with more fields override this.
  virtual PropertyMap properties() const;

  //! Sets the basic fields from the first value of their keys, clearing those
  //! whose key is absent, and returns what was not stored: further values,
  //! other keys, and a DATE or TRACKNUMBER that is not a non-negative number.
  virtual PropertyMap setProperties(const PropertyMap &properties);

  //! Deletes the items named in the unsupported-data list of properties().
  //! The base has no such items and does nothing.
  virtual void removeUnsupportedProperties(const StringList &properties);

  //! Copies the basic fields from source to target; without overwrite only
  //! into fields that target leaves empty (or 0).
  static void duplicate(const Tag *source, Tag *target, bool overwrite = true);

  //! Tags come from the per-thread block pool: a scan makes and drops a few
  //! for every file.
  static void *operator new(std::size_t size);
  //! Gives back a block from operator new.
  static void operator delete(void *block, std::size_t size) noexcept;

protected:
  //! For the formats' tag classes.
  Tag();

private:
  Tag(const Tag &) = delete;
  Tag &operator=(const Tag &) = delete;
};

} // namespace Orvalo

#endif
