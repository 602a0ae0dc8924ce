#include "orvalo/mpeg/mpegfile.h"

#include "orvalo/ape/apefooter.h"
#include "orvalo/ape/apetag.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/iostream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tagunion.h"
#include "orvalo/core/tagutils_p.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/mpeg/mpegheader.h"

using namespace Orvalo;

namespace {

enum { ID3v2Index = 0, APEIndex = 1, ID3v1Index = 2 };

// Lets MPEG::Header, which reads through a File, examine a caller's stream.
class AdapterFile : public Orvalo::File
{
public:
  explicit AdapterFile(IOStream *stream) : Orvalo::File(stream) {}

  Orvalo::Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

// A cheap look at the two header bytes behind a frame sync: the fields that
// MPEG::Header rejects on sight.  Saves a read of the stream for most false
// syncs in junk and audio data.
bool mayStartHeader(unsigned char b1, unsigned char b2)
{
  const int version = (b1 >> 3) & 0x03;
  const int layer = (b1 >> 1) & 0x03;
  const int bitrateIndex = b2 >> 4;
  const int sampleRateIndex = (b2 >> 2) & 0x03;
  return version != 1 && layer != 0 && bitrateIndex != 0 && bitrateIndex != 15 &&
         sampleRateIndex != 3;
}

} // namespace

class MPEG::File::FilePrivate
{
public:
  explicit FilePrivate(const Orvalo::ID3v2::FrameFactory *frameFactory)
    : factory(frameFactory ? frameFactory : Orvalo::ID3v2::FrameFactory::instance())
  {
  }

  ~FilePrivate() { delete properties; }

  const Orvalo::ID3v2::FrameFactory *factory;

  long long id3v2Location = -1;
  long long id3v2OriginalSize = 0;

  long long apeLocation = -1;
  long long apeOriginalSize = 0;

  long long id3v1Location = -1;

  TagUnion tag;

  Properties *properties = nullptr;
};

MPEG::File::File(const char *file, bool readProperties, Properties::ReadStyle)
  : Orvalo::File(file), d(new FilePrivate(nullptr))
{
  if(isOpen())
    read(readProperties);
}

MPEG::File::File(const char *file, Orvalo::ID3v2::FrameFactory *frameFactory,
                 bool readProperties, Properties::ReadStyle)
  : Orvalo::File(file), d(new FilePrivate(frameFactory))
{
  if(isOpen())
    read(readProperties);
}

MPEG::File::File(IOStream *stream, Orvalo::ID3v2::FrameFactory *frameFactory,
                 bool readProperties, Properties::ReadStyle)
  : Orvalo::File(stream), d(new FilePrivate(frameFactory))
{
  if(isOpen())
    read(readProperties);
}

MPEG::File::~File()
{
  delete d;
}

Orvalo::Tag *MPEG::File::tag() const
{
  return &d->tag;
}

PropertyMap MPEG::File::properties() const
{
  return d->tag.properties();
}

void MPEG::File::removeUnsupportedProperties(const StringList &properties)
{
  d->tag.removeUnsupportedProperties(properties);
}

PropertyMap MPEG::File::setProperties(const PropertyMap &properties)
{
  if(auto *id3v1 = ID3v1Tag())
    id3v1->Orvalo::Tag::setProperties(properties);
  return ID3v2Tag(true)->setProperties(properties);
}

MPEG::Properties *MPEG::File::audioProperties() const
{
  return d->properties;
}

bool MPEG::File::save()
{
  return save(AllTags, StripOthers, Orvalo::ID3v2::Version4, Duplicate);
}

bool MPEG::File::save(int tags)
{
  return save(tags, StripOthers, Orvalo::ID3v2::Version4, Duplicate);
}

bool MPEG::File::save(int tags, bool stripOthers)
{
  return save(tags, stripOthers ? StripOthers : StripNone, Orvalo::ID3v2::Version4, Duplicate);
}

bool MPEG::File::save(int tags, bool stripOthers, int id3v2Version)
{
  return save(tags, stripOthers ? StripOthers : StripNone,
              id3v2Version == 3 ? Orvalo::ID3v2::Version3 : Orvalo::ID3v2::Version4,
              Duplicate);
}

bool MPEG::File::save(int tags, bool stripOthers, int id3v2Version, bool duplicateTags)
{
  return save(tags, stripOthers ? StripOthers : StripNone,
              id3v2Version == 3 ? Orvalo::ID3v2::Version3 : Orvalo::ID3v2::Version4,
              duplicateTags ? Duplicate : DoNotDuplicate);
}

bool MPEG::File::save(int tags, StripTags strip, Orvalo::ID3v2::Version version,
                      DuplicateTags duplicate)
{
  if(readOnly())
    return false;

  if(duplicate == Duplicate) {
    // Fill only what the target lacks, so neither tag loses a value.
    if((tags & ID3v2) && ID3v1Tag() && !(strip == StripOthers && !(tags & ID3v1)))
      Orvalo::Tag::duplicate(ID3v1Tag(), ID3v2Tag(true), false);
    if((tags & ID3v1) && ID3v2Tag() && !(strip == StripOthers && !(tags & ID3v2)))
      Orvalo::Tag::duplicate(ID3v2Tag(), ID3v1Tag(true), false);
  }

  if(strip == StripOthers && !this->strip(~tags, false))
    return false;

  // The order matters: the APE tag is placed in front of an ID3v1 tag, so
  // that one must have its place first.

  if(tags & ID3v2) {
    Orvalo::ID3v2::Tag *id3v2 = ID3v2Tag();
    if(id3v2 && !id3v2->isEmpty()) {
      const long long location = d->id3v2Location < 0 ? 0 : d->id3v2Location;
      const ByteVector data = id3v2->render(version);
      if(!insert(data, static_cast<unsigned long>(location),
                 static_cast<unsigned long>(d->id3v2OriginalSize)))
        return false;
      const long long diff = static_cast<long long>(data.size()) - d->id3v2OriginalSize;
      if(d->apeLocation >= 0)
        d->apeLocation += diff;
      if(d->id3v1Location >= 0)
        d->id3v1Location += diff;
      d->id3v2Location = location;
      d->id3v2OriginalSize = data.size();
    }
    else if(!this->strip(ID3v2, false))
      return false;
  }

  if(tags & ID3v1) {
    Orvalo::ID3v1::Tag *id3v1 = ID3v1Tag();
    if(id3v1 && !id3v1->isEmpty()) {
      long long location = d->id3v1Location;
      if(location >= 0)
        seek(static_cast<long>(location));
      else {
        seek(0, End);
        location = tell();
      }
      if(!writeBlock(id3v1->render()))
        return false;
      d->id3v1Location = location;
    }
    else if(!this->strip(ID3v1, false))
      return false;
  }

  if(tags & APE) {
    Orvalo::APE::Tag *ape = APETag();
    if(ape && !ape->isEmpty()) {
      long long location = d->apeLocation;
      if(location < 0)
        location = d->id3v1Location >= 0 ? d->id3v1Location : length();
      const ByteVector data = ape->render();
      if(!insert(data, static_cast<unsigned long>(location),
                 static_cast<unsigned long>(d->apeOriginalSize)))
        return false;
      if(d->id3v1Location >= 0)
        d->id3v1Location += static_cast<long long>(data.size()) - d->apeOriginalSize;
      d->apeLocation = location;
      d->apeOriginalSize = data.size();
    }
    else if(!this->strip(APE, false))
      return false;
  }

  return true;
}

Orvalo::ID3v2::Tag *MPEG::File::ID3v2Tag(bool create)
{
  return d->tag.access<Orvalo::ID3v2::Tag>(ID3v2Index, create);
}

Orvalo::ID3v1::Tag *MPEG::File::ID3v1Tag(bool create)
{
  return d->tag.access<Orvalo::ID3v1::Tag>(ID3v1Index, create);
}

Orvalo::APE::Tag *MPEG::File::APETag(bool create)
{
  return d->tag.access<Orvalo::APE::Tag>(APEIndex, create);
}

bool MPEG::File::strip(int tags, bool freeMemory)
{
  if(readOnly())
    return false;

  if((tags & ID3v2) && d->id3v2Location >= 0) {
    if(!removeBlock(static_cast<unsigned long>(d->id3v2Location),
                    static_cast<unsigned long>(d->id3v2OriginalSize)))
      return false;
    if(d->apeLocation >= 0)
      d->apeLocation -= d->id3v2OriginalSize;
    if(d->id3v1Location >= 0)
      d->id3v1Location -= d->id3v2OriginalSize;
    d->id3v2Location = -1;
    d->id3v2OriginalSize = 0;
    if(freeMemory)
      d->tag.set(ID3v2Index, nullptr);
  }

  if((tags & ID3v1) && d->id3v1Location >= 0) {
    if(!truncate(static_cast<long>(d->id3v1Location)))
      return false;
    d->id3v1Location = -1;
    if(freeMemory)
      d->tag.set(ID3v1Index, nullptr);
  }

  if((tags & APE) && d->apeLocation >= 0) {
    if(!removeBlock(static_cast<unsigned long>(d->apeLocation),
                    static_cast<unsigned long>(d->apeOriginalSize)))
      return false;
    if(d->id3v1Location >= 0)
      d->id3v1Location -= d->apeOriginalSize;
    d->apeLocation = -1;
    d->apeOriginalSize = 0;
    if(freeMemory)
      d->tag.set(APEIndex, nullptr);
  }

  return true;
}

void MPEG::File::setID3v2FrameFactory(const Orvalo::ID3v2::FrameFactory *factory)
{
  d->factory = factory ? factory : Orvalo::ID3v2::FrameFactory::instance();
}

long MPEG::File::firstFrameOffset()
{
  long position = 0;
  if(d->id3v2Location >= 0)
    position = static_cast<long>(d->id3v2Location + d->id3v2OriginalSize);
  return nextFrameOffset(position);
}

long MPEG::File::nextFrameOffset(long position)
{
  if(position < 0)
    return -1;

  unsigned char previous = 0;
  while(true) {
    seek(position);
    const ByteVector buffer = readBlock(bufferSize());
    if(buffer.isEmpty())
      return -1;

    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.data());
    const unsigned int size = buffer.size();
    for(unsigned int i = 0; i < size; ++i) {
      const unsigned char current = bytes[i];
      if(Header::isFrameSync(previous, current) &&
         (i + 1 >= size || mayStartHeader(current, bytes[i + 1]))) {
        const long offset = position + static_cast<long>(i) - 1;
        if(Header(this, offset, true).isValid())
          return offset;
      }
      previous = current;
    }
    position += static_cast<long>(size);
  }
}

long MPEG::File::previousFrameOffset(long position)
{
  // window[0] is the byte at the current index, window[1] the one after it.
  unsigned char next = 0;
  while(position > 0) {
    const long length = position < static_cast<long>(bufferSize()) ? position
                                                                  : static_cast<long>(bufferSize());
    position -= length;
    seek(position);
    const ByteVector buffer = readBlock(static_cast<unsigned long>(length));
    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.data());

    for(int i = static_cast<int>(buffer.size()) - 1; i >= 0; --i) {
      const unsigned char current = bytes[i];
      // The third byte is known only inside this buffer; elsewhere the
      // header read decides.
      if(Header::isFrameSync(current, next) &&
         (i + 2 >= static_cast<int>(buffer.size()) || mayStartHeader(next, bytes[i + 2]))) {
        const long offset = position + i;
        const Header header(this, offset, true);
        if(header.isValid())
          return offset + header.frameLength();
      }
      next = current;
    }
  }
  return -1;
}

long MPEG::File::lastFrameOffset()
{
  long long position;
  if(d->apeLocation >= 0)
    position = d->apeLocation - 1;
  else if(d->id3v1Location >= 0)
    position = d->id3v1Location - 1;
  else
    position = length();
  return previousFrameOffset(static_cast<long>(position));
}

bool MPEG::File::hasID3v1Tag() const
{
  return d->id3v1Location >= 0;
}

bool MPEG::File::hasID3v2Tag() const
{
  return d->id3v2Location >= 0;
}

bool MPEG::File::hasAPETag() const
{
  return d->apeLocation >= 0;
}

bool MPEG::File::isSupported(IOStream *stream)
{
  if(!stream || !stream->isOpen())
    return false;

  long start = 0;
  const ByteVector data = Utils::readHeader(stream, bufferSize(), true, &start);
  if(data.isEmpty())
    return false;

  const long originalPosition = stream->tell();
  AdapterFile file(stream);

  bool found = false;
  const auto *bytes = reinterpret_cast<const unsigned char *>(data.data());
  for(unsigned int i = 0; i + 1 < data.size() && !found; ++i) {
    if(Header::isFrameSync(bytes[i], bytes[i + 1]) &&
       Header(&file, start + static_cast<long>(i), true).isValid())
      found = true;
  }

  stream->seek(originalPosition);
  return found;
}

void MPEG::File::read(bool readProperties)
{
  // The end tags are found by their identifiers at fixed places; the ID3v2
  // size is only a number in its header.  Where the two disagree the end tags
  // win, so that no range is owned twice and a save never writes one tag
  // into another.
  d->id3v1Location = Utils::findID3v1(this);
  const long long tailStart = d->id3v1Location >= 0 ? d->id3v1Location : length();

  d->id3v2Location = findID3v2();
  if(d->id3v2Location >= tailStart)
    d->id3v2Location = -1;
  if(d->id3v2Location >= 0) {
    auto *id3v2 = new Orvalo::ID3v2::Tag(this, d->id3v2Location, d->factory);
    d->tag.set(ID3v2Index, id3v2);
    d->id3v2OriginalSize = id3v2->header()->completeTagSize();
    if(d->id3v2OriginalSize > tailStart - d->id3v2Location)
      d->id3v2OriginalSize = tailStart - d->id3v2Location;
  }
  const long long audioStart = d->id3v2Location >= 0 ? d->id3v2Location + d->id3v2OriginalSize : 0;

  if(d->id3v1Location >= 0)
    d->tag.set(ID3v1Index, new Orvalo::ID3v1::Tag(this, d->id3v1Location));

  const long long apeFooter = Utils::findAPE(this, static_cast<long>(d->id3v1Location));
  if(apeFooter >= 0) {
    auto *ape = new Orvalo::APE::Tag(this, apeFooter);
    const long long size = ape->footer()->completeTagSize();
    const long long start = apeFooter + Orvalo::APE::Footer::size() - size;
    // A footer whose size reaches in front of the audio is not believed:
    // removing or replacing that range would destroy frames.
    if(ape->footer()->tagSize() >= Orvalo::APE::Footer::size() && start >= audioStart) {
      d->tag.set(APEIndex, ape);
      d->apeLocation = start;
      d->apeOriginalSize = size;
    }
    else
      delete ape;
  }

  if(readProperties)
    d->properties = new Properties(this, Properties::Average);

  ID3v2Tag(true);
  ID3v1Tag(true);
}

long MPEG::File::findID3v2()
{
  if(!isValid())
    return -1;

  const ByteVector identifier = Orvalo::ID3v2::Header::fileIdentifier();

  seek(0);
  if(readBlock(3) == identifier)
    return 0;

  if(Header(this, 0, true).isValid())
    return -1;

  // A tag behind leading junk counts only when no frame comes before it.
  const auto i0 = static_cast<unsigned char>(identifier[0]);
  const auto i1 = static_cast<unsigned char>(identifier[1]);
  const auto i2 = static_cast<unsigned char>(identifier[2]);
  unsigned char w0 = 0, w1 = 0, w2 = 0;
  long position = 0;
  while(true) {
    seek(position);
    const ByteVector buffer = readBlock(bufferSize());
    if(buffer.isEmpty())
      return -1;

    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.data());
    const unsigned int size = buffer.size();
    for(unsigned int i = 0; i < size; ++i) {
      w0 = w1;
      w1 = w2;
      w2 = bytes[i];
      if(Header::isFrameSync(w1, w2) && (i + 1 >= size || mayStartHeader(w2, bytes[i + 1])) &&
         Header(this, position + static_cast<long>(i) - 1, true).isValid())
        return -1;
      if(w0 == i0 && w1 == i1 && w2 == i2)
        return position + static_cast<long>(i) - 2;
    }
    position += static_cast<long>(size);
  }
}
