/*
 * Converts between the bytes of a FLAC picture block and separate fields held in memory. parse()
 * walks the block front to back and stores fields in stages, each stage only after the reader has
 * confirmed the bytes behind it. render() writes the stored fields in the same order, so the two
 * methods must change together. The accessors work on the stored fields alone, and lengths are not
 * stored but taken from the texts and the data when rendering.
 */
#include "orvalo/flac/flacpicture.h"

#include "orvalo/core/bytereader_p.h"

using namespace Orvalo;
using namespace FLAC;

// Owned by Picture and separate from the base class's private pointer of the same name, so each
// destructor deletes its own object.
class FLAC::Picture::PicturePrivate
{
public:
  Type type = Other;
  String mimeType;
  String description;
  int width = 0;
  int height = 0;
  int colorDepth = 0;
  int numColors = 0;
  ByteVector data;
};

Picture::Picture() : d(new PicturePrivate) {}

// The result of parse() is dropped here. To learn whether the block was complete,
// default-construct a picture and call parse() on it.
Picture::Picture(const ByteVector &data) : d(new PicturePrivate) { parse(data); }

Picture::~Picture() { delete d; }

// The qualifier is needed: inside this class plain Picture names the class, not the block type.
int Picture::code() const { return MetadataBlock::Picture; }

namespace {

// The fixed fields: type, two text lengths, four picture numbers and the
// data length.
const unsigned int minimumSize = 32;

} // namespace

bool Picture::parse(const ByteVector &data)
{
  // The reader compares each length with the bytes that remain, so a length
  // near 2^32 fails like any other that runs past the end.
  if(data.size() < minimumSize)
    return false;
  ByteReader r(data);
  const unsigned int type = r.u32be();
  const unsigned int mimeLength = r.u32be();
  if(!r.ok())
    return false;
  // The number is not checked against the enum, so an unlisted type survives a parse and a render.
  d->type = static_cast<Type>(static_cast<int>(type));
  const ByteVector mime = r.bytes(mimeLength);
  const unsigned int descriptionLength = r.u32be();
  // This one check covers both the MIME bytes and the length after them, so mimeType is replaced
  // only when both were read.
  if(!r.ok())
    return false;
  d->mimeType = String(mime, String::UTF8);
  const ByteVector description = r.bytes(descriptionLength);
  const unsigned int width = r.u32be();
  const unsigned int height = r.u32be();
  const unsigned int colorDepth = r.u32be();
  const unsigned int numColors = r.u32be();
  const unsigned int dataLength = r.u32be();
  if(!r.ok())
    return false;
  d->description = String(description, String::UTF8);
  // A value above INT_MAX turns negative here and render() casts it back: 0xFFFFFFFF is held as -1
  // and written as 0xFFFFFFFF again.
  d->width = static_cast<int>(width);
  d->height = static_cast<int>(height);
  d->colorDepth = static_cast<int>(colorDepth);
  d->numColors = static_cast<int>(numColors);
  const ByteVector pictureData = r.bytes(dataLength);
  if(!r.ok())
    return false;
  // Stored last, after its own check, so a truncated picture never replaces the earlier bytes.
  // Bytes after the picture data are ignored.
  d->data = pictureData;
  return true;
}

ByteVector Picture::render() const
{
  // The texts are encoded first because their length fields count bytes, not characters: "é" is
  // one character but gives length 2. With empty texts and no data the result is 32 bytes, the
  // least that parse() accepts.
  const ByteVector mime = d->mimeType.data(String::UTF8);
  const ByteVector description = d->description.data(String::UTF8);
  ByteVector result;
  result.append(ByteVector::fromUInt(static_cast<unsigned int>(d->type)));
  result.append(ByteVector::fromUInt(mime.size()));
  result.append(mime);
  result.append(ByteVector::fromUInt(description.size()));
  result.append(description);
  result.append(ByteVector::fromUInt(static_cast<unsigned int>(d->width)));
  result.append(ByteVector::fromUInt(static_cast<unsigned int>(d->height)));
  result.append(ByteVector::fromUInt(static_cast<unsigned int>(d->colorDepth)));
  result.append(ByteVector::fromUInt(static_cast<unsigned int>(d->numColors)));
  result.append(ByteVector::fromUInt(d->data.size()));
  result.append(d->data);
  return result;
}

Picture::Type Picture::type() const { return d->type; }

void Picture::setType(Type type) { d->type = type; }

String Picture::mimeType() const { return d->mimeType; }

void Picture::setMimeType(const String &mimeType) { d->mimeType = mimeType; }

String Picture::description() const { return d->description; }

void Picture::setDescription(const String &description) { d->description = description; }

int Picture::width() const { return d->width; }

void Picture::setWidth(int width) { d->width = width; }

int Picture::height() const { return d->height; }

void Picture::setHeight(int height) { d->height = height; }

int Picture::colorDepth() const { return d->colorDepth; }

void Picture::setColorDepth(int depth) { d->colorDepth = depth; }

int Picture::numColors() const { return d->numColors; }

void Picture::setNumColors(int numColors) { d->numColors = numColors; }

ByteVector Picture::data() const { return d->data; }

void Picture::setData(const ByteVector &data) { d->data = data; }
