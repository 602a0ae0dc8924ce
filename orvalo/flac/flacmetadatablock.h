#ifndef ORVALO_FLACMETADATABLOCK_H
#define ORVALO_FLACMETADATABLOCK_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"

namespace Orvalo {
namespace FLAC {

//! The base of the FLAC metadata block objects.
/*!
 * A block on disk is a 4-byte header (last-block flag and type in the first
 * byte, a 24-bit big-endian length) followed by the block data; the objects
 * hold and render only the data.
 */
class ORVALO_EXPORT MetadataBlock
{
public:
  //! The block types of FLAC metadata.
  enum BlockType {
    StreamInfo = 0,
    Padding = 1,
    Application = 2,
    SeekTable = 3,
    VorbisComment = 4,
    CueSheet = 5,
    Picture = 6
  };

  virtual ~MetadataBlock();

  MetadataBlock(const MetadataBlock &) = delete;
  MetadataBlock &operator=(const MetadataBlock &) = delete;

  //! The block type.
  virtual int code() const = 0;
  //! The block data without its 4-byte header.
  virtual ByteVector render() const = 0;

protected:
  //! For the block classes.
  MetadataBlock();

private:
  class MetadataBlockPrivate;
  MetadataBlockPrivate *d;
};

} // namespace FLAC
} // namespace Orvalo

#endif
