#include "orvalo/mpeg/mpegfile.h"

#include "orvalo/ape/apefooter.h"
#include "orvalo/ape/apetag.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/debug_p.h"
#include "orvalo/core/iostream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tagunion.h"
#include "orvalo/core/tagutils_p.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/mpeg/mpegheader.h"
#include "orvalo/mpeg/mpegheader_p.h"

#include <algorithm>
#include <cstring>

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

// The searches read blocks plus enough to hold the next frame's header, so
// that most candidates are decided in memory.  Blocks start small (a frame is
// usually found at once) and grow while nothing is found, so that long runs
// of junk cost few reads.
const unsigned int firstScanLength = 1024;
const unsigned int maxScanLength = 65536;
const unsigned int lookahead = MPEG::maxFrameLength + 4;

unsigned int grown(unsigned int scanLength)
{
  return scanLength < maxScanLength ? scanLength * 2 : maxScanLength;
}

// The length of the frame whose header is at buffer[i] (file offset base + i)
// when its next frame agrees with it, else 0; what MPEG::Header(file, offset,
// true) answers, reading the stream only when the buffer is too short.
int frameAt(Orvalo::File *file, const ByteVector &buffer, unsigned int i, long base)
{
  const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.data());
  const unsigned int size = buffer.size();
  if(i + 4 <= size) {
    const int length = MPEG::frameLengthOf(bytes + i);
    if(length == 0)
      return 0;
    const unsigned int next = i + static_cast<unsigned int>(length);
    if(next + 4 <= size)
      return MPEG::sameStream(bytes + i, bytes + next) ? length : 0;
  }
  const MPEG::Header header(file, base + static_cast<long>(i), true);
  return header.isValid() ? header.frameLength() : 0;
}

// Whether the file ends with an APE footer.  Then its last 128 bytes are no
// ID3v1 tag, even where they start with "TAG": those three bytes may be part
// of the APE items or of the audio in front of a short APE tag, while an
// ID3v1 block would have to hold the 8-byte "APETAGEX" in its comment.
bool endsWithAPEFooter(Orvalo::File *file) { return Utils::findAPE(file, -1) >= 0; }

} // namespace

class MPEG::File::FilePrivate
{
public:
  explicit FilePrivate(const Orvalo::ID3v2::FrameFactory *frameFactory) :
    factory(frameFactory ? frameFactory : Orvalo::ID3v2::FrameFactory::instance())
  {}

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
  if(readOnly() || !isValid()) {
    ORVALO_DEBUG("MPEG::File: not stripped: the file is ", readOnly() ? "read-only" : "not valid");
    return false;
  }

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
  // A seek beyond what the stream can reach fails and would leave the reads
  // where the stream happened to be.
  if(position < 0 || position >= length())
    return -1;

  for(unsigned int scanLength = firstScanLength;; scanLength = grown(scanLength)) {
    seek(position);
    const ByteVector buffer = readBlock(scanLength + lookahead);
    if(buffer.isEmpty())
      return -1;

    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.data());
    const unsigned int size = buffer.size();
    const unsigned int end = size < scanLength ? size : scanLength;
    for(unsigned int i = 0; i < end && i + 1 < size; ++i) {
      const void *sync = std::memchr(bytes + i, 0xFF, end - i);
      if(!sync)
        break;
      i = static_cast<unsigned int>(static_cast<const unsigned char *>(sync) - bytes);
      if(i + 1 < size && Header::isFrameSync(bytes[i], bytes[i + 1]) &&
         frameAt(this, buffer, i, position) > 0)
        return position + static_cast<long>(i);
    }
    position += static_cast<long>(end);
  }
}

long MPEG::File::previousFrameOffset(long position)
{
  // Nothing lies behind the end; starting there spares a walk through empty
  // blocks and seeks beyond what the stream can reach.
  position = std::min(position, length());
  // Both sync bytes lie in front of the starting position; the header check
  // itself may read past it.
  const long limit = position;
  for(unsigned int scanLength = firstScanLength; position > 0; scanLength = grown(scanLength)) {
    const long length =
        position < static_cast<long>(scanLength) ? position : static_cast<long>(scanLength);
    position -= length;
    seek(position);
    const ByteVector buffer = readBlock(static_cast<unsigned long>(length) + lookahead);
    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.data());
    const long size = static_cast<long>(buffer.size());

    for(long i = (length < size ? length : size) - 1; i >= 0; --i) {
      if(position + i + 1 >= limit || i + 1 >= size)
        continue;
      if(!Header::isFrameSync(bytes[i], bytes[i + 1]))
        continue;
      const int frameLength = frameAt(this, buffer, static_cast<unsigned int>(i), position);
      if(frameLength > 0)
        return position + i + frameLength;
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

bool MPEG::File::hasID3v1Tag() const { return d->id3v1Location >= 0; }

bool MPEG::File::hasID3v2Tag() const { return d->id3v2Location >= 0; }

bool MPEG::File::hasAPETag() const { return d->apeLocation >= 0; }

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
  if(d->id3v1Location >= 0 && endsWithAPEFooter(this))
    d->id3v1Location = -1;
  const long long tailStart = d->id3v1Location >= 0 ? d->id3v1Location : length();

  d->id3v2Location = findID3v2();
  if(d->id3v2Location >= tailStart)
    d->id3v2Location = -1;
  if(d->id3v2Location >= 0) {
    auto *id3v2 = new Orvalo::ID3v2::Tag(this, d->id3v2Location, d->factory);
    d->tag.set(ID3v2Index, id3v2);
    d->id3v2OriginalSize = id3v2->header()->completeTagSize();
    // A size that runs into the end tags or past the end of the file is
    // damaged; taken as it is, a save would replace all the audio behind the
    // tag.  The tag ends where the first frame starts instead.
    if(d->id3v2OriginalSize > tailStart - d->id3v2Location) {
      d->id3v2OriginalSize = tailStart - d->id3v2Location;
      const long frame =
          nextFrameOffset(static_cast<long>(d->id3v2Location + Orvalo::ID3v2::Header::size()));
      if(frame >= 0 && frame < d->id3v2Location + d->id3v2OriginalSize)
        d->id3v2OriginalSize = frame - d->id3v2Location;
    }
  }
  const long long audioStart = d->id3v2Location >= 0 ? d->id3v2Location + d->id3v2OriginalSize : 0;

  if(d->id3v1Location >= 0)
    d->tag.set(ID3v1Index, new Orvalo::ID3v1::Tag(this, d->id3v1Location));

  const long long apeFooter = Utils::findAPE(this, static_cast<long>(d->id3v1Location));
  if(apeFooter >= 0) {
    auto *ape = new Orvalo::APE::Tag(this, apeFooter);
    const long long size = ape->footer()->completeTagSize();
    const long long start = apeFooter + Orvalo::APE::Footer::size() - size;
    // An APE range that holds MPEG frames has a wrong size: removing or
    // replacing it would destroy audio.  Where it reaches into the ID3v2 tag
    // one of the two sizes is wrong; the APE tag wins when its range holds no
    // frame, but never over the ID3v2 header.
    bool fits = start >= audioStart || (d->id3v2Location >= 0 &&
                                        start >= d->id3v2Location + Orvalo::ID3v2::Header::size());
    if(fits) {
      const long frame = nextFrameOffset(static_cast<long>(start));
      fits = frame < 0 || frame >= apeFooter;
    }
    if(ape->footer()->tagSize() >= Orvalo::APE::Footer::size() && fits) {
      d->tag.set(APEIndex, ape);
      d->apeLocation = start;
      d->apeOriginalSize = size;
      if(start < audioStart)
        d->id3v2OriginalSize = start - d->id3v2Location;
    }
    else
      delete ape;
  }

  if(readProperties)
    d->properties = new Properties(this, Properties::Average);

  ID3v2Tag(true);
  ID3v1Tag(true);

  // Bytes with neither a tag nor a single MPEG frame are not MPEG audio (an
  // unknown format under an .mp3 name, or noise): a save would put an ID3v2
  // tag in front of them.
  if(d->id3v2Location < 0 && d->id3v1Location < 0 && d->apeLocation < 0 && firstFrameOffset() < 0) {
    ORVALO_DEBUG("MPEG::File: neither a tag nor an MPEG frame; not MPEG audio");
    setValid(false);
  }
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
  // Each block is read from two bytes back, so a frame sync or an identifier
  // that straddles two blocks is seen whole.
  const auto i0 = static_cast<unsigned char>(identifier[0]);
  const auto i1 = static_cast<unsigned char>(identifier[1]);
  const auto i2 = static_cast<unsigned char>(identifier[2]);
  long position = 0;
  for(unsigned int scanLength = firstScanLength;; scanLength = grown(scanLength)) {
    const long back = position < 2 ? position : 2;
    const long base = position - back;
    seek(base);
    const ByteVector buffer = readBlock(static_cast<unsigned long>(back) + scanLength + lookahead);
    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.data());
    const unsigned int size = buffer.size();
    if(size <= static_cast<unsigned int>(back))
      return -1;

    const long end = std::min(static_cast<long>(size), back + static_cast<long>(scanLength));
    // Only a 0xFF can start a frame and only the identifier's first byte a
    // tag; jump from one to the next, in the order the bytes come.
    auto next = [&](unsigned char c, long from, long to) -> long {
      if(from >= to)
        return -1;
      const void *p = std::memchr(bytes + from, c, static_cast<size_t>(to - from));
      return p ? static_cast<const unsigned char *>(p) - bytes : -1;
    };
    const long first = back > 1 ? back : 1;
    long sync = next(0xFF, first - 1, end - 1);
    long tag = next(i0, first > 2 ? first - 2 : 0, end - 2);
    while(sync >= 0 || tag >= 0) {
      // A frame at k is seen at byte k + 1, a tag at m at byte m + 2; a frame
      // seen at the same byte comes first.
      if(sync >= 0 && (tag < 0 || sync + 1 <= tag + 2)) {
        if(Header::isFrameSync(bytes[sync], bytes[sync + 1]) &&
           frameAt(this, buffer, static_cast<unsigned int>(sync), base) > 0)
          return -1;
        sync = next(0xFF, sync + 1, end - 1);
      }
      else {
        if(bytes[tag + 1] == i1 && bytes[tag + 2] == i2)
          return base + tag;
        tag = next(i0, tag + 1, end - 2);
      }
    }
    position = base + static_cast<long>(end);
  }
}
