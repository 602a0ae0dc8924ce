#ifndef ORVALO_AIFFFILE_H
#define ORVALO_AIFFFILE_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/riff/aiff/aiffproperties.h"
#include "orvalo/riff/rifffile.h"

namespace Orvalo {

class IOStream;
class PropertyMap;
class StringList;

namespace RIFF {
namespace AIFF {

//! An AIFF or AIFC file: an IFF "FORM" of type "AIFF" or "AIFC" with an
//! ID3v2 tag in an "ID3 " (or "id3 ") chunk.
/*!
 * The first ID3v2 chunk is read; after opening the tag always exists (empty
 * when the file has none).  Saving removes every ID3v2 chunk and appends the
 * rendered tag as a new "ID3 " chunk behind the last chunk; an empty tag is
 * not written.  Every other chunk ("COMM", "SSND", "FVER", "NAME", "COMT",
 * "MARK" ...) keeps its bytes and its pad byte.
 *
 * A file that does not start with an AIFF or AIFC header is not valid.
 * Saves are refused (false, nothing written) for an invalid or read-only
 * file, one whose chunk list ends in a chunk cut short, and one too large
 * for 32-bit sizes.
 */
class ORVALO_EXPORT File : public RIFF::File
{
public:
  //! Properties are read with the Average style whatever is asked.
  explicit File(const char *file, bool readProperties = true,
                Properties::ReadStyle readStyle = Properties::Average);
  //! The stream is borrowed and must outlive the file.
  explicit File(IOStream *stream, bool readProperties = true,
                Properties::ReadStyle readStyle = Properties::Average);
  ~File() override;

  //! The ID3v2 tag.
  Orvalo::ID3v2::Tag *tag() const override;

  PropertyMap properties() const override;
  void removeUnsupportedProperties(const StringList &properties) override;
  PropertyMap setProperties(const PropertyMap &properties) override;

  //! The pictures are the APIC frames of the ID3v2 tag.
  int pictureFields() const override;
  PictureList pictures() const override;
  //! Replaces the ID3v2 tag's pictures; returns what it could not keep.
  PictureList setPictures(const PictureList &pictures) override;

  //! Null when the file was opened without reading audio properties.
  Properties *audioProperties() const override;

  //! save(Version4).
  bool save() override;
  //! Writes the ID3v2 tag as \a version; the tag goes into the "ID3 " chunk.
  bool save(Orvalo::ID3v2::Version version);

  //! Removes the ID3v2 chunks and empties the tag.
  bool strip();

  //! Whether the file holds an ID3v2 chunk, as read or last saved.
  bool hasID3v2Tag() const;

  //! Whether the stream starts with "FORM" and has "AIFF" or "AIFC" at
  //! offset 8.
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);
  bool removeTagChunks();
  bool isSavable() const;

  class FilePrivate;
  FilePrivate *d;
};

} // namespace AIFF
} // namespace RIFF
} // namespace Orvalo

#endif
