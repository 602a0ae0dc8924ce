#ifndef ORVALO_XMFILE_H
#define ORVALO_XMFILE_H

#include "orvalo/core/export.h"
#include "orvalo/mod/modfilebase.h"
#include "orvalo/mod/modtag.h"
#include "orvalo/mod/xm/xmproperties.h"

namespace Orvalo {

class IOStream;
class PropertyMap;

namespace XM {

//! An Extended Module (XM) file.
/*!
 * The module name is the title and the tracker name stored in the file the
 * tracker name; the comment holds the instrument names and then the sample
 * names, one a line.  Every XM header states its own size, and the reader
 * takes a header shorter or longer than the fields it knows: fields past
 * the stated size stay 0, bytes past the known fields are skipped.
 *
 * Saving overwrites the module name, the tracker name and the instrument and
 * sample names in place (each cut to its field; missing lines blank their
 * names) and moves nothing.  A file with a wrong identifier, a header size
 * below its minimum, a header cut short by the end of the file, or sample
 * headers that cannot fit in the bytes that remain is invalid, and save()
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
  XM::Properties *audioProperties() const override;

  PropertyMap properties() const override;
  PropertyMap setProperties(const PropertyMap &properties) override;

  //! Writes the module name, the tracker name and the instrument and sample
  //! names; false for a read-only or invalid file, a header it cannot read
  //! again, or a failed write (names written before stay written).
  bool save() override;

private:
  void read();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace XM
} // namespace Orvalo

#endif
