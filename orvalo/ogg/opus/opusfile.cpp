/*
 * Connects the comment and audio properties of an Opus stream to the packet handling of Ogg::File.
 * The constructors call read(), which checks the signatures of packets 0 and 1 and builds the
 * comment and, on request, the properties. save() renders the comment into packet 1 and leaves the
 * writing to the base class.
 */
#include "orvalo/ogg/opus/opusfile.h"

#include "orvalo/core/tagutils_p.h"

using namespace Orvalo;
using namespace Ogg::Opus;

class Ogg::Opus::File::FilePrivate
{
public:
  // Owns both objects, so pointers from tag() and audioProperties() end with the file.
  ~FilePrivate()
  {
    delete comment;
    delete properties;
  }

  Ogg::XiphComment *comment = nullptr;
  Properties *properties = nullptr;
};

namespace {

const ByteVector headSignature("OpusHead");
const ByteVector tagsSignature("OpusTags");

} // namespace

Ogg::Opus::File::File(const char *file, bool readProperties, AudioProperties::ReadStyle) :
  Ogg::File(file), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

Ogg::Opus::File::File(IOStream *stream, bool readProperties, AudioProperties::ReadStyle) :
  Ogg::File(stream), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

Ogg::Opus::File::~File() { delete d; }

Ogg::XiphComment *Ogg::Opus::File::tag() const { return d->comment; }

Properties *Ogg::Opus::File::audioProperties() const { return d->properties; }

int Ogg::Opus::File::pictureFields() const { return Ogg::XiphComment::pictureFields(); }

PictureList Ogg::Opus::File::pictures() const
{
  return d->comment ? d->comment->pictures() : PictureList();
}

PictureList Ogg::Opus::File::setPictures(const PictureList &pictures)
{
  // Without a comment nothing can be stored, and the whole list is handed back.
  return d->comment ? d->comment->setPictures(pictures) : pictures;
}

bool Ogg::Opus::File::save()
{
  if(!isValid())
    return false;
  if(!d->comment)
    d->comment = new Ogg::XiphComment;
  // read() strips the signature before parsing, so it has to be put back here. The new packet must
  // be set before the base class saves.
  setPacket(1, tagsSignature + d->comment->render(false));
  return Ogg::File::save();
}

bool Ogg::Opus::File::isSupported(IOStream *stream)
{
  const ByteVector header = Utils::readHeader(stream, bufferSize(), false);
  // Both marks are searched for anywhere in the buffer, as the page header with its segment table
  // precedes the packet.
  return header.find("OggS") >= 0 && header.find(headSignature) >= 0;
}

void Ogg::Opus::File::read(bool readProperties)
{
  const ByteVector identification = packet(0);
  const ByteVector commentPacket = packet(1);
  if(!identification.startsWith(headSignature) || !commentPacket.startsWith(tagsSignature)) {
    setValid(false);
    return;
  }
  d->comment = new Ogg::XiphComment(commentPacket.mid(tagsSignature.size()));

  if(readProperties) {
    const Ogg::PageHeader *first = firstPageHeader();
    const Ogg::PageHeader *last = lastPageHeader();
    // A missing page header is passed on as -1, which leaves length and bitrate at 0.
    d->properties = new Properties(identification, first ? first->absoluteGranularPosition() : -1,
                                   last ? last->absoluteGranularPosition() : -1, audioBytes(1),
                                   AudioProperties::Average);
  }
}
