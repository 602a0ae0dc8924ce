/*
 * Keeps a metadata block as a type number and raw bytes, and returns those bytes from render()
 * without looking into them.
 */
#include "orvalo/flac/flacunknownmetadatablock.h"

using namespace Orvalo;

class FLAC::UnknownMetadataBlock::UnknownMetadataBlockPrivate
{
public:
  UnknownMetadataBlockPrivate(int c, const ByteVector &bytes) : code(c), data(bytes) {}

  int code;
  ByteVector data;
};

FLAC::UnknownMetadataBlock::UnknownMetadataBlock(int code, const ByteVector &data) :
  d(new UnknownMetadataBlockPrivate(code, data))
{}

FLAC::UnknownMetadataBlock::~UnknownMetadataBlock() { delete d; }

int FLAC::UnknownMetadataBlock::code() const { return d->code; }

// The number is not checked, and the data stays as it was, so changing a block's kind takes
// setData() as well.
void FLAC::UnknownMetadataBlock::setCode(int code) { d->code = code; }

ByteVector FLAC::UnknownMetadataBlock::data() const { return d->data; }

void FLAC::UnknownMetadataBlock::setData(const ByteVector &data) { d->data = data; }

ByteVector FLAC::UnknownMetadataBlock::render() const { return d->data; }
