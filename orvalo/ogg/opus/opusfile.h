#ifndef ORVALO_OPUSFILE_H
#define ORVALO_OPUSFILE_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"
#include "orvalo/ogg/oggfile.h"
#include "orvalo/ogg/opus/opusproperties.h"
#include "orvalo/ogg/xiphcomment.h"

namespace Orvalo {

class IOStream;

namespace Ogg {
namespace Opus {

//! An Ogg Opus file.
/*!
 * Packet 0 is the identification header ("OpusHead"), packet 1 the comment
 * header ("OpusTags" followed by the Xiph comment, without framing bit).  A
 * file without both is not valid.
 *
 * save() writes the comment back into packet 1; see Ogg::File for how the
 * pages around it are rewritten.  The audio packets are never changed.
 */
class ORVALO_EXPORT File : public Ogg::File
{
public:
  //! Opens \a file; reads the audio properties unless \a readProperties is false.
  explicit File(const char *file, bool readProperties = true,
                AudioProperties::ReadStyle style = AudioProperties::Average);
  //! The stream is borrowed and must outlive the file.
  explicit File(IOStream *stream, bool readProperties = true,
                AudioProperties::ReadStyle style = AudioProperties::Average);
  ~File() override;

  //! The comment; null when the file is not valid.
  Ogg::XiphComment *tag() const override;
  //! Null unless properties were asked for and the file is valid.
  Properties *audioProperties() const override;
  //! The pictures of the comment (see File::pictureFields()).
  int pictureFields() const override;
  PictureList pictures() const override;
  PictureList setPictures(const PictureList &pictures) override;
  //! Renders "OpusTags" and the comment into packet 1 and writes it.
  bool save() override;

  //! True when the start of \a stream holds "OggS" and "OpusHead".
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);

  class FilePrivate;
  FilePrivate *d;
};

} // namespace Opus
} // namespace Ogg
} // namespace Orvalo

#endif
