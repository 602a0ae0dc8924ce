#ifndef ORVALO_APEFILETAGS_P_H
#define ORVALO_APEFILETAGS_P_H

#include "orvalo/ape/apeendtags_p.h"
#include "orvalo/core/picture.h"
#include "orvalo/core/tagunion.h"

namespace Orvalo {

class File;
class PropertyMap;

namespace ID3v1 {
class Tag;
}

namespace APE {

class Tag;

// The tags of a file that keeps an APE tag and an ID3v1 block at its end,
// as Monkey's Audio, Musepack and WavPack files do: the union the file
// hands out (the APE tag first), where both lie, and what these files do
// alike with them.  The file finds and reads the tags, since only it knows
// where its audio lies.
class FileTags
{
public:
  EndTags endTags;
  TagUnion tag;

  Tag *ape(bool create = false);
  ID3v1::Tag *id3v1(bool create = false);
  // Take \a t (owned from now on) in place of the tag held, or drop it.
  void setAPE(Tag *t);
  void setID3v1(ID3v1::Tag *t);

  // Into the ID3v1 block as far as it goes, all of it into the APE tag.
  PropertyMap setProperties(const PropertyMap &properties);
  PictureList pictures() const;
  PictureList setPictures(const PictureList &pictures);

  // Writes the ID3v1 block and the APE tag in front of it, removing each
  // that is missing or empty.  False when the stream refused a write.
  bool save(Orvalo::File *file);

  // Drops the tags named; the APE tag stays where no ID3v1 tag is left, so
  // that an edit has a tag to go to.
  void strip(bool apeTag, bool id3v1Tag);
};

} // namespace APE
} // namespace Orvalo

#endif
