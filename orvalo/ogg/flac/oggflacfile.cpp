/*
 * Reads and rewrites the comment of a FLAC stream whose metadata blocks travel as Ogg packets.
 * Opening runs scan(), which walks the packets up to the block flagged last and notes the
 * STREAMINFO bytes, the comment bytes with their packet number, and where the audio begins; read()
 * then builds the tag and the properties from these. save() depends on the noted packet number and
 * last-block flag to put the rendered comment back in its place. A successful scan is remembered,
 * so the accessors that call scan() again cost nothing, while a failed one makes the file invalid.
 */
#include "orvalo/ogg/flac/oggflacfile.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/tagutils_p.h"

using namespace Orvalo;
using namespace Ogg::FLAC;

// Owns the comment and the properties; both stay null when the file could not be opened or
// scanned.
class Ogg::FLAC::File::FilePrivate
{
public:
  ~FilePrivate()
  {
    delete comment;
    delete properties;
  }

  Ogg::XiphComment *comment = nullptr;
  Orvalo::FLAC::Properties *properties = nullptr;
  ByteVector streamInfoData;
  ByteVector xiphCommentData;
  long streamStart = 0;
  long streamLength = 0;
  bool scanned = false;
  bool hasXiphComment = false;
  // The comment block is the last metadata block: its header keeps the flag.
  bool commentIsLast = false;
  // Meaningful only while hasXiphComment is true; otherwise it stays 0, which is the packet of the
  // stream marker.
  unsigned int commentPacket = 0;
};

namespace {

const ByteVector streamMarker("fLaC");
// 0x7F, "FLAC", major, minor, a two-byte packet count and "fLaC": 1 + 4 + 1 + 1 + 2 + 4 bytes.
const unsigned int mappingHeaderSize = 13;
const unsigned int blockHeaderSize = 4;
// The largest value that fits the 24-bit length field of a block header.
const unsigned int maxBlockLength = 0xFFFFFF;
const int streamInfoType = 0;
const int vorbisCommentType = 4;
const int lastBlockFlag = 0x80;

struct BlockHeader
{
  bool ok = false;
  bool last = false;
  int type = 0;
  unsigned int length = 0;
};

// Splits the four header bytes at offset: a first byte of 0x84 means last block, type 4, and the
// next three are the length. ok is false when the data ends too early, and the other fields must
// not be used then.
BlockHeader blockHeaderAt(const ByteVector &data, unsigned int offset)
{
  BlockHeader h;
  ByteReader r(data, offset);
  const unsigned int first = r.u8();
  h.length = r.u24be();
  h.ok = r.ok();
  h.last = first & lastBlockFlag;
  h.type = static_cast<int>(first & 0x7F);
  return h;
}

} // namespace

Ogg::FLAC::File::File(const char *file, bool readProperties, AudioProperties::ReadStyle style) :
  Ogg::File(file), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties, style);
}

Ogg::FLAC::File::File(IOStream *stream, bool readProperties, AudioProperties::ReadStyle style) :
  Ogg::File(stream), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties, style);
}

Ogg::FLAC::File::~File() { delete d; }

Ogg::XiphComment *Ogg::FLAC::File::tag() const { return d->comment; }

Orvalo::FLAC::Properties *Ogg::FLAC::File::audioProperties() const { return d->properties; }

int Ogg::FLAC::File::pictureFields() const { return Ogg::XiphComment::pictureFields(); }

PictureList Ogg::FLAC::File::pictures() const
{
  return d->comment ? d->comment->pictures() : PictureList();
}

PictureList Ogg::FLAC::File::setPictures(const PictureList &pictures)
{
  // Without a comment nothing is stored and the list comes back as it was passed.
  return d->comment ? d->comment->setPictures(pictures) : pictures;
}

bool Ogg::FLAC::File::save()
{
  // Without a comment block commentPacket is still 0, and setPacket() would replace the stream's
  // first packet.
  if(!isValid() || !d->comment || !d->hasXiphComment)
    return false;

  const ByteVector data = d->comment->render(false);
  if(data.size() > maxBlockLength)
    return false;

  // The size fits 24 bits, so the first of the four length bytes is free for type and flag: 300
  // bytes give 04 00 01 2C, or 84 00 01 2C for a last block.
  ByteVector packet = ByteVector::fromUInt(data.size());
  packet[0] = static_cast<char>(vorbisCommentType | (d->commentIsLast ? lastBlockFlag : 0));
  packet.append(data);
  setPacket(d->commentPacket, packet);
  if(!Ogg::File::save())
    return false;
  // Updated only after the write succeeded, so a failed save leaves the bytes last read or
  // written.
  d->xiphCommentData = data;
  return true;
}

long Ogg::FLAC::File::streamLength()
{
  scan();
  return d->streamLength;
}

bool Ogg::FLAC::File::hasXiphComment() const { return d->hasXiphComment; }

bool Ogg::FLAC::File::isSupported(IOStream *stream)
{
  const ByteVector header = Utils::readHeader(stream, bufferSize(), false);
  // Both mappings contain "fLaC", so one search covers them; "OggS" tells the stream from plain
  // FLAC.
  return header.find("OggS") >= 0 && header.find(streamMarker) >= 0;
}

ByteVector Ogg::FLAC::File::streamInfoData()
{
  scan();
  return d->streamInfoData;
}

ByteVector Ogg::FLAC::File::xiphCommentData()
{
  scan();
  return d->xiphCommentData;
}

void Ogg::FLAC::File::read(bool readProperties, AudioProperties::ReadStyle style)
{
  scan();
  if(!d->scanned) {
    setValid(false);
    return;
  }
  // A stream without a comment block still gets an empty comment, so tag() is non-null for every
  // valid file.
  d->comment = d->hasXiphComment ? new Ogg::XiphComment(d->xiphCommentData) : new Ogg::XiphComment;
  if(readProperties)
    d->properties = new Orvalo::FLAC::Properties(d->streamInfoData, d->streamLength, style);
}

void Ogg::FLAC::File::scan()
{
  if(d->scanned || !isValid())
    return;

  unsigned int index = 0;
  ByteVector metadata = packet(index);
  if(metadata.isEmpty())
    return;

  unsigned int offset = 0;
  if(metadata.startsWith(streamMarker)) {
    // The old mapping: "fLaC" alone, the blocks from packet 1 on.
    metadata = packet(++index);
  }
  else {
    // Only a major version other than 1 together with a minor version other
    // than 0 is refused; later 1.x revisions keep the layout.
    ByteReader r(metadata);
    const bool mapping = r.u8() == 0x7F && r.expect("FLAC");
    const unsigned int major = r.u8();
    const unsigned int minor = r.u8();
    r.skip(2); // number of header packets
    if(!mapping || !r.expect("fLaC") || !r.ok() || (major != 1 && minor != 0))
      return;
    offset = mappingHeaderSize;
  }

  BlockHeader header = blockHeaderAt(metadata, offset);
  // STREAMINFO has to be the first block, since the properties are built from it.
  if(!header.ok || header.type != streamInfoType)
    return;
  // The contents start behind the block header: at byte 17 (13 + 4) in the new mapping, at byte 4
  // in the old one.
  d->streamInfoData = metadata.mid(offset + blockHeaderSize, header.length);
  // Sums the block lengths without their headers; used only when the end of the last metadata
  // packet cannot be located.
  long long overhead = header.length;

  // Ends at the block flagged last; a packet too short for a block header makes the whole scan
  // fail.
  while(!header.last) {
    metadata = packet(++index);
    header = blockHeaderAt(metadata, 0);
    if(!header.ok)
      return;
    overhead += header.length;
    // The first comment block wins; later ones only add to the overhead.
    if(header.type == vorbisCommentType && !d->hasXiphComment) {
      d->xiphCommentData = metadata.mid(blockHeaderSize, header.length);
      d->hasXiphComment = true;
      d->commentIsLast = header.last;
      d->commentPacket = index;
    }
  }

  // The audio begins on the page after the last metadata block, so the
  // stream length does not change with the size of a saved comment.
  const long audioStart = packetEndOffset(index);
  d->streamStart = audioStart >= 0 ? audioStart : static_cast<long>(overhead);
  d->streamLength = length() - d->streamStart;
  if(d->streamLength < 0)
    d->streamLength = 0;
  // Set last, so that each early return above leaves it false, which read() takes as an invalid
  // file.
  d->scanned = true;
}
