#ifndef ORVALO_S3MFILE_H
#define ORVALO_S3MFILE_H

#include "orvalo/core/export.h"
#include "orvalo/mod/modfilebase.h"
#include "orvalo/mod/modtag.h"
#include "orvalo/mod/s3m/s3mproperties.h"

namespace Orvalo {

class IOStream;
class PropertyMap;

namespace S3M {

//! A ScreamTracker 3 (S3M) module.
/*!
 * The song title (28 bytes) is the title and the sample names the comment,
 * one a line; the tracker name is always "ScreamTracker III".
 *
 * Saving overwrites the title and the sample names in place, each field
 * kept zero-terminated (so at most 27 bytes of text); missing lines blank
 * their names, lines beyond the sample count are dropped, and nothing else
 * changes.  A file with a wrong marker, type or "SCRM", or one cut short
 * inside its header, its tables or a sample header, is invalid, and save()
 * refuses it; so it does text with characters outside Latin-1.
 */
class ORVALO_EXPORT File : public Mod::FileBase
{
public:
  //! The header is always read; \a readProperties and the style change nothing.
  explicit File(const char *file, bool readProperties = true,
                AudioProperties::ReadStyle readStyle = AudioProperties::Average);
  //! The stream is borrowed and must outlive the file.
  explicit File(IOStream *stream, bool readProperties = true,
                AudioProperties::ReadStyle readStyle = AudioProperties::Average);
  ~File() override;

  File(const File &) = delete;
  File &operator=(const File &) = delete;

  Mod::Tag *tag() const override;
  S3M::Properties *audioProperties() const override;

  PropertyMap properties() const override;
  PropertyMap setProperties(const PropertyMap &properties) override;

  //! Writes the title and the sample names; false for a read-only or invalid
  //! file, a header it cannot read again, or a failed write (names written
  //! before stay written).
  bool save() override;

private:
  void read();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace S3M
} // namespace Orvalo

#endif
