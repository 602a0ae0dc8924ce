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
#include <vector>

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

const unsigned int windowSize = 4096;
// The blocks kept as objects besides the comment (all but PADDING and what
// is dropped): no encoder writes more, and a chain that holds more is taken
// for a damaged or hostile one, which would cost an object for every four
// bytes.  A save that would write more is refused, so that the file stays
// readable.
const unsigned int maxBlocks = 4096;

// Reads the metadata area in windows, so that a chain of small blocks costs
// one read per window.  A block larger than a window is read in one call
// together with the window behind it; what is skipped (padding, picture
// data) is not read at all, and the block header behind a skip larger than
// a window is read alone.  What it returns shares the window's storage.
class AreaReader
{
public:
  AreaReader(Orvalo::File *file, const ByteVector &head) : file(file), window(head) {}

  bool holds(long long offset, unsigned int length) const
  {
    return offset >= start && offset - start + length <= window.size();
  }

  //! \a length bytes at \a offset; fewer at the end of the file.
  ByteVector at(long long offset, unsigned int length)
  {
    if(!holds(offset, length)) {
      const long long end = start + window.size();
      if(offset >= start && offset < end) {
        // The front is held: only what follows it is read.
        ByteVector joined = window.mid(static_cast<unsigned int>(offset - start));
        file->seek(static_cast<long>(end));
        joined.append(file->readBlock(length - joined.size() + windowSize));
        window = joined;
      }
      else {
        file->seek(static_cast<long>(offset));
        window = file->readBlock(length < windowSize ? windowSize : length + windowSize);
      }
      start = offset;
    }
    return window.mid(static_cast<unsigned int>(offset - start), length);
  }

  //! The block header at \a offset; with \a alone nothing behind it is
  //! read when it is not held.
  ByteVector header(long long offset, bool alone)
  {
    if(!holds(offset, blockHeaderSize)) {
      file->seek(static_cast<long>(offset));
      window = file->readBlock(alone ? blockHeaderSize : windowSize);
      start = offset;
    }
    return window.mid(static_cast<unsigned int>(offset - start), blockHeaderSize);
  }

private:
  Orvalo::File *file;
  ByteVector window;
  long long start = 0;
};

// The fields of a PICTURE block in front of the picture data, with the
// checks of Picture::parse; the data's place is returned, so that it is read
// only when asked for.  Null when the block cannot be parsed.
FLAC::Picture *readPictureFields(AreaReader &area, long long offset, unsigned int length,
                                 long long &dataAt, unsigned int &dataLength)
{
  // Eight numbers of 4 bytes; each text length is held against what remains.
  if(length < 32)
    return nullptr;
  unsigned int rest = length - 32;
  ByteReader head(area.at(offset, 8));
  const unsigned int type = head.u32be();
  const unsigned int mimeLength = head.u32be();
  if(!head.ok() || mimeLength > rest)
    return nullptr;
  rest -= mimeLength;
  const ByteVector mime = area.at(offset + 8, mimeLength);
  ByteReader middle(area.at(offset + 8 + mimeLength, 4));
  const unsigned int descriptionLength = middle.u32be();
  if(!middle.ok() || descriptionLength > rest)
    return nullptr;
  rest -= descriptionLength;
  const long long descriptionAt = offset + 12 + mimeLength;
  const ByteVector description = area.at(descriptionAt, descriptionLength);
  ByteReader tail(area.at(descriptionAt + descriptionLength, 20));
  const unsigned int width = tail.u32be();
  const unsigned int height = tail.u32be();
  const unsigned int colorDepth = tail.u32be();
  const unsigned int numColors = tail.u32be();
  dataLength = tail.u32be();
  if(!tail.ok() || mime.size() != mimeLength || description.size() != descriptionLength ||
     dataLength > rest)
    return nullptr;
  dataAt = descriptionAt + descriptionLength + 20;

  auto *picture = new FLAC::Picture;
  picture->setType(static_cast<FLAC::Picture::Type>(static_cast<int>(type)));
  picture->setMimeType(String(mime, String::UTF8));
  picture->setDescription(String(description, String::UTF8));
  picture->setWidth(static_cast<int>(width));
  picture->setHeight(static_cast<int>(height));
  picture->setColorDepth(static_cast<int>(colorDepth));
  picture->setNumColors(static_cast<int>(numColors));
  return picture;
}

// A PICTURE block whose data has not been read yet, and where it lies.
struct UnreadPicture
{
  FLAC::Picture *picture;
  long long offset;
  unsigned int length;
};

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
  // The first bytes of the file, read once for the ID3v2 search and the scan.
  ByteVector head;

  // PICTURE blocks whose data has not been read yet.
  std::vector<UnreadPicture> unreadPictures;

  // Reads the data of the pictures it has not read; false when some of it
  // can no longer be read (those pictures keep their place to be tried
  // again, so that a save never writes them empty).
  bool readPictureData(Orvalo::File *file)
  {
    std::vector<UnreadPicture> failed;
    for(const UnreadPicture &p : unreadPictures) {
      file->seek(static_cast<long>(p.offset));
      const ByteVector data = file->readBlock(p.length);
      if(data.size() == p.length)
        p.picture->setData(data);
      else
        failed.push_back(p);
    }
    unreadPictures.swap(failed);
    return unreadPictures.empty();
  }

  void forgetUnread(const Picture *picture)
  {
    unreadPictures.erase(std::remove_if(unreadPictures.begin(), unreadPictures.end(),
                                        [picture](const UnreadPicture &p) {
                                          return picture == nullptr || p.picture == picture;
                                        }),
                         unreadPictures.end());
  }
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
  // Reading the picture data changes no state that the caller sees.
  d->readPictureData(const_cast<File *>(this));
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
  // The pictures are written whole, so their data must be in memory.
  if(!d->readPictureData(this)) {
    ORVALO_DEBUG("FLAC::File: not saved: picture data can no longer be read");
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
  if(blocks.size() - 1 > maxBlocks) {
    delete comment;
    ORVALO_DEBUG("FLAC::File: not saved: more metadata blocks than a file may hold");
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
  d->readPictureData(this);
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
  if(it != d->blocks.end()) {
    // A picture handed to the caller takes its data along.
    if(!del)
      d->readPictureData(this);
    d->forgetUnread(picture);
    d->blocks.erase(it);
  }
  if(del)
    delete picture;
}

void FLAC::File::removePictures()
{
  d->forgetUnread(nullptr);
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
  d->readPictureData(const_cast<File *>(this));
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
  // Most files start with "fLaC": then the first window holds the marker
  // and the first blocks, and there is no ID3v2 tag to look for.
  seek(0);
  d->head = readBlock(windowSize);
  d->id3v2Location =
      d->head.startsWith(streamMarker) ? -1 : Orvalo::ID3v2::findTag(this, -1, StreamMarkerStart());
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

  // The marker normally lies right behind the ID3v2 tag or at the start: the
  // window read there holds it and the first blocks.
  const long long start = d->id3v2Location >= 0 ? d->id3v2Location + d->id3v2OriginalSize : 0;
  AreaReader area(this, d->head);
  d->head = ByteVector();
  long long marker = -1;
  if(area.at(start, streamMarker.size()) == streamMarker)
    marker = start;
  else
    marker = find(streamMarker, static_cast<long>(start));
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

  unsigned int kept = 0;
  // The bytes just skipped, unread.
  unsigned int skipped = 0;
  for(bool first = true;; first = false) {
    if(kept > maxBlocks) {
      ORVALO_DEBUG("FLAC::File: more metadata blocks than any encoder writes");
      setValid(false);
      return;
    }
    const ByteVector header = area.header(position, skipped >= windowSize);
    ByteReader r(header);
    const unsigned int typeAndFlag = r.u8();
    const unsigned int blockLength = r.u24be();
    if(!r.ok()) {
      ORVALO_DEBUG("FLAC::File: a metadata block header is cut short");
      setValid(false);
      return;
    }
    const int type = static_cast<int>(typeAndFlag & 0x7F);
    const bool last = typeAndFlag & lastBlockFlag;

    if(first && type != MetadataBlock::StreamInfo) {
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
    const long long dataStart = position + blockHeaderSize;
    if(blockLength > fileLength - dataStart) {
      ORVALO_DEBUG("FLAC::File: a metadata block runs past the end of the file");
      setValid(false);
      return;
    }

    // Padding is not kept (a save writes padding of its own), nor is a
    // second comment.
    skipped = blockLength;
    if(type == MetadataBlock::Picture) {
      long long dataAt = 0;
      unsigned int dataLength = 0;
      if(Picture *picture = readPictureFields(area, dataStart, blockLength, dataAt, dataLength)) {
        d->blocks.append(picture);
        ++kept;
        skipped = 0;
        if(area.holds(dataAt, dataLength))
          picture->setData(area.at(dataAt, dataLength));
        else {
          d->unreadPictures.push_back({ picture, dataAt, dataLength });
          skipped = dataLength;
        }
      }
      else
        ORVALO_DEBUG("FLAC::File: a PICTURE block that cannot be parsed is dropped");
    }
    else if(type != MetadataBlock::Padding &&
            (type != MetadataBlock::VorbisComment || d->xiphCommentData.isEmpty())) {
      skipped = 0;
      const ByteVector data = area.at(dataStart, blockLength);
      if(data.size() != blockLength) {
        setValid(false);
        return;
      }
      if(type == MetadataBlock::VorbisComment)
        d->xiphCommentData = data;
      else
        ++kept;
      d->blocks.append(new UnknownMetadataBlock(type, data));
    }

    position = dataStart + blockLength;
    if(last)
      break;
  }

  if(kept > maxBlocks) {
    ORVALO_DEBUG("FLAC::File: more metadata blocks than any encoder writes");
    setValid(false);
    return;
  }
  d->streamStart = position;
  d->scanned = true;
}
