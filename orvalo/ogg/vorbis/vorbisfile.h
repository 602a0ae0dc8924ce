#ifndef ORVALO_VORBISFILE_H
#define ORVALO_VORBISFILE_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"
#include "orvalo/ogg/oggfile.h"
#include "orvalo/ogg/vorbis/vorbisproperties.h"
#include "orvalo/ogg/xiphcomment.h"

namespace Orvalo {

class IOStream;

namespace Vorbis {

//! An Ogg Vorbis file.
/*!
 * Packet 0 is the identification header, packet 1 the comment header
 * (0x03 "vorbis", the Xiph comment and a framing bit), packet 2 the setup
 * header.  A file whose packet 1 is not a comment header is not valid.
 *
 * save() writes the comment back into packet 1; see Ogg::File for how the
 * pages around it are rewritten.  The setup header and the audio packets are
 * never changed.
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
  //! Renders the comment into packet 1 and writes it.
  bool save() override;

  //! True when the start of \a stream holds "OggS" and the Vorbis
  //! identification signature.
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);

  class FilePrivate;
  FilePrivate *d;
};

} // namespace Vorbis
} // namespace Orvalo

#endif
