/*
 * Opens an Ogg Vorbis file, exposes its Xiph comment and audio properties, and writes the comment
 * back. Both constructors run read(), which takes the comment from packet 1 and may build the
 * properties from packet 0 and the page headers. The tag and picture methods then work on that one
 * comment object in memory, and nothing reaches the file until save() renders it into packet 1.
 */
#include "orvalo/ogg/vorbis/vorbisfile.h"

#include "orvalo/core/tagutils_p.h"

using namespace Orvalo;
using namespace Vorbis;

class Vorbis::File::FilePrivate
{
public:
  ~FilePrivate()
  {
    // Pointers handed out by tag() and audioProperties() end here, with the file.
    delete comment;
    delete properties;
  }

  Ogg::XiphComment *comment = nullptr;
  Properties *properties = nullptr;
};

namespace {

// The explicit 7 is one packet type byte plus the six letters.
const ByteVector identificationSignature("\x01vorbis", 7);
const ByteVector commentSignature("\x03vorbis", 7);

} // namespace

Vorbis::File::File(const char *file, bool readProperties, AudioProperties::ReadStyle) :
  Ogg::File(file), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

Vorbis::File::File(IOStream *stream, bool readProperties, AudioProperties::ReadStyle) :
  Ogg::File(stream), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

Vorbis::File::~File() { delete d; }

Ogg::XiphComment *Vorbis::File::tag() const { return d->comment; }

Properties *Vorbis::File::audioProperties() const { return d->properties; }

int Vorbis::File::pictureFields() const { return Ogg::XiphComment::pictureFields(); }

PictureList Vorbis::File::pictures() const
{
  return d->comment ? d->comment->pictures() : PictureList();
}

PictureList Vorbis::File::setPictures(const PictureList &pictures)
{
  // Without a comment nothing can be stored, so the whole list comes back as unstored.
  return d->comment ? d->comment->setPictures(pictures) : pictures;
}

bool Vorbis::File::save()
{
  if(!isValid())
    return false;
  if(!d->comment)
    d->comment = new Ogg::XiphComment;
  // read() cut the signature off before parsing, so it is put back here. The packet must be set
  // before the base class saves.
  setPacket(1, commentSignature + d->comment->render(true));
  return Ogg::File::save();
}

bool Vorbis::File::isSupported(IOStream *stream)
{
  const ByteVector header = Utils::readHeader(stream, bufferSize(), false);
  return header.find("OggS") >= 0 && header.find(identificationSignature) >= 0;
}

void Vorbis::File::read(bool readProperties)
{
  // The identification header first, while its page is still among the
  // bytes the file has read.
  const ByteVector identification = readProperties ? packet(0) : ByteVector();
  const ByteVector commentPacket = packet(1);
  if(!commentPacket.startsWith(commentSignature)) {
    setValid(false);
    return;
  }
  d->comment = new Ogg::XiphComment(commentPacket.mid(commentSignature.size()));

  if(readProperties) {
    const Ogg::PageHeader *first = firstPageHeader();
    const Ogg::PageHeader *last = lastPageHeader();
    // -1 stands for an unknown position; packet 2 is the last header, so the audio bytes are
    // counted behind it.
    d->properties = new Properties(identification, first ? first->absoluteGranularPosition() : -1,
                                   last ? last->absoluteGranularPosition() : -1, audioBytes(2),
                                   AudioProperties::Average);
  }
}
