/*
 * Holds a picture with its type, MIME type and description, and converts it to and from the
 * payload bytes of an attribute. Copies share one counted record, and the setters and parse() call
 * detach() before they write, so other copies keep their values. render() and parse() use the same
 * layout, and dataSize() gives its length without building it.
 */
#include "orvalo/asf/asfpicture.h"

#include <atomic>

namespace Orvalo {
namespace ASF {

class Picture::PicturePrivate
{
public:
  // Starts at 1 for the creating object; atomic because copies in different threads may share the
  // record.
  std::atomic<int> count{ 1 };
  bool valid = true;
  Type type = Other;
  String mimeType;
  String description;
  ByteVector picture;
};

Picture::Picture() : d(new PicturePrivate()) {}

Picture::Picture(const Picture &other) : d(other.d) { ++d->count; }

Picture &Picture::operator=(const Picture &other)
{
  // The temporary takes a reference first and releases the old record when it dies, so
  // self-assignment works too.
  Picture(other).swap(*this);
  return *this;
}

void Picture::swap(Picture &other) { std::swap(d, other.d); }

Picture::~Picture()
{
  if(--d->count == 0)
    delete d;
}

void Picture::detach()
{
  if(d->count > 1) {
    PicturePrivate *copy = new PicturePrivate();
    copy->valid = d->valid;
    copy->type = d->type;
    copy->mimeType = d->mimeType;
    copy->description = d->description;
    copy->picture = d->picture;
    // Another thread may have released its copy since the check above, which makes this the last
    // reference.
    if(--d->count == 0)
      delete d;
    d = copy;
  }
}

Picture Picture::fromInvalid()
{
  Picture p;
  // No detach() is needed, as the new record has no other holder. The setters leave the flag
  // false.
  p.d->valid = false;
  return p;
}

bool Picture::isValid() const { return d->valid; }

String Picture::mimeType() const { return d->mimeType; }

void Picture::setMimeType(const String &value)
{
  detach();
  d->mimeType = value;
}

Picture::Type Picture::type() const { return d->type; }

void Picture::setType(const Type &type)
{
  detach();
  d->type = type;
}

String Picture::description() const { return d->description; }

void Picture::setDescription(const String &description)
{
  detach();
  d->description = description;
}

ByteVector Picture::picture() const { return d->picture; }

void Picture::setPicture(const ByteVector &picture)
{
  detach();
  d->picture = picture;
}

unsigned long long Picture::dataSize() const
{
  // The 9 is the type byte, the 4-byte length and two 2-byte terminators. With "image/png", no
  // description and 100 picture bytes this gives 9 + 18 + 100 = 127.
  return 9ULL + 2ULL * (d->mimeType.size() + d->description.size()) + d->picture.size();
}

ByteVector Picture::render() const
{
  if(!d->valid)
    return ByteVector();
  ByteVector v(static_cast<char>(d->type));
  v.append(ByteVector::fromUInt(d->picture.size(), false));
  v.append(d->mimeType.data(String::UTF16LE));
  v.append(ByteVector("\0\0", 2));
  v.append(d->description.data(String::UTF16LE));
  v.append(ByteVector("\0\0", 2));
  v.append(d->picture);
  return v;
}

namespace {

// The offset of the UTF-16 terminator at or after \a from, at an even
// distance from it, or -1.
long long terminatorAt(const ByteVector &bytes, unsigned int from)
{
  // Steps by whole units: for "A", stored as 41 00 00 00, a bytewise search would match one byte
  // early and split the letter.
  for(unsigned long long i = from; i + 1 < bytes.size(); i += 2) {
    if(bytes[static_cast<unsigned int>(i)] == 0 && bytes[static_cast<unsigned int>(i + 1)] == 0)
      return static_cast<long long>(i);
  }
  return -1;
}

} // namespace

void Picture::parse(const ByteVector &bytes)
{
  detach();
  // Cleared first, so that each early return leaves the picture invalid.
  d->valid = false;
  if(bytes.size() < 9)
    return;
  const unsigned int length = bytes.toUInt(1, false);
  const long long mimeEnd = terminatorAt(bytes, 5);
  if(mimeEnd < 0)
    return;
  const long long descriptionEnd = terminatorAt(bytes, static_cast<unsigned int>(mimeEnd + 2));
  if(descriptionEnd < 0)
    return;
  const unsigned long long dataStart = static_cast<unsigned long long>(descriptionEnd) + 2;
  // The stated length must account for exactly the bytes left; the 64-bit sum cannot wrap for a
  // huge length.
  if(dataStart + length != bytes.size())
    return;
  d->type = static_cast<Type>(static_cast<unsigned char>(bytes[0]));
  d->mimeType = String(bytes.mid(5, static_cast<unsigned int>(mimeEnd - 5)), String::UTF16LE);
  d->description = String(bytes.mid(static_cast<unsigned int>(mimeEnd + 2),
                                    static_cast<unsigned int>(descriptionEnd - mimeEnd - 2)),
                          String::UTF16LE);
  d->picture = bytes.mid(static_cast<unsigned int>(dataStart), length);
  d->valid = true;
}

} // namespace ASF
} // namespace Orvalo
