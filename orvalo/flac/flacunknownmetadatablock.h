#ifndef ORVALO_FLACUNKNOWNMETADATABLOCK_H
#define ORVALO_FLACUNKNOWNMETADATABLOCK_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/flac/flacmetadatablock.h"

namespace Orvalo {
namespace FLAC {

//! A metadata block kept as its bytes: STREAMINFO, VORBIS_COMMENT and every
//! block the library does not interpret (SEEKTABLE, APPLICATION, CUESHEET,
//! unknown types), which a save writes back unchanged.
class ORVALO_EXPORT UnknownMetadataBlock : public MetadataBlock
{
public:
  //! A block of type \a code holding \a data (without its 4-byte header).
  UnknownMetadataBlock(int code, const ByteVector &data);
  ~UnknownMetadataBlock() override;

  //! The block type.
  int code() const override;
  //! Sets the block type.
  void setCode(int code);
  //! The block data.
  ByteVector data() const;
  //! Sets the block data.
  void setData(const ByteVector &data);
  //! The data, unchanged.
  ByteVector render() const override;

private:
  class UnknownMetadataBlockPrivate;
  UnknownMetadataBlockPrivate *d;
};

} // namespace FLAC
} // namespace Orvalo

#endif
