#include "orvalo/mpc/mpcfile.h"

#include "orvalo/ape/apeendtags_p.h"
#include "orvalo/ape/apefiletags_p.h"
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
#include "orvalo/mpc/mpcproperties_p.h"

using namespace Orvalo;

namespace {

// Whether \a data starts a Musepack stream: "MPCK" (version 8), "MP+"
// (version 7), or an old header of versions 4 to 6.
bool isStreamStart(const ByteVector &data)
{
  if(data.startsWith("MPCK") || data.startsWith("MP+"))
    return true;
  ByteReader r(data);
  const unsigned int version = (r.u32le() >> 11) & 0x3ff;
  return r.ok() && version >= 4 && version <= 6;
}

} // namespace

class MPC::File::FilePrivate
{
public:
  ~FilePrivate() { delete properties; }

  // A leading ID3v2 tag, noted but not read; strip() marks it for removal.
  TagRegion id3v2;
  bool removeID3v2 = false;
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

// Defined with the file, which knows its layout: the stream is read at the
// file's current position.
MPC::Properties::Properties(File *file, long streamLength, ReadStyle style) :
  Properties(PropertiesInput{ file, file ? file->tell() : 0, streamLength }, style)
{}

MPC::File::File(const char *file, bool readProperties, Properties::ReadStyle) :
  Orvalo::File(file), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

MPC::File::File(IOStream *stream, bool readProperties, Properties::ReadStyle) :
  Orvalo::File(stream), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

MPC::File::~File() { delete d; }

Orvalo::Tag *MPC::File::tag() const { return &d->tags.tag; }

PropertyMap MPC::File::properties() const { return d->tags.tag.properties(); }

void MPC::File::removeUnsupportedProperties(const StringList &properties)
{
  d->tags.tag.removeUnsupportedProperties(properties);
}

PropertyMap MPC::File::setProperties(const PropertyMap &properties)
{
  return d->tags.setProperties(properties);
}

int MPC::File::pictureFields() const { return Orvalo::APE::Tag::pictureFields(); }

PictureList MPC::File::pictures() const { return d->tags.pictures(); }

PictureList MPC::File::setPictures(const PictureList &pictures)
{
  return d->tags.setPictures(pictures);
}

MPC::Properties *MPC::File::audioProperties() const { return d->properties; }

bool MPC::File::save()
{
  if(readOnly() || !isValid()) {
    ORVALO_DEBUG("MPC::File: not saved: the file is ", readOnly() ? "read-only" : "not valid");
    return false;
  }

  if(d->removeID3v2 && d->id3v2.isPresent()) {
    if(!removeBlock(static_cast<unsigned long>(d->id3v2.offset),
                    static_cast<unsigned long>(d->id3v2.size)))
      return false;
    d->tags.endTags.shiftBehind(d->id3v2, -d->id3v2.size);
    d->id3v2.clear();
  }
  d->removeID3v2 = false;

  return d->tags.save(this);
}

Orvalo::APE::Tag *MPC::File::APETag(bool create) { return d->tags.ape(create); }

Orvalo::ID3v1::Tag *MPC::File::ID3v1Tag(bool create) { return d->tags.id3v1(create); }

void MPC::File::strip(int tags)
{
  d->tags.strip(tags & APE, tags & ID3v1);
  if(tags & ID3v2)
    d->removeID3v2 = true;
}

void MPC::File::remove(int tags) { strip(tags); }

bool MPC::File::hasAPETag() const { return d->tags.endTags.ape.isPresent(); }

bool MPC::File::hasID3v1Tag() const { return d->tags.endTags.id3v1.isPresent(); }

bool MPC::File::hasID3v2Tag() const { return d->id3v2.isPresent(); }

bool MPC::File::isSupported(IOStream *stream)
{
  if(!stream || !stream->isOpen())
    return false;
  const ByteVector header = Utils::readHeader(stream, 4, false);
  return header == "MPCK" || header.startsWith("MP+");
}

void MPC::File::read(bool readProperties)
{
  d->tags.endTags.findID3v1(this);
  const long long tailStart =
      d->tags.endTags.id3v1.isPresent() ? d->tags.endTags.id3v1.offset : length();
  if(d->tags.endTags.id3v1.isPresent())
    d->tags.setID3v1(new Orvalo::ID3v1::Tag(this, d->tags.endTags.id3v1.offset));

  // A leading ID3v2 tag is noted by its header.  A size that does not end
  // where the stream starts is damaged; the tag then ends at the stream's
  // identifier (taking in any junk in front of it), and without one a size
  // past the end tags is not taken for a tag: a strip would remove the
  // audio.
  if(Utils::findID3v2(this) == 0) {
    seek(0);
    const Orvalo::ID3v2::Header header(readBlock(Orvalo::ID3v2::Header::size()));
    const auto headerSize = static_cast<long>(Orvalo::ID3v2::Header::size());
    long long size = header.completeTagSize();
    seek(static_cast<long>(size));
    if(size > tailStart || !isStreamStart(readBlock(4))) {
      long found = find("MPCK", headerSize);
      const long plus = find("MP+", headerSize);
      if(plus >= 0 && (found < 0 || plus < found))
        found = plus;
      if(found >= 0 && found < tailStart)
        size = found;
      else if(size > tailStart)
        size = -1;
    }
    if(size >= headerSize)
      d->id3v2 = { 0, size };
  }

  const long long start = d->streamStart();
  seek(static_cast<long>(start));
  const ByteVector identifier = readBlock(4);
  const bool stream = isStreamStart(identifier);
  // "TAG" inside the stream's identifier is no ID3v1 block.
  if(stream && d->tags.endTags.id3v1.isPresent() && d->tags.endTags.id3v1.offset < start + 4) {
    d->tags.endTags.id3v1.clear();
    d->tags.setID3v1(nullptr);
  }

  // An APE size that reaches over the stream's identifier is wrong:
  // removing or replacing that range would destroy audio.
  const long long floor = start + (identifier.startsWith("MP+") ? 3 : 4);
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
    ORVALO_DEBUG("MPC::File: no Musepack stream header; not Musepack");
    setValid(false);
  }
}
