/*
 * Connects the comment and audio properties of a Speex stream to the packet handling of Ogg::File.
 * read() accepts the file on the signature of packet 0 alone, then parses packet 1 as the comment
 * and, on request, computes the properties. save() replaces packet 1 and lets the base class write
 * the pages.
 */
#include "orvalo/ogg/speex/speexfile.h"

#include "orvalo/core/tagutils_p.h"

using namespace Orvalo;
using namespace Ogg::Speex;

class Ogg::Speex::File::FilePrivate
{
public:
  ~FilePrivate()
  {
    delete comment;
    delete properties;
  }

  Ogg::XiphComment *comment = nullptr;
  Properties *properties = nullptr;
};

namespace {

// The three trailing spaces pad the name to 8 bytes and are part of the match.
const ByteVector signature("Speex   ");

} // namespace

Ogg::Speex::File::File(const char *file, bool readProperties, AudioProperties::ReadStyle) :
  Ogg::File(file), d(new FilePrivate)
{
  // A file that did not open is not parsed, so its comment and properties stay null.
  if(isOpen())
    read(readProperties);
}

Ogg::Speex::File::File(IOStream *stream, bool readProperties, AudioProperties::ReadStyle) :
  Ogg::File(stream), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

Ogg::Speex::File::~File() { delete d; }

Ogg::XiphComment *Ogg::Speex::File::tag() const { return d->comment; }

Properties *Ogg::Speex::File::audioProperties() const { return d->properties; }

int Ogg::Speex::File::pictureFields() const { return Ogg::XiphComment::pictureFields(); }

PictureList Ogg::Speex::File::pictures() const
{
  return d->comment ? d->comment->pictures() : PictureList();
}

PictureList Ogg::Speex::File::setPictures(const PictureList &pictures)
{
  return d->comment ? d->comment->setPictures(pictures) : pictures;
}

bool Ogg::Speex::File::save()
{
  if(!isValid())
    return false;
  // A stream that ends after its header has no comment packet to replace.
  if(packetSize(1) == 0)
    return false;
  if(!d->comment)
    d->comment = new Ogg::XiphComment;
  // The comment is the whole packet, with no signature in front, and is rendered with the framing
  // bit, unlike in Opus.
  setPacket(1, d->comment->render(true));
  return Ogg::File::save();
}

bool Ogg::Speex::File::isSupported(IOStream *stream)
{
  const ByteVector header = Utils::readHeader(stream, bufferSize(), false);
  return header.find("OggS") >= 0 && header.find(signature) >= 0;
}

void Ogg::Speex::File::read(bool readProperties)
{
  const ByteVector header = packet(0);
  // Checked before anything is created, so a rejected file has neither comment nor properties.
  if(!header.startsWith(signature)) {
    setValid(false);
    return;
  }
  // This packet has no signature to test. It may be empty, and a comment object is still created,
  // but save() then refuses to write.
  const ByteVector commentPacket = packet(1);
  d->comment = new Ogg::XiphComment(commentPacket);

  if(readProperties) {
    const Ogg::PageHeader *first = firstPageHeader();
    const Ogg::PageHeader *last = lastPageHeader();
    // The header packet supplies the stream parameters; a page header that is not found counts as
    // position -1, meaning unknown.
    d->properties = new Properties(header, first ? first->absoluteGranularPosition() : -1,
                                   last ? last->absoluteGranularPosition() : -1, audioBytes(1),
                                   AudioProperties::Average);
  }
}
