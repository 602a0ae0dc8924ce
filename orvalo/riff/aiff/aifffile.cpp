/*
 * Reads and writes the ID3v2 tag of an AIFF or AIFC file and gathers the chunks its audio
 * properties are computed from. The constructors run read(), which checks the form type, loads the
 * first tag chunk or makes an empty tag, and may build the properties. Editing works on the tag in
 * memory. save() and strip() first check that the file can be written, then remove the old tag
 * chunks, and save() finally writes a non-empty tag as one new chunk.
 */
#include "orvalo/riff/aiff/aifffile.h"

#include "orvalo/core/iostream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tagutils_p.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2tag.h"

using namespace Orvalo;
using namespace RIFF::AIFF;

namespace {

const unsigned int headerSize = 12;

bool isFormHeader(const ByteVector &header)
{
  // Bytes 0-3 are "FORM", 4-7 a size that is not checked, and 8-11 the form type, hence the 12.
  if(header.size() < headerSize || !header.startsWith("FORM"))
    return false;
  const ByteVector type = header.mid(8, 4);
  return type == "AIFF" || type == "AIFC";
}

bool isID3v2Chunk(const ByteVector &name) { return name == "ID3 " || name == "id3 "; }

// What the properties are computed from: the first "COMM" chunk's data and
// the size of the first "SSND" chunk with its pad byte.
struct AudioChunks
{
  ByteVector comm;
  unsigned long long streamLength = 0;
};

AudioChunks audioChunks(RIFF::AIFF::File *file)
{
  AudioChunks audio;
  bool haveComm = false, haveSound = false;
  // Stops once both chunks are found; later duplicates are ignored.
  for(unsigned int i = 0; i < file->chunkCount() && !(haveComm && haveSound); ++i) {
    const ByteVector name = file->chunkName(i);
    if(name == "COMM" && !haveComm) {
      audio.comm = file->chunkData(i);
      haveComm = true;
    }
    else if(name == "SSND" && !haveSound) {
      // Widened before adding so that the sum is made in 64 bits. A 1001-byte chunk with one pad
      // byte gives 1002.
      audio.streamLength =
          static_cast<unsigned long long>(file->chunkDataSize(i)) + file->chunkPadding(i);
      haveSound = true;
    }
  }
  return audio;
}

} // namespace

// Here rather than with the other constructors, so that the properties know
// nothing of the file: the file hands over what it found.
RIFF::AIFF::Properties::Properties(File *file, ReadStyle style) : Properties(ByteVector(), 0, style)
{
  // The delegated constructor has already run on empty data, so returning here leaves those
  // results in place.
  if(!file || !file->isValid())
    return;
  const AudioChunks audio = audioChunks(file);
  read(audio.comm, audio.streamLength);
}

class RIFF::AIFF::File::FilePrivate
{
public:
  ~FilePrivate()
  {
    delete properties;
    delete tag;
  }

  // Stays null when properties were not asked for or the form header was refused.
  Properties *properties = nullptr;
  Orvalo::ID3v2::Tag *tag = nullptr;
  bool hasID3v2 = false;
};

RIFF::AIFF::File::File(const char *file, bool readProperties, Properties::ReadStyle) :
  RIFF::File(file, BigEndian), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

RIFF::AIFF::File::File(IOStream *stream, bool readProperties, Properties::ReadStyle) :
  RIFF::File(stream, BigEndian), d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

RIFF::AIFF::File::~File() { delete d; }

Orvalo::ID3v2::Tag *RIFF::AIFF::File::tag() const { return d->tag; }

PropertyMap RIFF::AIFF::File::properties() const
{
  return d->tag ? d->tag->properties() : PropertyMap();
}

void RIFF::AIFF::File::removeUnsupportedProperties(const StringList &properties)
{
  if(d->tag)
    d->tag->removeUnsupportedProperties(properties);
}

PropertyMap RIFF::AIFF::File::setProperties(const PropertyMap &properties)
{
  return d->tag ? d->tag->setProperties(properties) : properties;
}

int RIFF::AIFF::File::pictureFields() const { return Orvalo::ID3v2::Tag::pictureFields(); }

PictureList RIFF::AIFF::File::pictures() const { return d->tag->pictures(); }

PictureList RIFF::AIFF::File::setPictures(const PictureList &pictures)
{
  return d->tag->setPictures(pictures);
}

Properties *RIFF::AIFF::File::audioProperties() const { return d->properties; }

bool RIFF::AIFF::File::save() { return save(Orvalo::ID3v2::Version4); }

bool RIFF::AIFF::File::save(Orvalo::ID3v2::Version version)
{
  if(!isSavable())
    return false;

  // Old chunks go first, whichever spelling they use, so the new "ID3 " chunk ends up as the one
  // tag. An empty tag is thereby simply removed.
  if(!removeTagChunks())
    return false;

  if(d->tag && !d->tag->isEmpty()) {
    if(!setChunkData("ID3 ", d->tag->render(version)))
      return false;
    d->hasID3v2 = true;
  }
  return true;
}

bool RIFF::AIFF::File::strip()
{
  if(!isSavable() || !removeTagChunks())
    return false;
  // Reached after the chunks are gone, so a failed strip keeps the tag in memory. Pointers
  // obtained earlier from tag() are invalid from here on.
  delete d->tag;
  d->tag = new Orvalo::ID3v2::Tag;
  return true;
}

bool RIFF::AIFF::File::hasID3v2Tag() const { return d->hasID3v2; }

bool RIFF::AIFF::File::isSupported(IOStream *stream)
{
  return isFormHeader(Utils::readHeader(stream, headerSize, false));
}

void RIFF::AIFF::File::read(bool readProperties)
{
  seek(0);
  // The form type decides whether the chunks are worth reading; on a mismatch the tag stays null.
  if(!isFormHeader(readBlock(headerSize))) {
    setValid(false);
    return;
  }

  for(unsigned int i = 0; i < chunkCount(); ++i) {
    // The first chunk under either spelling is used and the search ends there.
    if(isID3v2Chunk(chunkName(i))) {
      d->tag =
          new Orvalo::ID3v2::Tag(this, chunkOffset(i), Orvalo::ID3v2::FrameFactory::instance());
      d->hasID3v2 = true;
      break;
    }
  }

  // Gives a file without a tag chunk an empty tag to edit, while hasID3v2 stays false.
  if(!d->tag)
    d->tag = new Orvalo::ID3v2::Tag;

  if(readProperties) {
    const AudioChunks audio = audioChunks(this);
    d->properties = new Properties(audio.comm, audio.streamLength, Properties::Average);
  }
}

bool RIFF::AIFF::File::removeTagChunks()
{
  if(!d->hasID3v2)
    return true;
  // Both spellings must go, or read() could pick up a leftover chunk next time. On failure
  // hasID3v2 stays set, so a later save tries the removal again.
  if(!removeChunk("ID3 ") || !removeChunk("id3 "))
    return false;
  d->hasID3v2 = false;
  return true;
}

bool RIFF::AIFF::File::isSavable() const
{
  // Tested before the first change, so a refused save or strip leaves the file untouched.
  return isValid() && !readOnly() && !hasTruncatedChunk() && isSizeWritable();
}
