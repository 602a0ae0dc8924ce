/*
 * Finds, reads and rewrites the tags of a WAVE file on top of the chunk interface of RIFF::File.
 * The constructors run read(), which checks the header, builds the tags from the first matching
 * chunks and passes the audio chunks to the properties. Saving works in a fixed order: old tag
 * chunks are removed, then the rendered tags are appended. The two flags in the private data
 * record which tag chunks the file holds; removal skips a type whose flag is clear, so a flag has
 * to change together with the chunks.
 */
#include "orvalo/riff/wav/wavfile.h"

#include "orvalo/core/iostream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tagunion.h"
#include "orvalo/core/tagutils_p.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/riff/info/infotag.h"

using namespace Orvalo;
using namespace RIFF::WAV;

namespace {

enum {
  ID3v2Index = 0,
  InfoIndex = 1
};

const unsigned int headerSize = 12;

bool isWaveHeader(const ByteVector &header)
{
  // Bytes 4 to 7 hold the RIFF size and are not compared, so a wrong size does not make the file
  // invalid. The length test rejects a file of fewer than 12 bytes.
  return header.size() >= headerSize && header.startsWith("RIFF") && header.mid(8, 4) == "WAVE";
}

// Reading accepts both spellings, while a save writes only "ID3 ". Removal has to cover both as
// well, or a lower-case chunk would stay beside the new one.
bool isID3v2Chunk(const ByteVector &name) { return name == "ID3 " || name == "id3 "; }

// What the properties are computed from: the first "fmt " chunk's data, the
// size of the first "data" chunk with its pad byte, the frame count of the
// first "fact" chunk.
struct AudioChunks
{
  ByteVector format;
  unsigned long long streamLength = 0;
  unsigned int totalSamples = 0;
};

AudioChunks audioChunks(RIFF::WAV::File *file)
{
  AudioChunks audio;
  // Separate flags, not the stored values, decide which chunk is the first: an empty first "data"
  // chunk still shuts out a later one.
  bool haveFormat = false, haveData = false, haveFact = false;
  for(unsigned int i = 0; i < file->chunkCount(); ++i) {
    const ByteVector name = file->chunkName(i);
    if(name == "fmt " && !haveFormat) {
      audio.format = file->chunkData(i);
      haveFormat = true;
    }
    else if(name == "data" && !haveData) {
      // Widened before the pad byte is added: in 32 bits, 0xFFFFFFFF plus 1 would wrap to 0, which
      // the properties take as no audio.
      audio.streamLength =
          static_cast<unsigned long long>(file->chunkDataSize(i)) + file->chunkPadding(i);
      haveData = true;
    }
    else if(name == "fact" && !haveFact) {
      const ByteVector fact = file->chunkData(i);
      // A shorter chunk leaves the count at 0, the same as having no "fact" chunk, yet a later
      // "fact" chunk is not consulted.
      if(fact.size() >= 4)
        audio.totalSamples = fact.toUInt(0, false);
      haveFact = true;
    }
  }
  return audio;
}

} // namespace

// Here rather than with the other constructors, so that the properties know
// nothing of the file: the file hands over what it found.
RIFF::WAV::Properties::Properties(File *file, ReadStyle style) :
  Properties(ByteVector(), 0, 0, style)
{
  // The delegated constructor has already allocated the private data with zeros, so returning here
  // leaves an object whose getters all work.
  if(!file || !file->isValid())
    return;
  const AudioChunks audio = audioChunks(file);
  read(audio.format, audio.streamLength, audio.totalSamples);
}

class RIFF::WAV::File::FilePrivate
{
public:
  ~FilePrivate() { delete properties; }

  Properties *properties = nullptr;
  TagUnion tag;
  // These flags describe the file, not the tag objects: an empty tag in memory goes with a false
  // flag.
  bool hasID3v2 = false;
  bool hasInfo = false;
};

RIFF::WAV::File::File(const char *file, bool readProperties, Properties::ReadStyle) :
  RIFF::File(file, LittleEndian), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

RIFF::WAV::File::File(IOStream *stream, bool readProperties, Properties::ReadStyle) :
  RIFF::File(stream, LittleEndian), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

RIFF::WAV::File::~File() { delete d; }

Orvalo::Tag *RIFF::WAV::File::tag() const { return &d->tag; }

Orvalo::ID3v2::Tag *RIFF::WAV::File::ID3v2Tag() const
{
  return d->tag.access<Orvalo::ID3v2::Tag>(ID3v2Index, false);
}

RIFF::Info::Tag *RIFF::WAV::File::InfoTag() const
{
  return d->tag.access<RIFF::Info::Tag>(InfoIndex, false);
}

PropertyMap RIFF::WAV::File::properties() const { return d->tag.properties(); }

void RIFF::WAV::File::removeUnsupportedProperties(const StringList &properties)
{
  d->tag.removeUnsupportedProperties(properties);
}

PropertyMap RIFF::WAV::File::setProperties(const PropertyMap &properties)
{
  // The qualified call runs the base class version even if Info::Tag overrides it. Its result is
  // dropped because the ID3v2 tag gets the whole map, and only what that tag refuses is reported.
  InfoTag()->Orvalo::Tag::setProperties(properties);
  return ID3v2Tag()->setProperties(properties);
}

int RIFF::WAV::File::pictureFields() const { return Orvalo::ID3v2::Tag::pictureFields(); }

PictureList RIFF::WAV::File::pictures() const { return ID3v2Tag()->pictures(); }

PictureList RIFF::WAV::File::setPictures(const PictureList &pictures)
{
  return ID3v2Tag()->setPictures(pictures);
}

Properties *RIFF::WAV::File::audioProperties() const { return d->properties; }

bool RIFF::WAV::File::save() { return save(AllTags, StripOthers, Orvalo::ID3v2::Version4); }

bool RIFF::WAV::File::save(TagTypes tags, bool stripOthers, int id3v2Version)
{
  return save(tags, stripOthers ? StripOthers : StripNone,
              id3v2Version == 3 ? Orvalo::ID3v2::Version3 : Orvalo::ID3v2::Version4);
}

bool RIFF::WAV::File::save(TagTypes tags, StripTags strip, Orvalo::ID3v2::Version version)
{
  if(!isSavable())
    return false;

  // The complement selects the types not named: for ID3v2Chunk it is 0xFFFE, which contains
  // InfoChunk, so the INFO chunks go and the INFO tag in memory is emptied too. For AllTags it is
  // 0 and strip() removes nothing.
  if(strip == StripOthers && !this->strip(static_cast<TagTypes>(~tags & AllTags)))
    return false;

  // Every old tag chunk goes before a new one is appended: a removal can
  // move the chunks behind it by an odd number of bytes (where a writer left
  // out a pad byte), which would leave a chunk appended before it at an odd
  // offset.
  if(!removeTagChunks(tags))
    return false;

  // The flag is false at this point, whether the chunk was removed above or never existed, so an
  // empty tag needs no further step.
  if((tags & ID3v2Chunk) && !ID3v2Tag()->isEmpty()) {
    if(!setChunkData("ID3 ", ID3v2Tag()->render(version)))
      return false;
    d->hasID3v2 = true;
  }

  if(tags & InfoChunk) {
    // Here the rendered bytes decide whether there is anything to write, not isEmpty().
    const ByteVector data = InfoTag()->render();
    if(!data.isEmpty()) {
      // LIST chunks of other types can still be in the file under the same name and must keep
      // their bytes, so this data may not replace an existing "LIST" chunk.
      if(!setChunkData("LIST", data, true))
        return false;
      d->hasInfo = true;
    }
  }

  return true;
}

bool RIFF::WAV::File::strip(TagTypes tags)
{
  if(!isSavable())
    return false;
  // The chunks go first, so a failed removal leaves the tags in memory as they were.
  if(!removeTagChunks(tags))
    return false;
  // A new empty tag is set rather than null, because save() and setProperties() use the tags
  // without a null check. A pointer obtained earlier from ID3v2Tag() is no longer the file's tag.
  if(tags & ID3v2Chunk)
    d->tag.set(ID3v2Index, new Orvalo::ID3v2::Tag);
  if(tags & InfoChunk)
    d->tag.set(InfoIndex, new RIFF::Info::Tag);
  return true;
}

bool RIFF::WAV::File::hasID3v2Tag() const { return d->hasID3v2; }

bool RIFF::WAV::File::hasInfoTag() const { return d->hasInfo; }

bool RIFF::WAV::File::isSupported(IOStream *stream)
{
  return isWaveHeader(Utils::readHeader(stream, headerSize, false));
}

void RIFF::WAV::File::read(bool readProperties)
{
  seek(0);
  if(!isWaveHeader(readBlock(headerSize))) {
    setValid(false);
    return;
  }

  for(unsigned int i = 0; i < chunkCount(); ++i) {
    const ByteVector name = chunkName(i);
    if(isID3v2Chunk(name)) {
      if(!d->hasID3v2) {
        d->tag.set(ID3v2Index, new Orvalo::ID3v2::Tag(this, chunkOffset(i),
                                                      Orvalo::ID3v2::FrameFactory::instance()));
        d->hasID3v2 = true;
      }
    }
    else if(name == "LIST" && !d->hasInfo && isInfoList(i)) {
      d->tag.set(InfoIndex, new RIFF::Info::Tag(chunkData(i)));
      d->hasInfo = true;
    }
  }

  // Fills a slot for which no chunk was found. The flags stay false, since these empty tags have
  // no chunk in the file.
  d->tag.access<Orvalo::ID3v2::Tag>(ID3v2Index, true);
  d->tag.access<RIFF::Info::Tag>(InfoIndex, true);

  if(readProperties) {
    const AudioChunks audio = audioChunks(this);
    d->properties =
        new Properties(audio.format, audio.streamLength, audio.totalSamples, Properties::Average);
  }
}

bool RIFF::WAV::File::removeTagChunks(TagTypes tags)
{
  if((tags & ID3v2Chunk) && d->hasID3v2) {
    // The flag is cleared only when both removals succeed, so after a failure a later save tries
    // again.
    if(!removeChunk("ID3 ") || !removeChunk("id3 "))
      return false;
    d->hasID3v2 = false;
  }

  if((tags & InfoChunk) && d->hasInfo) {
    // Unlike read(), which takes the first INFO list, this removes every one. Counting down keeps
    // the remaining indexes right: removing chunk 5 moves only the chunks behind it. The counter
    // is one above the index because an unsigned value cannot go below 0 to end the loop.
    for(unsigned int i = chunkCount(); i > 0; --i) {
      if(chunkName(i - 1) == "LIST" && isInfoList(i - 1) && !removeChunk(i - 1))
        return false;
    }
    d->hasInfo = false;
  }
  return true;
}

bool RIFF::WAV::File::isInfoList(unsigned int i)
{
  // The type is inside the chunk: a shorter "LIST" is none, whatever follows.
  if(chunkDataSize(i) < 4)
    return false;
  // The chunk offset points at the data, where a list keeps its type. This moves the file
  // position, so callers must seek before reading anything else.
  seek(static_cast<long>(chunkOffset(i)));
  return readBlock(4) == "INFO";
}

// Tested before the first write, so a refused save or strip leaves the file unchanged.
bool RIFF::WAV::File::isSavable() const
{
  return isValid() && !readOnly() && !hasTruncatedChunk() && isSizeWritable();
}
