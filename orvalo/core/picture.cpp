/*
 * Holds an image and its descriptive fields in a reference-counted record that copies share until
 * one of them changes. Getters read the record directly, while setters call detach() first, so a
 * change never shows in another copy. fieldsSet() reports which fields differ from their defaults,
 * and without() puts chosen fields back to those defaults. mimeTypeOf() stands apart from the
 * record and judges data by its leading bytes.
 */
#include "orvalo/core/picture.h"

#include "orvalo/core/refcounter.h"

namespace Orvalo {

class Picture::PicturePrivate : public RefCounter
{
public:
  // fieldsSet() and without() test against these same defaults, so all three places must change
  // together.
  Type type = FrontCover;
  String mimeType;
  String description;
  ByteVector data;
  int width = 0;
  int height = 0;
  int colorDepth = 0;
  int numColors = 0;
};

Picture::Picture() : d(new PicturePrivate) {}

Picture::Picture(const ByteVector &data, const String &mimeType, Type type,
                 const String &description) :
  d(new PicturePrivate)
{
  d->data = data;
  d->mimeType = mimeType;
  d->type = type;
  d->description = description;
}

Picture::Picture(const Picture &picture) : d(picture.d) { d->ref(); }

Picture &Picture::operator=(const Picture &picture)
{
  // The temporary takes its reference before the old record is let go, then carries the old one
  // away in its destructor. Assigning a picture to itself therefore leaves the record alive.
  Picture(picture).swap(*this);
  return *this;
}

void Picture::swap(Picture &picture)
{
  PicturePrivate *tmp = d;
  d = picture.d;
  picture.d = tmp;
}

Picture::~Picture()
{
  if(d->deref())
    delete d;
}

Picture::Type Picture::type() const { return d->type; }

void Picture::setType(Type type)
{
  detach();
  d->type = type;
}

String Picture::mimeType() const { return d->mimeType; }

void Picture::setMimeType(const String &mimeType)
{
  detach();
  d->mimeType = mimeType;
}

String Picture::description() const { return d->description; }

void Picture::setDescription(const String &description)
{
  detach();
  d->description = description;
}

ByteVector Picture::data() const { return d->data; }

void Picture::setData(const ByteVector &data)
{
  detach();
  d->data = data;
}

int Picture::width() const { return d->width; }

void Picture::setWidth(int width)
{
  detach();
  d->width = width;
}

int Picture::height() const { return d->height; }

void Picture::setHeight(int height)
{
  detach();
  d->height = height;
}

int Picture::colorDepth() const { return d->colorDepth; }

void Picture::setColorDepth(int depth)
{
  detach();
  d->colorDepth = depth;
}

int Picture::numColors() const { return d->numColors; }

void Picture::setNumColors(int colors)
{
  detach();
  d->numColors = colors;
}

// A record shared with other pictures is copied before it is changed.
void Picture::detach()
{
  if(d->count() > 1) {
    // Copied while this picture still holds its reference, so the source cannot vanish midway. The
    // result of deref() is still checked, in case that reference proves to be the last.
    auto *copy = new PicturePrivate(*d);
    if(d->deref())
      delete d;
    d = copy;
  }
}

bool Picture::isEmpty() const { return d->data.isEmpty(); }

int Picture::fieldsSet() const
{
  int fields = 0;
  // A front cover set explicitly looks the same as the default and is not reported. A front cover
  // with only data and width 600 gives DataField | WidthField.
  if(d->type != FrontCover)
    fields |= TypeField;
  if(!d->mimeType.isEmpty())
    fields |= MimeTypeField;
  if(!d->description.isEmpty())
    fields |= DescriptionField;
  if(!d->data.isEmpty())
    fields |= DataField;
  if(d->width != 0)
    fields |= WidthField;
  if(d->height != 0)
    fields |= HeightField;
  if(d->colorDepth != 0)
    fields |= ColorDepthField;
  if(d->numColors != 0)
    fields |= NumColorsField;
  return fields;
}

Picture Picture::without(int fields) const
{
  Picture p(*this);
  // Fields already at their default are skipped, because calling the setter would detach and copy
  // the record for nothing. When nothing needs resetting, the result still shares this picture's
  // record.
  if((fields & TypeField) && d->type != FrontCover)
    p.setType(FrontCover);
  if((fields & MimeTypeField) && !d->mimeType.isEmpty())
    p.setMimeType(String());
  if((fields & DescriptionField) && !d->description.isEmpty())
    p.setDescription(String());
  if((fields & DataField) && !d->data.isEmpty())
    p.setData(ByteVector());
  if((fields & WidthField) && d->width != 0)
    p.setWidth(0);
  if((fields & HeightField) && d->height != 0)
    p.setHeight(0);
  if((fields & ColorDepthField) && d->colorDepth != 0)
    p.setColorDepth(0);
  if((fields & NumColorsField) && d->numColors != 0)
    p.setNumColors(0);
  return p;
}

bool Picture::operator==(const Picture &picture) const
{
  if(d == picture.d)
    return true;
  const PicturePrivate &o = *picture.d;
  // The image bytes are compared last, so a difference in a smaller field settles it first.
  return d->type == o.type && d->mimeType == o.mimeType && d->description == o.description &&
         d->width == o.width && d->height == o.height && d->colorDepth == o.colorDepth &&
         d->numColors == o.numColors && d->data == o.data;
}

bool Picture::operator!=(const Picture &picture) const { return !(*this == picture); }

String Picture::mimeTypeOf(const ByteVector &data)
{
  if(data.startsWith(ByteVector("\xff\xd8\xff", 3)))
    return "image/jpeg";
  if(data.startsWith(ByteVector("\x89PNG\r\n\x1a\n", 8)))
    return "image/png";
  if(data.startsWith("GIF87a") || data.startsWith("GIF89a"))
    return "image/gif";
  // RIFF is a general container: bytes 4 to 7 hold a size and bytes 8 to 11 the format, hence the
  // minimum of 12. A WAVE file fails here.
  if(data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP")
    return "image/webp";
  if(data.startsWith("BM"))
    return "image/bmp";
  return String();
}

} // namespace Orvalo
