#include "orvalo/mpeg/mpegfile.h"

#include "orvalo/ape/apeendtags_p.h"
#include "orvalo/ape/apetag.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/debug_p.h"
#include "orvalo/core/iostream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/recordpool_p.h"
#include "orvalo/core/tagregion_p.h"
#include "orvalo/core/tagunion.h"
#include "orvalo/core/tagutils_p.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2search_p.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/mpeg/mpegframesearch_p.h"
#include "orvalo/mpeg/mpegheader.h"
#include "orvalo/mpeg/mpegproperties_p.h"

using namespace Orvalo;

namespace {

enum {
  ID3v2Index = 0,
  APEIndex = 1,
  ID3v1Index = 2
};

// Lets MPEG::Header, which reads through a File, examine a caller's stream.
class AdapterFile : public Orvalo::File
{
public:
  explicit AdapterFile(IOStream *stream) : Orvalo::File(stream) {}

  Orvalo::Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

// What the properties are handed when built by a caller on a file: the
// file's own view of its frames.
MPEG::PropertiesInput inputOf(MPEG::File *file)
{
  MPEG::PropertiesInput input;
  if(!file)
    return input;
  input.stream = file;
  input.firstFrame = file->firstFrameOffset();
  // The end of the last frame is where a search backwards from it finds
  // that frame again.
  if(input.firstFrame >= 0)
    input.lastFrameSearch = file->lastFrameOffset();
  return input;
}

} // namespace

class MPEG::File::FilePrivate : public PooledRecord
{
public:
  explicit FilePrivate(const Orvalo::ID3v2::FrameFactory *frameFactory) :
    factory(frameFactory ? frameFactory : Orvalo::ID3v2::FrameFactory::instance())
  {}

  ~FilePrivate() { delete properties; }

  const Orvalo::ID3v2::FrameFactory *factory;

  TagRegion id3v2;
  // The APE tag and the ID3v1 block behind it.
  APE::EndTags endTags;

  TagUnion tag;

  Properties *properties = nullptr;

  // Where the search backwards for the last frame starts: in front of the
  // end tags, or at the end of the file.
  long lastFrameSearch(Orvalo::File *file) const
  {
    const long long tags = endTags.start();
    return tags >= 0 ? static_cast<long>(tags - 1) : file->length();
  }
};

// Defined with the file, which alone knows its layout; the file's own read
// hands the properties what it found instead.
MPEG::Properties::Properties(File *file, ReadStyle style) : Properties(inputOf(file), style) {}

MPEG::File::File(const char *file, bool readProperties, Properties::ReadStyle) :
  Orvalo::File(file), d(new FilePrivate(nullptr))
{
  if(isOpen())
    read(readProperties);
}

MPEG::File::File(const char *file, Orvalo::ID3v2::FrameFactory *frameFactory, bool readProperties,
                 Properties::ReadStyle) :
  Orvalo::File(file), d(new FilePrivate(frameFactory))
{
  if(isOpen())
    read(readProperties);
}

MPEG::File::File(IOStream *stream, Orvalo::ID3v2::FrameFactory *frameFactory, bool readProperties,
                 Properties::ReadStyle) :
  Orvalo::File(stream), d(new FilePrivate(frameFactory))
{
  if(isOpen())
    read(readProperties);
}

MPEG::File::~File() { delete d; }

Orvalo::Tag *MPEG::File::tag() const { return &d->tag; }

PropertyMap MPEG::File::properties() const { return d->tag.properties(); }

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

bool MPEG::File::picturesInAPE() const
{
  const auto *id3v2 = dynamic_cast<const Orvalo::ID3v2::Tag *>(d->tag[ID3v2Index]);
  const auto *ape = dynamic_cast<const Orvalo::APE::Tag *>(d->tag[APEIndex]);
  return ape && (hasAPETag() || !ape->isEmpty()) && (!id3v2 || id3v2->frameList().isEmpty());
}

int MPEG::File::pictureFields() const
{
  return picturesInAPE() ? Orvalo::APE::Tag::pictureFields() : Orvalo::ID3v2::Tag::pictureFields();
}

PictureList MPEG::File::pictures() const
{
  if(const auto *id3v2 = dynamic_cast<const Orvalo::ID3v2::Tag *>(d->tag[ID3v2Index])) {
    const PictureList list = id3v2->pictures();
    if(!list.isEmpty())
      return list;
  }
  if(const auto *ape = dynamic_cast<const Orvalo::APE::Tag *>(d->tag[APEIndex]))
    return ape->pictures();
  return PictureList();
}

PictureList MPEG::File::setPictures(const PictureList &pictures)
{
  if(picturesInAPE()) {
    if(auto *id3v2 = ID3v2Tag())
      id3v2->setPictures(PictureList());
    return APETag()->setPictures(pictures);
  }
  if(auto *ape = APETag())
    ape->setPictures(PictureList());
  return ID3v2Tag(true)->setPictures(pictures);
}

MPEG::Properties *MPEG::File::audioProperties() const { return d->properties; }

bool MPEG::File::save() { return save(AllTags, StripOthers, Orvalo::ID3v2::Version4, Duplicate); }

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
              id3v2Version == 3 ? Orvalo::ID3v2::Version3 : Orvalo::ID3v2::Version4, Duplicate);
}

bool MPEG::File::save(int tags, bool stripOthers, int id3v2Version, bool duplicateTags)
{
  return save(tags, stripOthers ? StripOthers : StripNone,
              id3v2Version == 3 ? Orvalo::ID3v2::Version3 : Orvalo::ID3v2::Version4,
              duplicateTags ? Duplicate : DoNotDuplicate);
}

namespace {

bool saveEndTags(MPEG::File *file, APE::EndTags &endTags, int tags, File::StripTags strip)
{
  // The APE tag and the ID3v1 block behind it are written as one block over
  // the old ones.  A tag saved or stripped has its new bytes, none when it is
  // empty; one kept as it is keeps the bytes in the file.
  const bool keepAPE = !(tags & MPEG::File::APE) && strip != File::StripOthers;
  const bool keepID3v1 = !(tags & MPEG::File::ID3v1) && strip != File::StripOthers;
  if(keepAPE && keepID3v1)
    return true;

  ByteVector id3v1Data;
  if(tags & MPEG::File::ID3v1) {
    const Orvalo::ID3v1::Tag *id3v1 = file->ID3v1Tag();
    if(id3v1 && !id3v1->isEmpty())
      id3v1Data = id3v1->render();
  }

  if(keepAPE) {
    // The ID3v1 block alone, over the old one or behind the APE tag: nothing
    // lies behind it.
    if(id3v1Data.isEmpty())
      return endTags.removeID3v1(file);
    return endTags.writeID3v1(file, id3v1Data);
  }

  ByteVector apeData;
  if(tags & MPEG::File::APE) {
    const Orvalo::APE::Tag *ape = file->APETag();
    if(ape && !ape->isEmpty())
      apeData = ape->render();
  }

  if(keepID3v1 && endTags.id3v1.isPresent()) {
    // Written again behind the new APE tag: fewer bytes than moving it.
    file->seek(static_cast<long>(endTags.id3v1.offset));
    id3v1Data = file->readBlock(static_cast<unsigned long>(endTags.id3v1.size));
    if(static_cast<long long>(id3v1Data.size()) != endTags.id3v1.size) {
      ORVALO_DEBUG("MPEG::File: reading the ID3v1 tag at ", endTags.id3v1.offset, " failed");
      return false;
    }
  }

  return endTags.write(file, apeData, id3v1Data);
}

} // namespace

bool MPEG::File::save(int tags, StripTags strip, Orvalo::ID3v2::Version version,
                      DuplicateTags duplicate)
{
  if(readOnly() || !isValid()) {
    ORVALO_DEBUG("MPEG::File: not saved: the file is ", readOnly() ? "read-only" : "not valid");
    return false;
  }

  if(duplicate == Duplicate) {
    // Fill only what the target lacks, so neither tag loses a value.
    if((tags & ID3v2) && ID3v1Tag() && !(strip == StripOthers && !(tags & ID3v1)))
      Orvalo::Tag::duplicate(ID3v1Tag(), ID3v2Tag(true), false);
    if((tags & ID3v1) && ID3v2Tag() && !(strip == StripOthers && !(tags & ID3v2)))
      Orvalo::Tag::duplicate(ID3v2Tag(), ID3v1Tag(true), false);
  }

  // Tags left out go from the file; the end tags go with the write below,
  // which then moves nothing.
  if(strip == StripOthers && !(tags & ID3v2) && !this->strip(ID3v2, false))
    return false;

  if(tags & ID3v2) {
    Orvalo::ID3v2::Tag *id3v2 = ID3v2Tag();
    if(id3v2 && !id3v2->isEmpty()) {
      const TagRegion old = { d->id3v2.isPresent() ? d->id3v2.offset : 0, d->id3v2.size };
      const ByteVector data = id3v2->render(version);
      if(!insert(data, static_cast<unsigned long>(old.offset),
                 static_cast<unsigned long>(old.size))) {
        ORVALO_DEBUG("MPEG::File: writing ", data.size(), " bytes of ID3v2 tag at ", old.offset,
                     " over ", old.size, " failed");
        return false;
      }
      const auto size = static_cast<long long>(data.size());
      d->endTags.shiftBehind(old, size - old.size);
      d->id3v2 = { old.offset, size };
    }
    else if(!this->strip(ID3v2, false))
      return false;
  }

  return saveEndTags(this, d->endTags, tags, strip);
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
  if(readOnly() || !isValid()) {
    ORVALO_DEBUG("MPEG::File: not stripped: the file is ", readOnly() ? "read-only" : "not valid");
    return false;
  }

  if((tags & ID3v2) && d->id3v2.isPresent()) {
    if(!removeBlock(static_cast<unsigned long>(d->id3v2.offset),
                    static_cast<unsigned long>(d->id3v2.size))) {
      ORVALO_DEBUG("MPEG::File: removing the ID3v2 tag at ", d->id3v2.offset, " failed");
      return false;
    }
    d->endTags.shiftBehind(d->id3v2, -d->id3v2.size);
    d->id3v2.clear();
    if(freeMemory)
      d->tag.set(ID3v2Index, nullptr);
  }

  if((tags & ID3v1) && d->endTags.id3v1.isPresent()) {
    if(!d->endTags.removeID3v1(this))
      return false;
    if(freeMemory)
      d->tag.set(ID3v1Index, nullptr);
  }

  if((tags & APE) && d->endTags.ape.isPresent()) {
    if(!d->endTags.removeAPE(this))
      return false;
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
  if(d->id3v2.isPresent())
    position = static_cast<long>(d->id3v2.end());
  return nextFrameOffset(position);
}

long MPEG::File::nextFrameOffset(long position) { return MPEG::nextFrameOffset(this, position); }

long MPEG::File::previousFrameOffset(long position)
{
  return MPEG::previousFrameEnd(this, position);
}

long MPEG::File::lastFrameOffset() { return previousFrameEnd(this, d->lastFrameSearch(this)); }

bool MPEG::File::hasID3v1Tag() const { return d->endTags.id3v1.isPresent(); }

bool MPEG::File::hasID3v2Tag() const { return d->id3v2.isPresent(); }

bool MPEG::File::hasAPETag() const { return d->endTags.ape.isPresent(); }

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
  d->endTags.findID3v1(this);
  const TagRegion &id3v1 = d->endTags.id3v1;
  const long long tailStart = id3v1.isPresent() ? id3v1.offset : length();

  d->id3v2.offset = Orvalo::ID3v2::findTag(this, -1, FrameStart());
  if(d->id3v2.offset >= tailStart)
    d->id3v2.clear();
  if(d->id3v2.isPresent()) {
    auto *id3v2 = new Orvalo::ID3v2::Tag(this, d->id3v2.offset, d->factory);
    d->tag.set(ID3v2Index, id3v2);
    d->id3v2.size = id3v2->header()->completeTagSize();
    // A size that runs into the end tags or past the end of the file is
    // damaged; taken as it is, a save would replace all the audio behind the
    // tag.  The tag ends where the first frame starts instead.
    if(d->id3v2.size > tailStart - d->id3v2.offset) {
      d->id3v2.size = tailStart - d->id3v2.offset;
      const long frame =
          nextFrameOffset(static_cast<long>(d->id3v2.offset + Orvalo::ID3v2::Header::size()));
      if(frame >= 0 && frame < d->id3v2.end())
        d->id3v2.size = frame - d->id3v2.offset;
    }
  }
  const long long audioStart = d->id3v2.isPresent() ? d->id3v2.end() : 0;

  if(id3v1.isPresent())
    d->tag.set(ID3v1Index, new Orvalo::ID3v1::Tag(this, id3v1.offset));

  // An APE range that holds MPEG frames has a wrong size.  Where it reaches
  // into the ID3v2 tag one of the two sizes is wrong; the APE tag wins when
  // its range holds no frame, but never over the ID3v2 header.
  const long long floor =
      d->id3v2.isPresent() ? d->id3v2.offset + Orvalo::ID3v2::Header::size() : audioStart;
  auto holdsFrames = [this](long long from, long long to) {
    const long frame = nextFrameOffset(static_cast<long>(from));
    return frame >= 0 && frame < to;
  };
  if(Orvalo::APE::Tag *ape = d->endTags.readAPE(this, audioStart, floor, holdsFrames)) {
    d->tag.set(APEIndex, ape);
    if(d->endTags.ape.offset < audioStart)
      d->id3v2.size = d->endTags.ape.offset - d->id3v2.offset;
  }

  // The first frame is looked for once, for the properties and for the
  // check below.
  const bool tagless = !d->id3v2.isPresent() && !id3v1.isPresent() && !d->endTags.ape.isPresent();
  const long firstFrame = readProperties || tagless ? firstFrameOffset() : -1;

  if(readProperties) {
    PropertiesInput input;
    input.stream = this;
    input.firstFrame = firstFrame;
    input.lastFrameSearch = d->lastFrameSearch(this);
    d->properties = new Properties(input, Properties::Average);
  }

  ID3v2Tag(true);
  ID3v1Tag(true);

  // Bytes with neither a tag nor a single MPEG frame are not MPEG audio (an
  // unknown format under an .mp3 name, or noise): a save would put an ID3v2
  // tag in front of them.
  if(tagless && firstFrame < 0) {
    ORVALO_DEBUG("MPEG::File: neither a tag nor an MPEG frame; not MPEG audio");
    setValid(false);
  }
}
