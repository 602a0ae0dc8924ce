/*
 * Joins an ID3v2 tag at the front and an ID3v1 block at the end of a TrueAudio file in one tag
 * union. read() locates both regions, corrects an oversized ID3v2 tag and checks for the TTA
 * header between them; without that header the file is marked invalid and save() refuses it. The
 * regions in the private data describe the file while the union holds the tags in memory, so the
 * two can differ until the next save(). save() handles the front tag first and then adjusts the
 * recorded place of the ID3v1 block before writing that.
 */
#include "orvalo/trueaudio/trueaudiofile.h"

#include "orvalo/ape/apeendtags_p.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/debug_p.h"
#include "orvalo/core/iostream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tagregion_p.h"
#include "orvalo/core/tagunion.h"
#include "orvalo/core/tagutils_p.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2tag.h"

using namespace Orvalo;

namespace {

enum {
  ID3v2Index = 0,
  ID3v1Index = 1
};

const unsigned int headerSize = 18;
const char *const headerIdentifier = "TTA";

} // namespace

class TrueAudio::File::FilePrivate
{
public:
  explicit FilePrivate(const Orvalo::ID3v2::FrameFactory *frameFactory) :
    factory(frameFactory ? frameFactory : Orvalo::ID3v2::FrameFactory::instance())
  {}

  ~FilePrivate() { delete properties; }

  // Not null, since the constructor and setID3v2FrameFactory() both replace null by the shared
  // instance. The destructor does not delete it.
  const Orvalo::ID3v2::FrameFactory *factory;
  // The range the tag takes up in the file, which save() replaces or removes whatever the union
  // holds by then.
  TagRegion id3v2;
  // Only its ID3v1 block: TrueAudio keeps no APE tag.
  APE::EndTags endTags;
  TagUnion tag;
  Properties *properties = nullptr;
};

TrueAudio::File::File(const char *file, bool readProperties, Properties::ReadStyle) :
  Orvalo::File(file), d(new FilePrivate(nullptr))
{
  if(isOpen())
    read(readProperties);
}

TrueAudio::File::File(const char *file, Orvalo::ID3v2::FrameFactory *frameFactory,
                      bool readProperties, Properties::ReadStyle) :
  Orvalo::File(file), d(new FilePrivate(frameFactory))
{
  if(isOpen())
    read(readProperties);
}

TrueAudio::File::File(IOStream *stream, bool readProperties, Properties::ReadStyle) :
  Orvalo::File(stream), d(new FilePrivate(nullptr))
{
  if(isOpen())
    read(readProperties);
}

TrueAudio::File::File(IOStream *stream, Orvalo::ID3v2::FrameFactory *frameFactory,
                      bool readProperties, Properties::ReadStyle) :
  Orvalo::File(stream), d(new FilePrivate(frameFactory))
{
  if(isOpen())
    read(readProperties);
}

TrueAudio::File::~File() { delete d; }

Orvalo::Tag *TrueAudio::File::tag() const { return &d->tag; }

PropertyMap TrueAudio::File::properties() const { return d->tag.properties(); }

void TrueAudio::File::removeUnsupportedProperties(const StringList &properties)
{
  d->tag.removeUnsupportedProperties(properties);
}

PropertyMap TrueAudio::File::setProperties(const PropertyMap &properties)
{
  // An ID3v1 tag is updated but not created here, and what it could not store is not reported,
  // because the ID3v2 tag receives the whole map.
  if(auto *id3v1 = ID3v1Tag())
    id3v1->Orvalo::Tag::setProperties(properties);
  // Creation is requested because strip() can leave an ID3v1 tag alone in the union.
  return ID3v2Tag(true)->setProperties(properties);
}

int TrueAudio::File::pictureFields() const { return Orvalo::ID3v2::Tag::pictureFields(); }

PictureList TrueAudio::File::pictures() const
{
  // ID3v2Tag() is not const, so the slot is looked up directly. The cast of an empty slot yields
  // null and leads to the empty list.
  if(const auto *id3v2 = dynamic_cast<const Orvalo::ID3v2::Tag *>(d->tag[ID3v2Index]))
    return id3v2->pictures();
  return PictureList();
}

PictureList TrueAudio::File::setPictures(const PictureList &pictures)
{
  return ID3v2Tag(true)->setPictures(pictures);
}

TrueAudio::Properties *TrueAudio::File::audioProperties() const { return d->properties; }

bool TrueAudio::File::save()
{
  if(readOnly() || !isValid()) {
    ORVALO_DEBUG("TrueAudio::File: not saved: the file is ",
                 readOnly() ? "read-only" : "not valid");
    return false;
  }

  Orvalo::ID3v2::Tag *id3v2 = ID3v2Tag();
  if(id3v2 && !id3v2->isEmpty()) {
    // With no tag in the file the offset is taken as 0, so the new tag goes in front of the audio.
    const TagRegion old = { d->id3v2.isPresent() ? d->id3v2.offset : 0, d->id3v2.size };
    const ByteVector data = id3v2->render();
    if(!insert(data, static_cast<unsigned long>(old.offset), static_cast<unsigned long>(old.size)))
      return false;
    const auto size = static_cast<long long>(data.size());
    // The insert moved everything behind the old tag: growing from 1000 to 3000 bytes puts the
    // ID3v1 block 2000 bytes further on. Without this shift the next step would use the old
    // offset, which now lies before the block.
    d->endTags.shiftBehind(old, size - old.size);
    d->id3v2 = { old.offset, size };
  }
  else if(d->id3v2.isPresent()) {
    if(!removeBlock(static_cast<unsigned long>(d->id3v2.offset),
                    static_cast<unsigned long>(d->id3v2.size)))
      return false;
    // The shift needs the old offset and size, so it comes before clear().
    d->endTags.shiftBehind(d->id3v2, -d->id3v2.size);
    d->id3v2.clear();
  }

  Orvalo::ID3v1::Tag *id3v1 = ID3v1Tag();
  // A tag that was stripped or is empty has its block removed. The ID3v2 change is already in the
  // file by now, so a false result here does not mean that nothing was written.
  if(id3v1 && !id3v1->isEmpty())
    return d->endTags.writeID3v1(this, id3v1->render());
  return d->endTags.removeID3v1(this);
}

Orvalo::ID3v2::Tag *TrueAudio::File::ID3v2Tag(bool create)
{
  return d->tag.access<Orvalo::ID3v2::Tag>(ID3v2Index, create);
}

Orvalo::ID3v1::Tag *TrueAudio::File::ID3v1Tag(bool create)
{
  return d->tag.access<Orvalo::ID3v1::Tag>(ID3v1Index, create);
}

void TrueAudio::File::strip(int tags)
{
  // Only the union changes; the recorded regions stay, and from them save() knows what to remove
  // from the file.
  if(tags & ID3v1)
    d->tag.set(ID3v1Index, nullptr);
  if(tags & ID3v2)
    d->tag.set(ID3v2Index, nullptr);
  // Leaves at least one tag to take edits. After strip(ID3v2) beside an ID3v1 tag, the ID3v2 slot
  // stays empty until something asks for it with create.
  if(!ID3v1Tag())
    ID3v2Tag(true);
}

void TrueAudio::File::setID3v2FrameFactory(const Orvalo::ID3v2::FrameFactory *factory)
{
  d->factory = factory ? factory : Orvalo::ID3v2::FrameFactory::instance();
}

// This asks the region, so it stays true after strip() until save() has removed the tag.
bool TrueAudio::File::hasID3v2Tag() const { return d->id3v2.isPresent(); }

bool TrueAudio::File::hasID3v1Tag() const { return d->endTags.id3v1.isPresent(); }

bool TrueAudio::File::isSupported(IOStream *stream)
{
  if(!stream || !stream->isOpen())
    return false;
  return Utils::readHeader(stream, 3, true).startsWith(headerIdentifier);
}

void TrueAudio::File::read(bool readProperties)
{
  // The ID3v1 block is located first because its start bounds both the ID3v2 tag and the audio.
  d->endTags.findID3v1(this);
  const TagRegion &id3v1 = d->endTags.id3v1;
  const long long tailStart = id3v1.isPresent() ? id3v1.offset : length();

  d->id3v2.offset = Utils::findID3v2(this);
  // A tag that starts at or behind the end of the audio cannot be the one in front of it.
  if(d->id3v2.offset >= tailStart)
    d->id3v2.clear();
  if(d->id3v2.isPresent()) {
    auto *id3v2 = new Orvalo::ID3v2::Tag(this, d->id3v2.offset, d->factory);
    d->tag.set(ID3v2Index, id3v2);
    d->id3v2.size = id3v2->header()->completeTagSize();
    // A size that runs into the ID3v1 block or past the end is damaged;
    // taken as it is, a save would replace all the audio behind the tag.
    // The tag ends where the TTA header starts instead.
    if(d->id3v2.size > tailStart - d->id3v2.offset) {
      // Used as it is when no TTA header turns up: the audio is then empty and the file ends up
      // invalid. With the tail at 5000, a tag at 0 claiming 9000 bytes is first cut to 5000, and a
      // TTA header found at 1200 makes it 1200.
      d->id3v2.size = tailStart - d->id3v2.offset;
      const long header = find(headerIdentifier,
                               static_cast<long>(d->id3v2.offset + Orvalo::ID3v2::Header::size()));
      // The search can run on into the ID3v1 block, so a match at or behind the cut end is
      // ignored.
      if(header >= 0 && header < d->id3v2.end())
        d->id3v2.size = header - d->id3v2.offset;
    }
  }
  if(id3v1.isPresent())
    d->tag.set(ID3v1Index, new Orvalo::ID3v1::Tag(this, id3v1.offset));

  // The ID3v2 tag always exists, also beside an ID3v1 tag: the ID3v1 block
  // alone cannot hold what it has no room or characters for, and an edit
  // would be lost.  An empty ID3v2 tag is not written.
  ID3v2Tag(true);

  const long long audioStart = d->id3v2.isPresent() ? d->id3v2.end() : 0;
  // The header lies in the audio, never in the ID3v1 block behind it.
  const long long audioBytes = tailStart > audioStart ? tailStart - audioStart : 0;
  seek(static_cast<long>(audioStart));
  // Fewer than 18 bytes are requested when the audio is shorter: with 10 bytes before the tail,
  // only those 10 are read.
  const ByteVector header =
      readBlock(static_cast<unsigned long>(audioBytes < headerSize ? audioBytes : headerSize));
  if(readProperties) {
    // Both tags are left out of the stream length: 1000000 bytes with a 2000-byte ID3v2 tag and a
    // 128-byte ID3v1 block give 997872. The properties are made before the header is checked, so
    // they exist for an invalid file too.
    const long long streamLength = tailStart - audioStart;
    d->properties = new Properties(header, static_cast<long>(streamLength), Properties::Average);
  }

  // No TTA header behind the ID3v2 tag: not TrueAudio (another format
  // under a .tta name, or noise, even with tags), and a save would put a tag
  // in front of it.
  if(!header.startsWith(headerIdentifier)) {
    ORVALO_DEBUG("TrueAudio::File: no TTA header; not TrueAudio");
    // The tags read above stay available to callers; what this blocks is save().
    setValid(false);
  }
}
