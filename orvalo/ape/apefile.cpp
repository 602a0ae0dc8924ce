#include "orvalo/ape/apefile.h"

#include "orvalo/ape/apeendtags_p.h"
#include "orvalo/ape/apefiletags_p.h"
#include "orvalo/ape/apeproperties_p.h"
#include "orvalo/ape/apetag.h"
#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/debug_p.h"
#include "orvalo/core/iostream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tagregion_p.h"
#include "orvalo/core/tagunion.h"
#include "orvalo/core/tagutils_p.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/id3v2/id3v2header.h"

using namespace Orvalo;

namespace {

const unsigned int headerWindow = 1024;

} // namespace

class APE::File::FilePrivate
{
public:
  ~FilePrivate() { delete properties; }

  // A leading ID3v2 tag, skipped but not read.
  TagRegion id3v2;
  // The APE tag and the ID3v1 block behind it.
  APE::FileTags tags;
  Properties *properties = nullptr;

  long long streamStart() const { return id3v2.isPresent() ? id3v2.end() : 0; }
  long long streamLength(Orvalo::File *file) const
  {
    const long long end = tags.endTags.start();
    return (end >= 0 ? end : file->length()) - streamStart();
  }
};

// Defined with the file, which knows its layout: the header is read at the
// file's current position.
APE::Properties::Properties(File *file, long streamLength, ReadStyle style) :
  Properties(PropertiesInput{ file, file ? file->tell() : 0, streamLength }, style)
{}

APE::File::File(const char *file, bool readProperties, Properties::ReadStyle) :
  Orvalo::File(file), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

APE::File::File(IOStream *stream, bool readProperties, Properties::ReadStyle) :
  Orvalo::File(stream), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

APE::File::~File() { delete d; }

Orvalo::Tag *APE::File::tag() const { return &d->tags.tag; }

PropertyMap APE::File::properties() const { return d->tags.tag.properties(); }

void APE::File::removeUnsupportedProperties(const StringList &properties)
{
  d->tags.tag.removeUnsupportedProperties(properties);
}

PropertyMap APE::File::setProperties(const PropertyMap &properties)
{
  return d->tags.setProperties(properties);
}

int APE::File::pictureFields() const { return Orvalo::APE::Tag::pictureFields(); }

PictureList APE::File::pictures() const { return d->tags.pictures(); }

PictureList APE::File::setPictures(const PictureList &pictures)
{
  return d->tags.setPictures(pictures);
}

APE::Properties *APE::File::audioProperties() const { return d->properties; }

bool APE::File::save()
{
  if(readOnly() || !isValid()) {
    ORVALO_DEBUG("APE::File: not saved: the file is ", readOnly() ? "read-only" : "not valid");
    return false;
  }

  return d->tags.save(this);
}

Orvalo::APE::Tag *APE::File::APETag(bool create) { return d->tags.ape(create); }

Orvalo::ID3v1::Tag *APE::File::ID3v1Tag(bool create) { return d->tags.id3v1(create); }

void APE::File::strip(int tags) { d->tags.strip(tags & APE, tags & ID3v1); }

bool APE::File::hasAPETag() const { return d->tags.endTags.ape.isPresent(); }

bool APE::File::hasID3v1Tag() const { return d->tags.endTags.id3v1.isPresent(); }

bool APE::File::hasID3v2Tag() const { return d->id3v2.isPresent(); }

bool APE::File::isSupported(IOStream *stream)
{
  if(!stream || !stream->isOpen())
    return false;
  return Utils::readHeader(stream, headerWindow, true).find("MAC ") >= 0;
}

void APE::File::read(bool readProperties)
{
  d->tags.endTags.findID3v1(this);
  const long long tailStart =
      d->tags.endTags.id3v1.isPresent() ? d->tags.endTags.id3v1.offset : length();
  if(d->tags.endTags.id3v1.isPresent())
    d->tags.setID3v1(new Orvalo::ID3v1::Tag(this, d->tags.endTags.id3v1.offset));

  // A leading ID3v2 tag is skipped by its header.  A size that does not end
  // at the audio header is damaged when a header lies in front of that end;
  // the tag then ends there.  Without a header, a size that runs into the
  // end tags is not taken for a tag.
  if(Utils::findID3v2(this) == 0) {
    seek(0);
    const Orvalo::ID3v2::Header header(readBlock(Orvalo::ID3v2::Header::size()));
    const auto headerSize = static_cast<long>(Orvalo::ID3v2::Header::size());
    long long size = header.completeTagSize();
    seek(static_cast<long>(size));
    if(size > tailStart || readBlock(4) != "MAC ") {
      const long found = find("MAC ", headerSize);
      if(found >= 0 && found < tailStart && found < size)
        size = found;
      else if(size > tailStart)
        size = -1;
    }
    if(size >= headerSize)
      d->id3v2 = { 0, size };
  }

  const long long start = d->streamStart();
  seek(static_cast<long>(start));
  const ByteVector window = readBlock(headerWindow);
  const int mac = window.find("MAC ");
  const bool stream = mac >= 0;
  const long long headerStart = start + (stream ? mac : 0);

  // "TAG" inside the audio header is no ID3v1 block.
  if(stream && d->tags.endTags.id3v1.isPresent() &&
     d->tags.endTags.id3v1.offset < headerStart + 4) {
    d->tags.endTags.id3v1.clear();
    d->tags.setID3v1(nullptr);
  }

  // An APE size that reaches over the audio header is wrong:
  // removing or replacing that range would destroy audio.
  const long long floor = headerStart + 4;
  if(Orvalo::APE::Tag *ape =
         d->tags.endTags.readAPE(this, floor, floor, [](long long, long long) { return false; }))
    d->tags.setAPE(ape);

  // The APE tag always exists, also beside an ID3v1 tag: the ID3v1 block
  // alone cannot hold what it has no room or characters for.
  APETag(true);

  if(readProperties) {
    const PropertiesInput input{ this, start, d->streamLength(this) };
    d->properties = new Properties(input, Properties::Average);
  }

  if(!stream) {
    ORVALO_DEBUG("APE::File: no \"MAC \" header; not Monkey's Audio");
    setValid(false);
  }
}
