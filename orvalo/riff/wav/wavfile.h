#ifndef ORVALO_WAVFILE_H
#define ORVALO_WAVFILE_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/riff/rifffile.h"
#include "orvalo/riff/wav/wavproperties.h"

namespace Orvalo {

class IOStream;
class PropertyMap;
class StringList;

namespace RIFF {

namespace Info {
class Tag;
}

namespace WAV {

//! A WAV file: a RIFF "WAVE" form with an ID3v2 tag in an "ID3 " (or
//! "id3 ") chunk and an INFO tag in a "LIST" chunk of type "INFO".
/*!
 * The first chunk of each kind is read; after opening both tags exist
 * (empty when the file has none), and tag() presents them as one: reads
 * answer from the ID3v2 tag, then the INFO tag; writes go to both, so the
 * two stay consistent.
 *
 * Saving writes each tag type named in the \a tags bit set: its chunks are
 * removed, and a non-empty tag is appended as a new chunk behind the last
 * chunk (ID3v2 first, then INFO); an empty one is not written.  With
 * StripOthers the chunks of the types not named are removed too.  Every
 * other chunk ("fmt ", "data", "fact", "cue ", "bext", LIST chunks of other
 * types ...) keeps its bytes and its pad byte; only its position changes.
 *
 * A file that does not start with a RIFF "WAVE" header is not valid.  Saves
 * are refused (false, nothing written) for an invalid or read-only file, one
 * whose chunk list ends in a chunk cut short (see hasTruncatedChunk()), and
 * one too large for 32-bit sizes.
 */
class ORVALO_EXPORT File : public RIFF::File
{
public:
  //! The kinds of tag, as bits of a set for save() and strip().
  enum TagTypes {
    NoTags = 0x0000,
    ID3v2Chunk = 0x0001,
    InfoChunk = 0x0002,
    AllTags = 0xffff
  };

  //! Properties are read with the Average style whatever is asked.
  explicit File(const char *file, bool readProperties = true,
                Properties::ReadStyle readStyle = Properties::Average);
  //! The stream is borrowed and must outlive the file.
  explicit File(IOStream *stream, bool readProperties = true,
                Properties::ReadStyle readStyle = Properties::Average);
  ~File() override;

  //! The union of the ID3v2 and INFO tags.
  Orvalo::Tag *tag() const override;
  //! The ID3v2 tag, empty when the file has none; owned by the file.
  Orvalo::ID3v2::Tag *ID3v2Tag() const;
  //! The INFO tag, empty when the file has none; owned by the file.
  Info::Tag *InfoTag() const;

  //! The map of the ID3v2 tag, or of the INFO tag when the ID3v2 tag is empty.
  PropertyMap properties() const override;
  void removeUnsupportedProperties(const StringList &properties) override;
  //! Stores the basic fields of the map in the INFO tag and the whole map in
  //! the ID3v2 tag; returns what the ID3v2 tag did not store.
  PropertyMap setProperties(const PropertyMap &properties) override;

  //! The pictures are the APIC frames of the ID3v2 tag.
  int pictureFields() const override;
  PictureList pictures() const override;
  //! Replaces the ID3v2 tag's pictures; returns what it could not keep.
  PictureList setPictures(const PictureList &pictures) override;

  //! Null when the file was opened without reading audio properties.
  Properties *audioProperties() const override;

  //! save(AllTags, StripOthers, Version4).
  bool save() override;
  //! Writes the tag types named in \a tags (removing the others with StripOthers), ID3v2 as \a
  //! version; false when the file cannot be saved or a write failed.
  bool save(TagTypes tags, StripTags strip = StripOthers,
            Orvalo::ID3v2::Version version = Orvalo::ID3v2::Version4);
  //! \a id3v2Version 3 writes version 2.3, anything else 2.4.
  bool save(TagTypes tags, bool stripOthers, int id3v2Version = 4);

  //! Removes the chunks of the named tag types and empties those tags.
  bool strip(TagTypes tags = AllTags);

  //! Whether the file holds an ID3v2 chunk, as read or last saved.
  bool hasID3v2Tag() const;
  //! Whether the file holds an INFO list, as read or last saved.
  bool hasInfoTag() const;

  //! Whether the stream starts with "RIFF" and has "WAVE" at offset 8.
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);
  bool removeTagChunks(TagTypes tags);
  //! Whether chunk \a i (a "LIST") has the type "INFO".
  bool isInfoList(unsigned int i);
  bool isSavable() const;

  class FilePrivate;
  FilePrivate *d;
};

} // namespace WAV
} // namespace RIFF
} // namespace Orvalo

#endif
