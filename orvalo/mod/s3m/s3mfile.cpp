/*
 * Reads the title and sample names of a module and overwrites them in place. read() checks the
 * fixed header piece by piece, then loads the order list and the sample pointers behind it, and
 * follows each pointer to a sample header for its name. Values go into the tag and properties as
 * they are found, so a later failure marks the file invalid but keeps the earlier ones. save()
 * keeps no offsets from read(): it fetches the counts and pointers from the file again.
 */
#include "orvalo/mod/s3m/s3mfile.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/mod/modutils_p.h"

using namespace Orvalo;
using namespace Orvalo::S3M;

namespace {

const unsigned int titleSize = 28;
const unsigned int headerSize = 0x60;
const unsigned int channelOffset = 0x40;
const unsigned int channelCount = 32;
const unsigned int orderOffset = 0x60;
const unsigned int sampleNameOffset = 0x30;
// The last byte of the field is reserved for the zero that save() writes, which leaves 27 for
// text.
const unsigned int sampleNameSize = 28;
// A sample header up to the end of its name.
const unsigned int sampleHeaderSize = sampleNameOffset + sampleNameSize;

} // namespace

// The state behind the public class: read() fills both members, and save() takes its texts from
// the tag.
class S3M::File::FilePrivate
{
public:
  explicit FilePrivate(AudioProperties::ReadStyle style) : properties(style) {}

  Mod::Tag tag;
  S3M::Properties properties;
};

S3M::File::File(const char *file, bool, AudioProperties::ReadStyle style) :
  FileBase(file), d(new FilePrivate(style))
{
  if(isOpen())
    read();
}

S3M::File::File(IOStream *stream, bool, AudioProperties::ReadStyle style) :
  FileBase(stream), d(new FilePrivate(style))
{
  if(isOpen())
    read();
}

S3M::File::~File() { delete d; }

Mod::Tag *S3M::File::tag() const { return &d->tag; }

S3M::Properties *S3M::File::audioProperties() const { return &d->properties; }

PropertyMap S3M::File::properties() const { return d->tag.properties(); }

PropertyMap S3M::File::setProperties(const PropertyMap &properties)
{
  return d->tag.setProperties(properties);
}

void S3M::File::read()
{
  seek(0);
  ByteReader r(readBlock(headerSize));
  const ByteVector title = r.bytes(titleSize);
  if(!r.ok()) {
    setValid(false);
    return;
  }
  d->tag.setTitle(Mod::fieldText(title));
  // The title ends at 28, so the marker is the byte at 0x1C and the type the one at 0x1D.
  const unsigned char marker = r.u8();
  const unsigned char type = r.u8();
  if(!r.ok() || marker != 0x1A || type != 0x10) {
    setValid(false);
    return;
  }

  r.seek(0x20);
  const unsigned int orderCount = r.u16le();
  const unsigned int sampleCount = r.u16le();
  const unsigned short patternCount = r.u16le();
  const unsigned short flags = r.u16le();
  const unsigned short trackerVersion = r.u16le();
  const unsigned short fileFormatVersion = r.u16le();
  if(!r.ok()) {
    setValid(false);
    return;
  }
  d->properties.setSampleCount(static_cast<unsigned short>(sampleCount));
  d->properties.setPatternCount(patternCount);
  d->properties.setFlags(flags);
  d->properties.setTrackerVersion(trackerVersion);
  d->properties.setFileFormatVersion(fileFormatVersion);
  // Six 16-bit numbers from 0x20 on end at 0x2C, which is where this text must stand; the four
  // single bytes read next follow it directly.
  if(!r.expect("SCRM")) {
    setValid(false);
    return;
  }
  const unsigned char globalVolume = r.u8();
  const unsigned char speed = r.u8();
  const unsigned char tempo = r.u8();
  const unsigned char master = r.u8();
  if(!r.ok()) {
    setValid(false);
    return;
  }
  d->properties.setGlobalVolume(globalVolume);
  d->properties.setBpmSpeed(speed);
  d->properties.setTempo(tempo);
  // One byte carries two values: 0xB0 gives a volume of 0x30 = 48 and, from its top bit, stereo.
  d->properties.setMasterVolume(master & 0x7F);
  d->properties.setStereo((master & 0x80) != 0);

  r.seek(channelOffset);
  const ByteVector channels = r.bytes(channelCount);
  if(!r.ok()) {
    setValid(false);
    return;
  }
  int used = 0;
  // An entry of 0xFF marks an unused channel. The cast is needed because a plain char may be
  // signed and would then never equal 0xFF.
  for(unsigned int i = 0; i < channelCount; ++i)
    used += static_cast<unsigned char>(channels[i]) != 0xFF ? 1 : 0;
  d->properties.setChannels(used);

  // The order list and the sample pointers in one read: a count the file
  // cannot hold fails here.
  seek(orderOffset);
  // Orders take one byte and pointers two: 10 orders and 3 samples make 16 bytes. Two 16-bit
  // counts give at most 65535 * 3, so the sum does not overflow.
  const unsigned int tableSize = orderCount + 2 * sampleCount;
  const ByteVector table = readBlock(tableSize);
  if(table.size() != tableSize) {
    setValid(false);
    return;
  }
  // The orders 0, 1, 0xFE, 2, 0xFF count as 3. The result is at most orderCount, so it fits the 16
  // bits.
  d->properties.setLengthInPatterns(
      static_cast<unsigned short>(Mod::countOrders(table.mid(0, orderCount))));

  Mod::NameLines names;
  for(unsigned int i = 0; i < sampleCount; ++i) {
    const unsigned long pointer = table.toUShort(orderCount + 2 * i, false);
    // Pointers count units of 16 bytes: 0x0123 means offset 0x1230, with the name at 0x1260.
    seek(static_cast<long>(pointer * 16));
    const ByteVector sample = readBlock(sampleHeaderSize);
    if(sample.size() != sampleHeaderSize) {
      setValid(false);
      return;
    }
    // A blank name still adds a line, so line i stays with sample i when save() splits the comment
    // again.
    names.addField(sample.mid(sampleNameOffset, sampleNameSize));
  }
  d->tag.setComment(names.text());
  d->tag.setTrackerName("ScreamTracker III");
}

bool S3M::File::save()
{
  if(readOnly() || !isValid())
    return false;
  if(!Mod::isStorable(d->tag.title()) || !Mod::isStorable(d->tag.comment()))
    return false;

  // Names stay zero-terminated.
  seek(0);
  if(!writeString(d->tag.title(), titleSize - 1) || !writeByte(0))
    return false;

  unsigned short orderCount = 0, sampleCount = 0;
  // Counts come from the file, not from the properties, whose setters a caller can reach. The
  // title is already written if this fails.
  seek(0x20);
  if(!readU16L(orderCount) || !readU16L(sampleCount))
    return false;
  seek(channelOffset);
  // The bytes are not used; reading them confirms that the header still reaches 0x60, where the
  // orders begin.
  if(readBlock(channelCount).size() != channelCount)
    return false;

  // Measured once, since the name writes below stay inside this length and cannot change it.
  const long fileLength = length();
  const StringList lines = d->tag.comment().split("\n");
  for(unsigned int i = 0; i < sampleCount; ++i) {
    unsigned short pointer = 0;
    // An absolute seek for every pointer, because writing the previous name has moved the position
    // away from the table.
    seek(static_cast<long>(orderOffset + orderCount + 2 * i));
    if(!readU16L(pointer))
      return false;
    const long name = static_cast<long>(pointer) * 16 + sampleNameOffset;
    // Never write past the end: the name must be in the file.
    if(name + static_cast<long>(sampleNameSize) > fileLength)
      return false;
    seek(name);
    if(!writeString(Mod::lineAt(lines, i), sampleNameSize - 1) || !writeByte(0))
      return false;
  }
  return true;
}
