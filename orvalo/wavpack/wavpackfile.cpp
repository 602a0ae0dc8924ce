#include "orvalo/wavpack/wavpackfile.h"

#include "orvalo/ape/apeendtags_p.h"
#include "orvalo/ape/apefiletags_p.h"
#include "orvalo/ape/apefooter.h"
#include "orvalo/ape/apetag.h"
#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/debug_p.h"
#include "orvalo/core/iostream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tagunion.h"
#include "orvalo/core/tagutils_p.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/wavpack/wavpackproperties_p.h"

using namespace Orvalo;

namespace {

const unsigned int blockHeaderSize = 32;
// The flag of an APE header (not a footer).
const unsigned int headerFlag = 0x20000000;

// The end of the block at \a offset when a WavPack block header starts
// there, else -1.
long long blockEnd(Orvalo::File *file, long long offset)
{
  file->seek(static_cast<long>(offset));
  ByteReader r(file->readBlock(blockHeaderSize));
  if(!r.expect("wvpk"))
    return -1;
  const unsigned int size = r.u32le();
  const unsigned int version = r.u16le();
  r.skip(blockHeaderSize - 10);
  if(!r.ok() || version < 0x402 || version > 0x410)
    return -1;
  return offset + 8 + static_cast<long long>(size);
}

} // namespace

class WavPack::File::FilePrivate
{
public:
  ~FilePrivate() { delete properties; }

  // The APE tag and the ID3v1 block behind it.
  APE::FileTags tags;
  Properties *properties = nullptr;

  // Where the blocks end: in front of the end tags, or at the end.
  long long streamLength(Orvalo::File *file) const
  {
    const long long end = tags.endTags.start();
    return end >= 0 ? end : file->length();
  }
};

// Defined with the file, which knows its layout; its own read hands the
// properties the same.
WavPack::Properties::Properties(File *file, long streamLength, ReadStyle style) :
  Properties(PropertiesInput{ file, streamLength }, style)
{}

WavPack::File::File(const char *file, bool readProperties, Properties::ReadStyle) :
  Orvalo::File(file), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

WavPack::File::File(IOStream *stream, bool readProperties, Properties::ReadStyle) :
  Orvalo::File(stream), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

WavPack::File::~File() { delete d; }

Orvalo::Tag *WavPack::File::tag() const { return &d->tags.tag; }

PropertyMap WavPack::File::properties() const { return d->tags.tag.properties(); }

void WavPack::File::removeUnsupportedProperties(const StringList &properties)
{
  d->tags.tag.removeUnsupportedProperties(properties);
}

PropertyMap WavPack::File::setProperties(const PropertyMap &properties)
{
  return d->tags.setProperties(properties);
}

int WavPack::File::pictureFields() const { return Orvalo::APE::Tag::pictureFields(); }

PictureList WavPack::File::pictures() const { return d->tags.pictures(); }

PictureList WavPack::File::setPictures(const PictureList &pictures)
{
  return d->tags.setPictures(pictures);
}

WavPack::Properties *WavPack::File::audioProperties() const { return d->properties; }

bool WavPack::File::save()
{
  if(readOnly() || !isValid()) {
    ORVALO_DEBUG("WavPack::File: not saved: the file is ", readOnly() ? "read-only" : "not valid");
    return false;
  }

  return d->tags.save(this);
}

Orvalo::APE::Tag *WavPack::File::APETag(bool create) { return d->tags.ape(create); }

Orvalo::ID3v1::Tag *WavPack::File::ID3v1Tag(bool create) { return d->tags.id3v1(create); }

void WavPack::File::strip(int tags) { d->tags.strip(tags & APE, tags & ID3v1); }

bool WavPack::File::hasAPETag() const { return d->tags.endTags.ape.isPresent(); }

bool WavPack::File::hasID3v1Tag() const { return d->tags.endTags.id3v1.isPresent(); }

bool WavPack::File::isSupported(IOStream *stream)
{
  if(!stream || !stream->isOpen())
    return false;
  return Utils::readHeader(stream, 4, false).startsWith("wvpk");
}

void WavPack::File::read(bool readProperties)
{
  const long long firstBlockEnd = blockEnd(this, 0);
  d->tags.endTags.findID3v1(this);
  // "TAG" inside the first block header is no ID3v1 block.
  if(firstBlockEnd >= 0 && d->tags.endTags.id3v1.offset < blockHeaderSize)
    d->tags.endTags.id3v1.clear();
  if(d->tags.endTags.id3v1.isPresent())
    d->tags.setID3v1(new Orvalo::ID3v1::Tag(this, d->tags.endTags.id3v1.offset));

  // An APE size that reaches over a block header, or over the end of the
  // first block, is wrong: removing or replacing that range would destroy
  // audio.  A tag with its header (of the footer's size) where its size
  // says is whole, though: the first block of a file cut short may claim
  // bytes that the tag holds, and only a range without a header is searched
  // for block headers, which reads it a second time.
  const long long floor = firstBlockEnd >= 0 ? blockHeaderSize : 0;
  auto holdsBlocks = [this, firstBlockEnd](long long from, long long to) {
    seek(static_cast<long>(from));
    ByteReader header(readBlock(Orvalo::APE::Footer::size()));
    const bool identified = header.expect("APETAGEX");
    header.skip(4);
    const unsigned int size = header.u32le();
    header.skip(4);
    const unsigned int flags = header.u32le();
    if(identified && header.ok() && size == to - from && (flags & headerFlag))
      return false;
    if(from < firstBlockEnd && firstBlockEnd < to && !identified)
      return true;
    for(long position = find("wvpk", static_cast<long>(from)); position >= 0 && position < to;
        position = find("wvpk", position + 1)) {
      if(blockEnd(this, position) >= 0)
        return true;
    }
    return false;
  };
  if(Orvalo::APE::Tag *ape = d->tags.endTags.readAPE(this, floor, floor, holdsBlocks))
    d->tags.setAPE(ape);

  // The APE tag always exists, also beside an ID3v1 tag: the ID3v1 block
  // alone cannot hold what it has no room or characters for, and an edit
  // would be lost.  An empty APE tag is not written.
  APETag(true);

  if(readProperties) {
    const PropertiesInput input{ this, d->streamLength(this) };
    d->properties = new Properties(input, Properties::Average);
  }

  // No block at the start: not WavPack (another format under a .wv name,
  // or noise, even with tags), and a save would append a tag to it.
  if(firstBlockEnd < 0) {
    ORVALO_DEBUG("WavPack::File: no WavPack block at the start; not WavPack");
    setValid(false);
  }
}
