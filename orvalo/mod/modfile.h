#ifndef ORVALO_MODFILE_H
#define ORVALO_MODFILE_H

#include "orvalo/core/export.h"
#include "orvalo/mod/modfilebase.h"
#include "orvalo/mod/modproperties.h"
#include "orvalo/mod/modtag.h"

namespace Orvalo {

class IOStream;
class PropertyMap;

namespace Mod {

//! A ProTracker-family MOD file.
/*!
 * The four bytes at offset 1080 name the tracker and the channels ("M.K.",
 * "8CHN", "FLT8", "16CH", "OKTA" ...); without such an identifier the file is
 * an old 15-instrument module.  The title (20 bytes) and the instrument
 * names (22 bytes each) are the tag; the comment has one line per instrument.
 *
 * Saving overwrites the title and the names in place; lines beyond the
 * instrument count are dropped, missing lines blank their names, and no
 * other byte changes.  A title or comment with characters outside Latin-1 is
 * not saved: save() returns false and writes nothing.  A file shorter than its header, or whose identifier
 * needs a digit where there is none, is invalid, and save() refuses it.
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
  Mod::Properties *audioProperties() const override;

  PropertyMap properties() const override;
  PropertyMap setProperties(const PropertyMap &properties) override;

  //! Writes the title and the instrument names; false for a read-only or
  //! invalid file, or when a write failed.
  bool save() override;

private:
  void read();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace Mod
} // namespace Orvalo

#endif
