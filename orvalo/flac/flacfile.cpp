#include "orvalo/flac/flacfile.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/debug_p.h"
#include "orvalo/core/iostream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tagunion.h"
#include "orvalo/core/tagutils_p.h"
#include "orvalo/flac/flacunknownmetadatablock.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2search_p.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/ogg/xiphcomment.h"

#include <algorithm>

using namespace Orvalo;

namespace {

enum {
  XiphIndex = 0,
  ID3v2Index = 1,
  ID3v1Index = 2
};

const ByteVector streamMarker("fLaC");
const unsigned int blockHeaderSize = 4;
const unsigned int maxBlockLength = 0xFFFFFF;
const unsigned int lastBlockFlag = 0x80;
// Type 127 is invalid in FLAC, so that a block header can never be taken for
// a frame sync (0xFF 0xF8): meeting it means the chain ran into the audio.
const int invalidBlockType = 127;

const long long minPadding = 4096;
const long long maxPadding = 1024 * 1024;

// The audio of a FLAC file starts with "fLaC"; an ID3v2 tag counts only
// in front of it.
class StreamMarkerStart : public ID3v2::AudioStart
{
public:
  unsigned char firstByte() const override { return 'f'; }
  unsigned int lookahead() const override { return streamMarker.size(); }
  bool startsAt(Orvalo::File *file, const ByteVector &buffer, unsigned int i,
                long base) const override
  {
    if(i + streamMarker.size() <= buffer.size())
      return buffer.containsAt(streamMarker, i);
    file->seek(base + static_cast<long>(i));
    return file->readBlock(streamMarker.size()) == streamMarker;
  }
};

ByteVector blockHeader(int type, bool last, unsigned int length)
{
  ByteVector header = ByteVector::fromUInt(length & maxBlockLength);
  header[0] = static_cast<char>((type & 0x7F) | (last ? lastBlockFlag : 0));
  return header;
}

} // namespace

class FLAC::File::FilePrivate
{
public:
  explicit FilePrivate(const Orvalo::ID3v2::FrameFactory *frameFactory) :
    factory(frameFactory ? frameFactory : Orvalo::ID3v2::FrameFactory::instance())
  {
    blocks.setAutoDelete(true);
  }

  ~FilePrivate() { delete properties; }

  const Orvalo::ID3v2::FrameFactory *factory;

  long long id3v2Location = -1;
  long long id3v2OriginalSize = 0;

  long long id3v1Location = -1;

  TagUnion tag;

  Properties *properties = nullptr;

  ByteVector xiphCommentData;
  List<MetadataBlock *> blocks;

  long long flacStart = 0;
  long long streamStart = 0;
  bool scanned = false;
};

FLAC::File::File(const char *file, bool readProperties, AudioProperties::ReadStyle) :
  Orvalo::File(file), d(new FilePrivate(nullptr))
{
  if(isOpen())
    read(readProperties);
}

FLAC::File::File(const char *file, Orvalo::ID3v2::FrameFactory *frameFactory, bool readProperties,
                 AudioProperties::ReadStyle) :
  Orvalo::File(file), d(new FilePrivate(frameFactory))
{
  if(isOpen())
    read(readProperties);
}

FLAC::File::File(IOStream *stream, Orvalo::ID3v2::FrameFactory *frameFactory, bool readProperties,
                 AudioProperties::ReadStyle) :
  Orvalo::File(stream), d(new FilePrivate(frameFactory))
{
  if(isOpen())
    read(readProperties);
}

FLAC::File::~File() { delete d; }

Orvalo::Tag *FLAC::File::tag() const { return &d->tag; }

FLAC::Properties *FLAC::File::audioProperties() const { return d->properties; }

PropertyMap FLAC::File::properties() const { return d->tag.properties(); }

void FLAC::File::removeUnsupportedProperties(const StringList &properties)
{
  d->tag.removeUnsupportedProperties(properties);
}

PropertyMap FLAC::File::setProperties(const PropertyMap &properties)
{
  return xiphComment(true)->setProperties(properties);
}

int FLAC::File::pictureFields() const { return Orvalo::Picture::AllFields; }

Orvalo::PictureList FLAC::File::pictures() const
{
  Orvalo::PictureList list;
  for(const MetadataBlock *block : d->blocks) {
    const auto *p = dynamic_cast<const Picture *>(block);
    if(!p)
      continue;
    Orvalo::Picture picture(p->data(), p->mimeType(), static_cast<Orvalo::Picture::Type>(p->type()),
                            p->description());
    picture.setWidth(p->width());
    picture.setHeight(p->height());
    picture.setColorDepth(p->colorDepth());
    picture.setNumColors(p->numColors());
    list.append(picture);
  }
  if(const auto *comment = dynamic_cast<const Ogg::XiphComment *>(d->tag[XiphIndex]))
    list.append(comment->pictures());
  return list;
}

Orvalo::PictureList FLAC::File::setPictures(const Orvalo::PictureList &pictures)
{
  removePictures();
  if(auto *comment = xiphComment())
    comment->removeAllPictures();
  Orvalo::PictureList unstored;
  for(const Orvalo::Picture &picture : pictures) {
    if(picture.isEmpty()) {
      unstored.append(picture);
      continue;
    }
    auto *p = new Picture;
    p->setType(static_cast<Picture::Type>(static_cast<int>(picture.type())));
    p->setMimeType(picture.mimeType());
    p->setDescription(picture.description());
    p->setWidth(picture.width());
    p->setHeight(picture.height());
    p->setColorDepth(picture.colorDepth());
    p->setNumColors(picture.numColors());
    p->setData(picture.data());
    addPicture(p);
  }
  return unstored;
}

bool FLAC::File::save()
{
  if(readOnly() || !isValid()) {
    ORVALO_DEBUG("FLAC::File: not saved: the file is ", readOnly() ? "read-only" : "not valid");
    return false;
  }

  // A file that had no comment gets one, seeded from the other tags.
  if(d->xiphCommentData.isEmpty())
    Orvalo::Tag::duplicate(&d->tag, xiphComment(true), false);

  const ByteVector commentData = xiphComment(true)->render(false);

  // Everything is rendered and checked before the first byte is written, so
  // that a block too large for its 24-bit length leaves the file unchanged.
  List<MetadataBlock *> blocks;
  bool commentPlaced = false;
  UnknownMetadataBlock *comment = nullptr;
  for(MetadataBlock *block : d->blocks) {
    if(block->code() == MetadataBlock::VorbisComment)
      continue;
    if(!commentPlaced && block->code() == MetadataBlock::Picture) {
      comment = new UnknownMetadataBlock(MetadataBlock::VorbisComment, commentData);
      blocks.append(comment);
      commentPlaced = true;
    }
    blocks.append(block);
  }
  if(!commentPlaced) {
    comment = new UnknownMetadataBlock(MetadataBlock::VorbisComment, commentData);
    blocks.append(comment);
  }

  ByteVector metadata;
  bool tooLarge = false;
  for(const MetadataBlock *block : blocks) {
    const ByteVector data = block->render();
    if(data.size() > maxBlockLength) {
      tooLarge = true;
      break;
    }
    metadata.append(blockHeader(block->code(), false, data.size()));
    metadata.append(data);
  }

  Orvalo::ID3v2::Tag *id3v2 = ID3v2Tag();
  const bool writeID3v2 = id3v2 && !id3v2->isEmpty();
  const ByteVector id3v2Data = writeID3v2 ? id3v2->render() : ByteVector();

  if(tooLarge) {
    delete comment;
    ORVALO_DEBUG("FLAC::File: not saved: a metadata block of 2^24 bytes or more");
    return false;
  }

  // What is rewritten starts at the ID3v2 tag: the old one, or the start of
  // the file for a new one; without either, at the metadata area.  The bytes
  // between the tag and the area (junk, and "fLaC") go back unchanged.
  const bool hadID3v2 = d->id3v2Location >= 0;
  const long long regionStart = hadID3v2 ? d->id3v2Location : (writeID3v2 ? 0 : d->flacStart);
  const long long middleStart = hadID3v2 ? d->id3v2Location + d->id3v2OriginalSize : regionStart;
  ByteVector middle;
  if(middleStart < d->flacStart) {
    seek(static_cast<long>(middleStart));
    middle = readBlock(static_cast<unsigned long>(d->flacStart - middleStart));
    if(middle.size() != static_cast<unsigned int>(d->flacStart - middleStart)) {
      delete comment;
      return false;
    }
  }

  // The old comment blocks go, the new one takes its place in the list.
  for(auto it = d->blocks.begin(); it != d->blocks.end();) {
    if((*it)->code() == MetadataBlock::VorbisComment) {
      delete *it;
      it = d->blocks.erase(it);
    }
    else
      ++it;
  }
  {
    auto it = d->blocks.begin();
    while(it != d->blocks.end() && (*it)->code() != MetadataBlock::Picture)
      ++it;
    d->blocks.insert(it, comment);
  }
  d->xiphCommentData = commentData;

  // Reuse the old area when the new blocks fit with room for a padding
  // header, unless the padding would then waste more than 1% of the file.
  const long long oldLength = d->streamStart - d->flacStart;
  const long long room = oldLength - static_cast<long long>(metadata.size());
  const long long threshold = std::min(std::max(length() / 100LL, minPadding), maxPadding);
  long long padding = minPadding;
  if(room >= static_cast<long long>(blockHeaderSize + 1) &&
     room - static_cast<long long>(blockHeaderSize) <= threshold)
    padding = room - blockHeaderSize;
  metadata.append(blockHeader(MetadataBlock::Padding, true, static_cast<unsigned int>(padding)));
  metadata.resize(metadata.size() + static_cast<unsigned int>(padding), '\0');

  // The ID3v2 tag, the bytes up to and with "fLaC" and the metadata area
  // are replaced with one insert, so that the audio moves at most once.
  ByteVector area = writeID3v2 ? id3v2Data : ByteVector();
  area.append(middle);
  const long long flacOffset = static_cast<long long>(area.size());
  area.append(metadata);
  if(!insert(area, static_cast<unsigned long>(regionStart),
             static_cast<unsigned long>(d->streamStart - regionStart)))
    return false;
  const long long diff = static_cast<long long>(area.size()) - (d->streamStart - regionStart);
  d->flacStart = regionStart + flacOffset;
  d->streamStart += diff;
  if(d->id3v1Location >= 0)
    d->id3v1Location += diff;
  if(writeID3v2) {
    d->id3v2Location = regionStart;
    d->id3v2OriginalSize = id3v2Data.size();
  }
  else {
    d->id3v2Location = -1;
    d->id3v2OriginalSize = 0;
  }

  Orvalo::ID3v1::Tag *id3v1 = ID3v1Tag();
  if(id3v1 && !id3v1->isEmpty()) {
    long long location = d->id3v1Location;
    if(location >= 0)
      seek(static_cast<long>(location));
    else {
      seek(0, End);
      location = tell();
    }
    if(!writeBlock(id3v1->render()))
      return false;
    d->id3v1Location = location;
  }
  else if(d->id3v1Location >= 0) {
    if(!truncate(static_cast<long>(d->id3v1Location)))
      return false;
    d->id3v1Location = -1;
  }

  return true;
}

Ogg::XiphComment *FLAC::File::xiphComment(bool create)
{
  return d->tag.access<Ogg::XiphComment>(XiphIndex, create);
}

Orvalo::ID3v2::Tag *FLAC::File::ID3v2Tag(bool create)
{
  return d->tag.access<Orvalo::ID3v2::Tag>(ID3v2Index, create);
}

Orvalo::ID3v1::Tag *FLAC::File::ID3v1Tag(bool create)
{
  return d->tag.access<Orvalo::ID3v1::Tag>(ID3v1Index, create);
}

void FLAC::File::strip(int tags)
{
  if(tags & ID3v1)
    d->tag.set(ID3v1Index, nullptr);
  if(tags & ID3v2)
    d->tag.set(ID3v2Index, nullptr);
  if(tags & XiphComment) {
    if(auto *comment = xiphComment()) {
      comment->removeAllFields();
      comment->removeAllPictures();
    }
  }
}

void FLAC::File::setID3v2FrameFactory(const Orvalo::ID3v2::FrameFactory *factory)
{
  d->factory = factory ? factory : Orvalo::ID3v2::FrameFactory::instance();
}

ByteVector FLAC::File::streamInfoData() { return ByteVector(); }

long FLAC::File::streamLength() { return 0; }

List<FLAC::Picture *> FLAC::File::pictureList()
{
  List<Picture *> list;
  for(MetadataBlock *block : d->blocks) {
    if(auto *picture = dynamic_cast<Picture *>(block))
      list.append(picture);
  }
  return list;
}

void FLAC::File::addPicture(Picture *picture)
{
  if(picture)
    d->blocks.append(picture);
}

void FLAC::File::removePicture(Picture *picture, bool del)
{
  const auto it = d->blocks.find(picture);
  if(it != d->blocks.end())
    d->blocks.erase(it);
  if(del)
    delete picture;
}

void FLAC::File::removePictures()
{
  for(auto it = d->blocks.begin(); it != d->blocks.end();) {
    if(dynamic_cast<Picture *>(*it)) {
      delete *it;
      it = d->blocks.erase(it);
    }
    else
      ++it;
  }
}

List<FLAC::MetadataBlock *> FLAC::File::metadataBlocks() const
{
  List<MetadataBlock *> list;
  for(MetadataBlock *block : d->blocks)
    list.append(block);
  return list;
}

bool FLAC::File::hasXiphComment() const { return !d->xiphCommentData.isEmpty(); }

bool FLAC::File::hasID3v2Tag() const { return d->id3v2Location >= 0; }

bool FLAC::File::hasID3v1Tag() const { return d->id3v1Location >= 0; }

bool FLAC::File::isSupported(IOStream *stream)
{
  const ByteVector header = Utils::readHeader(stream, bufferSize(), true);
  return header.find(streamMarker) >= 0;
}

void FLAC::File::read(bool readProperties)
{
  d->id3v2Location = Orvalo::ID3v2::findTag(this, -1, StreamMarkerStart());
  if(d->id3v2Location >= 0) {
    auto *id3v2 = new Orvalo::ID3v2::Tag(this, d->id3v2Location, d->factory);
    d->tag.set(ID3v2Index, id3v2);
    d->id3v2OriginalSize = id3v2->header()->completeTagSize();
  }

  scan();
  if(!isValid())
    return;

  // The last 128 bytes hold an ID3v1 tag only behind the metadata blocks;
  // a "TAG" inside them (a tiny file) is block data that a save would cut.
  d->id3v1Location = Utils::findID3v1(this);
  if(d->id3v1Location >= 0 && d->id3v1Location < d->streamStart)
    d->id3v1Location = -1;
  if(d->id3v1Location >= 0)
    d->tag.set(ID3v1Index, new Orvalo::ID3v1::Tag(this, d->id3v1Location));

  d->tag.set(XiphIndex, d->xiphCommentData.isEmpty() ? new Ogg::XiphComment
                                                     : new Ogg::XiphComment(d->xiphCommentData));

  if(readProperties) {
    const long long end = d->id3v1Location >= 0 ? d->id3v1Location : length();
    const long long streamLength = std::max(end - d->streamStart, 0LL);
    const MetadataBlock *streamInfo = d->blocks.front();
    d->properties = new Properties(streamInfo->render(), static_cast<long>(streamLength));
  }
}

void FLAC::File::scan()
{
  if(d->scanned || !isValid())
    return;

  long long start = d->id3v2Location >= 0 ? d->id3v2Location + d->id3v2OriginalSize : 0;
  long long marker = find(streamMarker, static_cast<long>(start));
  if(marker < 0 && d->id3v2Location >= 0) {
    // An ID3v2 size that reaches past "fLaC" is damaged: taken as it is, a
    // save would replace the metadata and audio behind it.  The tag ends
    // where the stream starts instead.
    marker =
        find(streamMarker, static_cast<long>(d->id3v2Location + Orvalo::ID3v2::Header::size()));
    if(marker >= 0)
      d->id3v2OriginalSize = marker - d->id3v2Location;
  }
  if(marker < 0) {
    ORVALO_DEBUG("FLAC::File: no \"fLaC\" marker");
    setValid(false);
    return;
  }

  d->flacStart = marker + streamMarker.size();
  const long long fileLength = length();
  long long position = d->flacStart;

  for(;;) {
    seek(static_cast<long>(position));
    const ByteVector header = readBlock(blockHeaderSize);
    ByteReader r(header);
    const unsigned int first = r.u8();
    const unsigned int blockLength = r.u24be();
    if(!r.ok()) {
      ORVALO_DEBUG("FLAC::File: a metadata block header is cut short");
      setValid(false);
      return;
    }
    const int type = static_cast<int>(first & 0x7F);
    const bool last = first & lastBlockFlag;

    if(d->blocks.isEmpty() && type != MetadataBlock::StreamInfo) {
      ORVALO_DEBUG("FLAC::File: the first metadata block is not STREAMINFO");
      setValid(false);
      return;
    }
    if(type == invalidBlockType ||
       (blockLength == 0 && type != MetadataBlock::Padding && type != MetadataBlock::SeekTable)) {
      ORVALO_DEBUG("FLAC::File: an invalid metadata block");
      setValid(false);
      return;
    }
    // Checked before reading, so that a length past the end allocates nothing.
    if(blockLength > fileLength - position - blockHeaderSize) {
      ORVALO_DEBUG("FLAC::File: a metadata block runs past the end of the file");
      setValid(false);
      return;
    }

    if(type == MetadataBlock::Padding) {
      // Not kept: a save writes padding of its own.
    }
    else {
      const ByteVector data = readBlock(blockLength);
      if(data.size() != blockLength) {
        setValid(false);
        return;
      }
      if(type == MetadataBlock::VorbisComment) {
        if(d->xiphCommentData.isEmpty()) {
          d->xiphCommentData = data;
          d->blocks.append(new UnknownMetadataBlock(type, data));
        }
      }
      else if(type == MetadataBlock::Picture) {
        auto *picture = new Picture;
        if(picture->parse(data))
          d->blocks.append(picture);
        else {
          ORVALO_DEBUG("FLAC::File: a PICTURE block that cannot be parsed is dropped");
          delete picture;
        }
      }
      else
        d->blocks.append(new UnknownMetadataBlock(type, data));
    }

    position += blockHeaderSize + blockLength;
    if(last)
      break;
  }

  d->streamStart = position;
  d->scanned = true;
}
