#ifndef ORVALO_OGGFLACFILE_H
#define ORVALO_OGGFLACFILE_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"
#include "orvalo/flac/flacproperties.h"
#include "orvalo/ogg/oggfile.h"
#include "orvalo/ogg/xiphcomment.h"

namespace Orvalo {

class IOStream;

namespace Ogg {
namespace FLAC {

//! A FLAC stream in Ogg.
/*!
 * Packet 0 is the mapping header (0x7F "FLAC", version 1.0, the header
 * count, "fLaC") followed by the STREAMINFO block; each further metadata
 * block is a packet of its own.  Old streams start with a bare "fLaC"
 * packet and carry STREAMINFO in packet 1.  The VORBIS_COMMENT block,
 * without framing bit, is the tag; other blocks (pictures among them) are
 * left as they are.
 *
 * save() writes the comment back into the packet of the VORBIS_COMMENT
 * block, which keeps its last-block flag.  It refuses, with false and nothing written, a stream that has no
 * such block (another block would be overwritten) and a comment of 2^24
 * bytes or more, which a block length cannot express.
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

  //! The comment (empty when the stream has none); null when not valid.
  Ogg::XiphComment *tag() const override;
  //! Null unless properties were asked for and the file is valid.
  Orvalo::FLAC::Properties *audioProperties() const override;
  //! The pictures of the comment (see File::pictureFields()).
  int pictureFields() const override;
  PictureList pictures() const override;
  PictureList setPictures(const PictureList &pictures) override;
  bool save() override;

  //! The bytes behind the page of the last metadata block.
  long streamLength();
  //! Whether the stream has a VORBIS_COMMENT block.
  bool hasXiphComment() const;

  //! True when the start of \a stream holds "OggS" and "fLaC".
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties, AudioProperties::ReadStyle style);
  void scan();
  ByteVector streamInfoData();
  ByteVector xiphCommentData();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace FLAC
} // namespace Ogg
} // namespace Orvalo

#endif
