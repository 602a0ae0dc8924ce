#ifndef ORVALO_MODTAG_H
#define ORVALO_MODTAG_H

#include "orvalo/core/export.h"
#include "orvalo/core/tag.h"

namespace Orvalo {
namespace Mod {

//! The texts of a tracker module: its title, the instrument and sample names
//! as the comment (one name a line; an IT song message follows them), and
//! the name of the tracker that made it.
/*!
 * Modules have no artist, album, genre, year or track; those read empty and
 * setting them does nothing.
 */
class ORVALO_EXPORT Tag : public Orvalo::Tag
{
public:
  Tag();
  ~Tag() override;

  Tag(const Tag &) = delete;
  Tag &operator=(const Tag &) = delete;

  String title() const override;
  //! Always empty.
  String artist() const override;
  //! Always empty.
  String album() const override;
  //! The names, one a line.
  String comment() const override;
  //! Always empty.
  String genre() const override;
  //! Always 0.
  unsigned int year() const override;
  //! Always 0.
  unsigned int track() const override;
  //! The tracker program's name: fixed by the format for MOD, S3M and IT,
  //! stored in the file (and saved) for XM.
  String trackerName() const;

  void setTitle(const String &title) override;
  //! Does nothing.
  void setArtist(const String &artist) override;
  //! Does nothing.
  void setAlbum(const String &album) override;
  void setComment(const String &comment) override;
  //! Does nothing.
  void setGenre(const String &genre) override;
  //! Does nothing.
  void setYear(unsigned int year) override;
  //! Does nothing.
  void setTrack(unsigned int track) override;
  void setTrackerName(const String &trackerName);

  //! "TITLE" and "COMMENT" (always, also when empty) and "TRACKERNAME" when
  //! it is set.
  PropertyMap properties() const override;
  //! Takes the first value of "TITLE", "COMMENT" and "TRACKERNAME" (a key
  //! that is missing clears its field) and returns the rest.
  PropertyMap setProperties(const PropertyMap &properties) override;

private:
  class TagPrivate;
  TagPrivate *d;
};

} // namespace Mod
} // namespace Orvalo

#endif
