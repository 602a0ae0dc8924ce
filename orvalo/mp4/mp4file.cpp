/*
 * Opens an MP4 file by parsing its atoms, building the tag from them and, when asked, deriving
 * audio properties from a sound track. Both constructors end in read(), which sets a tag on every
 * exit, so the methods that forward to the tag need no null check. The atoms stay null for a file
 * that did not open.
 */
#include "orvalo/mp4/mp4file.h"

#include <climits>

#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/core/tagutils_p.h"
#include "orvalo/mp4/mp4atoms.h"
#include "orvalo/mp4/mp4fragments_p.h"

namespace Orvalo {
namespace MP4 {

namespace {

// More than any "mdhd" or "stsd" of a sound track holds; a larger claim is
// not read in full.
const long descriptionLimit = 64 * 1024;

ByteVector readAtom(Atoms *atoms, const Atom *atom)
{
  // Limiting the length first keeps the narrowing cast exact: an atom of 1,000,000 bytes is read
  // as its first 65,536.
  return atoms->read(atom->offset(), static_cast<unsigned int>(atom->length() < descriptionLimit
                                                                   ? atom->length()
                                                                   : descriptionLimit));
}

} // namespace

class File::FilePrivate
{
public:
  ~FilePrivate()
  {
    // The tag was built with the atoms pointer, so it goes before the atoms.
    delete properties;
    delete tag;
    delete atoms;
  }

  Tag *tag = nullptr;
  Atoms *atoms = nullptr;
  Properties *properties = nullptr;
};

File::File(const char *file, bool readProperties, AudioProperties::ReadStyle) :
  Orvalo::File(file), d(new FilePrivate())
{
  read(readProperties);
}

File::File(IOStream *stream, bool readProperties, AudioProperties::ReadStyle) :
  Orvalo::File(stream), d(new FilePrivate())
{
  read(readProperties);
}

File::~File() { delete d; }

void File::read(bool readProperties)
{
  if(!isOpen()) {
    d->tag = new Tag();
    return;
  }

  d->atoms = new Atoms(this);
  if(!d->atoms->isComplete() || !d->atoms->find("moov")) {
    setValid(false);
    d->tag = new Tag();
    return;
  }
  d->tag = new Tag(this, d->atoms);

  if(!readProperties)
    return;

  // The first track whose handler is "soun".
  Atom *moov = d->atoms->find("moov");
  Atom *track = nullptr;
  for(Atom *trak : moov->findall("trak")) {
    Atom *hdlr = trak->find("mdia", "hdlr");
    if(!hdlr)
      break;
    const ByteVector bytes = readAtom(d->atoms, hdlr);
    // The handler type follows the 8-byte atom header, 4 bytes of version and flags and 4 more, so
    // it fills bytes 16 to 19 and the atom needs at least 20.
    if(bytes.size() >= 20 && bytes.containsAt("soun", 16)) {
      track = trak;
      break;
    }
  }

  ByteVector mdhd, stsd;
  long long fragments = 0;
  if(track) {
    if(Atom *atom = track->find("mdia", "mdhd"))
      mdhd = readAtom(d->atoms, atom);
    if(Atom *atom = track->find("mdia", "minf", "stbl", "stsd"))
      stsd = readAtom(d->atoms, atom);
    // Takes the mdhd bytes, so they must be read first. Without a sound track this stays 0 and
    // both descriptions stay empty.
    fragments = fragmentDuration(*d->atoms, *moov, *track, mdhd);
  }
  long long mdatBytes = 0;
  for(Atom *top : d->atoms->atoms()) {
    const AtomList mdats = top->name() == "mdat" ? AtomList{ top } : top->findall("mdat", true);
    // The lengths include the atom headers. The sum is held at LLONG_MAX because signed overflow
    // is undefined.
    for(const Atom *mdat : mdats)
      mdatBytes = mdat->length() > LLONG_MAX - mdatBytes ? LLONG_MAX : mdatBytes + mdat->length();
  }
  d->properties = new Properties(mdhd, stsd, mdatBytes, fragments, AudioProperties::Average);
}

Tag *File::tag() const { return d->tag; }

Properties *File::audioProperties() const { return d->properties; }

PropertyMap File::properties() const { return d->tag->properties(); }

PropertyMap File::setProperties(const PropertyMap &properties)
{
  return d->tag->setProperties(properties);
}

void File::removeUnsupportedProperties(const StringList &properties)
{
  d->tag->removeUnsupportedProperties(properties);
}

int File::pictureFields() const { return Tag::pictureFields(); }

PictureList File::pictures() const { return d->tag->pictures(); }

PictureList File::setPictures(const PictureList &pictures) { return d->tag->setPictures(pictures); }

bool File::save()
{
  if(readOnly() || !isValid())
    return false;
  return d->tag->save();
}

bool File::strip(int tags)
{
  if(readOnly() || !isValid())
    return false;
  // MP4 is the enumerator 0x0001 here, not the namespace. The default 0xffff contains it; NoTags
  // leaves the file alone and still returns true.
  if(tags & MP4)
    return d->tag->strip();
  return true;
}

bool File::hasMP4Tag() const
{
  // The atoms are null when the file did not open, so they are tested before the path.
  return d->atoms && !d->atoms->path("moov", "udta", "meta", "ilst").isEmpty();
}

bool File::isSupported(IOStream *stream)
{
  const ByteVector header = Utils::readHeader(stream, 8, false);
  return header.size() == 8 && header.containsAt("ftyp", 4);
}

} // namespace MP4
} // namespace Orvalo
