#ifndef ORVALO_ITFILE_H
#define ORVALO_ITFILE_H

#include "orvalo/core/export.h"
#include "orvalo/mod/it/itproperties.h"
#include "orvalo/mod/modfilebase.h"
#include "orvalo/mod/modtag.h"

namespace Orvalo {

class IOStream;
class PropertyMap;

namespace IT {

//! An Impulse Tracker (IT) module.
/*!
 * The song title (26 bytes) is the title; the comment holds the instrument
 * names, then the sample names, then the lines of the song message, one a
 * line.  The tracker name is always "Impulse Tracker".
 *
 * Saving overwrites the title and the names in place (each kept
 * zero-terminated, so at most 25 bytes of text) and writes the lines after
 * the names as the song message (lines joined by carriage returns, at most
 * 7999 bytes, then a zero byte).  The message is always written: a file
 * without one gets it at its end.  A message that is the last thing in the
 * file is rewritten at its size and the file cut behind it; one with other
 * data behind it keeps its place and size, padded with zero bytes or cut
 * short, and then keeps its terminating zero byte (the text loses one byte
 * more), since players read up to it.
 *
 * A file with a wrong "IMPM", "IMPI" or "IMPS", a song message shorter than
 * its stated length, or one cut short inside its header or tables is
 * invalid, and save() refuses it; so it does text with characters outside
 * Latin-1, and a message whose place overlaps the header, its tables or an
 * instrument or sample header.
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
  IT::Properties *audioProperties() const override;

  PropertyMap properties() const override;
  PropertyMap setProperties(const PropertyMap &properties) override;

  //! Writes the title, the names and the song message; false for a
  //! read-only or invalid file, a header it cannot read again, or a failed
  //! write (what was written before stays written).
  bool save() override;

private:
  void read();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace IT
} // namespace Orvalo

#endif
