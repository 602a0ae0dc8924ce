/*
 * Opens an ASF file from the header object at its start and saves by putting a newly rendered
 * header in place of the old one. Both constructors run read(), which fills the tag and keeps the
 * parsed objects in the private data. save() hands the two back to Header::render(), so changes to
 * the tag or its pictures reach the file only then.
 */
#include "orvalo/asf/asffile.h"

#include "orvalo/asf/asfguid_p.h"
#include "orvalo/asf/asfobjects_p.h"
#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/core/tagutils_p.h"

namespace Orvalo {
namespace ASF {

namespace {

// GUID (16), size (8), object count (4) and two reserved bytes. read() refuses a stated size below
// this, so subtracting it cannot wrap.
const unsigned int headerStartSize = 30;

} // namespace

class File::FilePrivate
{
public:
  ~FilePrivate()
  {
    delete properties;
    delete tag;
  }

  Tag *tag = nullptr;
  Properties *properties = nullptr;
  Header header;
  // The bytes the header takes up in the file now, which is the span save() replaces.
  unsigned long long headerSize = 0;
  // False when the header could not be read whole.
  bool writable = false;
};

File::File(const char *file, bool, AudioProperties::ReadStyle) :
  Orvalo::File(file), d(new FilePrivate())
{
  read();
}

File::File(IOStream *stream, bool, AudioProperties::ReadStyle) :
  Orvalo::File(stream), d(new FilePrivate())
{
  read();
}

File::~File() { delete d; }

void File::read()
{
  // Made before any check, so that tag() is not null even when reading stops early.
  d->tag = new Tag();
  if(!isOpen())
    return;

  seek(0);
  ByteReader r(readBlock(headerStartSize));
  const ByteVector guid = r.bytes(16);
  const unsigned long long size = r.u64le();
  const unsigned int count = r.u32le();
  const long fileLength = length();
  if(!r.ok() || guid != Guid::header || size < headerStartSize ||
     size > static_cast<unsigned long long>(fileLength)) {
    setValid(false);
    return;
  }
  d->headerSize = size;
  const ByteVector objects = readBlock(static_cast<unsigned long>(size - headerStartSize));
  // A short read would leave the last objects cut off.
  if(objects.size() != size - headerStartSize) {
    setValid(false);
    return;
  }
  // A damaged object clears writable but not validity: the tag can still be read while save()
  // refuses.
  d->writable = d->header.parse(objects, count, d->tag);
  if(d->header.fileProperties.isEmpty() || d->header.streamProperties.isEmpty()) {
    setValid(false);
    return;
  }
  d->properties = new Properties(d->header.fileProperties, d->header.streamProperties,
                                 d->header.codecList, d->header.encrypted);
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
  if(readOnly() || !isValid() || !d->writable)
    return false;

  ByteVector header = d->header.render(d->tag, d->headerSize, length());
  // An empty result means the tag does not fit the format; inserting it would remove the header.
  if(header.isEmpty())
    return false;

  if(!insert(header, 0, static_cast<unsigned long>(d->headerSize)))
    return false;
  // The next save must replace the new span: after growing from 5000 to 5200 bytes, 5200.
  d->headerSize = header.size();
  return true;
}

bool File::isSupported(IOStream *stream)
{
  const ByteVector header = Utils::readHeader(stream, 16, false);
  return header == Guid::header;
}

} // namespace ASF
} // namespace Orvalo
