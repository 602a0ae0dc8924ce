/*
 * Reads an Impulse Tracker module into a tag and a set of properties, and writes the tag back over
 * the fields it came from. The constructors run read(), which goes through the header, the
 * message, the tables and the named headers and marks the file invalid at the first part that does
 * not fit. The comment ties both directions together: line i belongs to header i, instruments
 * before samples, and the remaining lines are the message. save() reads counts and offsets from
 * the file again, so it depends on the layout that read() accepted.
 */
#include "orvalo/mod/it/itfile.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/mod/modutils_p.h"

#include <utility>
#include <vector>

using namespace Orvalo;
using namespace Orvalo::IT;

namespace {

const unsigned int headerSize = 0xC0;
const unsigned int titleOffset = 4;
const unsigned int titleSize = 26;
const unsigned int specialOffset = 0x2E;
const unsigned int messageFieldsOffset = 0x36;
const unsigned int panningOffset = 0x40;
const unsigned int orderOffset = 0xC0;
const unsigned int nameSize = 26;
// Instrument header: "IMPI", file name (13), 15 bytes, name at 0x20.
const unsigned int instrumentNameOffset = 0x20;
// Sample header: "IMPS", file name (13), three bytes, name at 0x14.
const unsigned int sampleNameOffset = 0x14;
// What the format gives each header in full, for the overlap check of a save.
const unsigned long long instrumentHeaderSize = 554;
const unsigned long long sampleHeaderSize = 80;
const unsigned int maxMessage = 8000;

// Takes both ranges as half-open, so neighbours do not collide: 50 bytes at 100 end at 150 and
// leave a range starting at 150 alone. The size tests are needed because an empty range inside
// another would otherwise pass both comparisons.
bool overlaps(unsigned long long a, unsigned long long aSize, unsigned long long b,
              unsigned long long bSize)
{
  return aSize > 0 && bSize > 0 && a < b + bSize && b < a + aSize;
}

} // namespace

// Holds what read() fills in. tag() and audioProperties() hand out pointers into this object, so
// they dangle once the file is destroyed.
class IT::File::FilePrivate
{
public:
  explicit FilePrivate(AudioProperties::ReadStyle style) : properties(style) {}

  Mod::Tag tag;
  IT::Properties properties;
};

IT::File::File(const char *file, bool, AudioProperties::ReadStyle style) :
  FileBase(file), d(new FilePrivate(style))
{
  if(isOpen())
    read();
}

IT::File::File(IOStream *stream, bool, AudioProperties::ReadStyle style) :
  FileBase(stream), d(new FilePrivate(style))
{
  if(isOpen())
    read();
}

IT::File::~File() { delete d; }

Mod::Tag *IT::File::tag() const { return &d->tag; }

IT::Properties *IT::File::audioProperties() const { return &d->properties; }

PropertyMap IT::File::properties() const { return d->tag.properties(); }

// Changes the tag in memory only; the file keeps its old text until save().
PropertyMap IT::File::setProperties(const PropertyMap &properties)
{
  return d->tag.setProperties(properties);
}

void IT::File::read()
{
  seek(0);
  const ByteVector header = readBlock(headerSize);
  ByteReader r(header);
  if(!r.expect("IMPM")) {
    setValid(false);
    return;
  }
  const ByteVector title = r.bytes(titleSize);
  if(!r.ok()) {
    setValid(false);
    return;
  }
  d->tag.setTitle(Mod::fieldText(title));
  // Two bytes further the reader is at 0x20, where the four counts start that save() reads again.
  r.skip(2);
  const unsigned int orderCount = r.u16le();
  const unsigned int instrumentCount = r.u16le();
  const unsigned int sampleCount = r.u16le();
  const unsigned short patternCount = r.u16le();
  const unsigned short version = r.u16le();
  const unsigned short compatibleVersion = r.u16le();
  const unsigned short flags = r.u16le();
  const unsigned short special = r.u16le();
  const unsigned char globalVolume = r.u8();
  const unsigned char mixVolume = r.u8();
  const unsigned char speed = r.u8();
  const unsigned char tempo = r.u8();
  const unsigned char separation = r.u8();
  const unsigned char pitchWheelDepth = r.u8();
  const unsigned int messageLength = r.u16le();
  const unsigned long messageOffset = r.u32le();
  if(!r.ok()) {
    setValid(false);
    return;
  }
  d->properties.setInstrumentCount(static_cast<unsigned short>(instrumentCount));
  d->properties.setSampleCount(static_cast<unsigned short>(sampleCount));
  d->properties.setPatternCount(patternCount);
  d->properties.setVersion(version);
  d->properties.setCompatibleVersion(compatibleVersion);
  d->properties.setFlags(flags);
  d->properties.setSpecial(special);
  d->properties.setGlobalVolume(globalVolume);
  d->properties.setMixVolume(mixVolume);
  d->properties.setBpmSpeed(speed);
  d->properties.setTempo(tempo);
  d->properties.setPanningSeparation(separation);
  d->properties.setPitchWheelDepth(pitchWheelDepth);

  ByteVector message;
  if(special & Properties::MessageAttached) {
    seek(static_cast<long>(messageOffset));
    ByteVector text = readBlock(messageLength);
    if(text.size() != messageLength) {
      setValid(false);
      return;
    }
    // Cutting at the first zero byte drops the padding that save() puts behind a shorter message.
    // The carriage returns then become newlines, which is where save() splits the comment.
    const int end = text.find('\0');
    if(end >= 0)
      text.resize(static_cast<unsigned int>(end));
    for(unsigned int i = 0; i < text.size(); ++i) {
      if(text[i] == '\r')
        text[i] = '\n';
    }
    message = text;
  }

  // The reader works on the header block in memory, so the file seek for the message has not moved
  // it.
  r.seek(panningOffset);
  const ByteVector panning = r.bytes(64);
  const ByteVector volume = r.bytes(64);
  if(!r.ok()) {
    setValid(false);
    return;
  }
  int channels = 0;
  // The cast matters where char is signed: a panning byte of 0x80 would otherwise be negative and
  // pass as below 128.
  for(unsigned int i = 0; i < 64; ++i) {
    if(static_cast<unsigned char>(panning[i]) < 128 && volume[i] != 0)
      ++channels;
  }
  d->properties.setChannels(channels);

  // The order list and both offset tables in one read: counts the file
  // cannot hold fail here.
  seek(orderOffset);
  // The counts are 16-bit values, so the sum is at most 65535 + 4 * 131070 = 589815 and cannot
  // wrap.
  const unsigned int tableSize = orderCount + 4 * (instrumentCount + sampleCount);
  const ByteVector table = readBlock(tableSize);
  if(table.size() != tableSize) {
    setValid(false);
    return;
  }
  d->properties.setLengthInPatterns(
      static_cast<unsigned short>(Mod::countOrders(table.mid(0, orderCount))));

  Mod::NameLines names;
  for(unsigned int i = 0; i < instrumentCount + sampleCount; ++i) {
    const bool isInstrument = i < instrumentCount;
    // Sample offsets follow the instrument offsets without a gap: with 10 orders and 2
    // instruments, the first sample has i = 2 and its offset is at byte 18 of the table.
    seek(static_cast<long>(table.toUInt(orderCount + 4 * i, false)));
    const unsigned int nameOffset = isInstrument ? instrumentNameOffset : sampleNameOffset;
    const ByteVector h = readBlock(nameOffset + nameSize);
    if(h.size() != nameOffset + nameSize || !h.startsWith(isInstrument ? "IMPI" : "IMPS")) {
      setValid(false);
      return;
    }
    names.addField(h.mid(nameOffset, nameSize));
  }
  if(!message.isEmpty())
    names.addText(message);
  d->tag.setComment(names.text());
  d->tag.setTrackerName("Impulse Tracker");
}

bool IT::File::save()
{
  if(readOnly() || !isValid())
    return false;
  // The refusals up to here come before the first write and leave the file untouched; a later one
  // can leave the title and some names already replaced.
  if(!Mod::isStorable(d->tag.title()) || !Mod::isStorable(d->tag.comment()))
    return false;

  // Names stay zero-terminated.
  seek(titleOffset);
  if(!writeString(d->tag.title(), titleSize - 1) || !writeByte(0))
    return false;

  unsigned short orderCount = 0, instrumentCount = 0, sampleCount = 0, patternCount = 0;
  seek(0x20);
  if(!readU16L(orderCount) || !readU16L(instrumentCount) || !readU16L(sampleCount) ||
     !readU16L(patternCount))
    return false;

  const unsigned long long fileEnd = static_cast<unsigned long long>(length());
  // Counts the pattern offsets too, although read() does not load them, because a message written
  // there would destroy them.
  const unsigned long long tablesEnd =
      orderOffset + orderCount + 4ULL * (instrumentCount + sampleCount + patternCount);
  const StringList lines = d->tag.comment().split("\n");
  const unsigned int names = instrumentCount + sampleCount;
  // Where the headers lie, so that the message never overwrites one.
  std::vector<std::pair<unsigned long long, unsigned long long>> headers;
  for(unsigned int i = 0; i < names; ++i) {
    const bool isInstrument = i < instrumentCount;
    unsigned long offset = 0;
    seek(static_cast<long>(orderOffset + orderCount + 4 * i));
    if(!readU32L(offset))
      return false;
    const unsigned long long name =
        offset + (isInstrument ? instrumentNameOffset : sampleNameOffset);
    // Checking the end of the name field keeps the write from growing the file, so fileEnd stays
    // right for the message. A sample header at 1000 has its name at 1020 to 1045 and needs a file
    // of at least 1046 bytes.
    if(name + nameSize > fileEnd)
      return false;
    headers.push_back({ offset, isInstrument ? instrumentHeaderSize : sampleHeaderSize });
    seek(static_cast<long>(name));
    if(!writeString(Mod::lineAt(lines, i), nameSize - 1) || !writeByte(0))
      return false;
  }

  StringList messageLines;
  for(unsigned int i = names; i < lines.size(); ++i)
    messageLines.append(lines[i]);
  ByteVector message = messageLines.toString("\r").data(String::Latin1);
  // Leaves room for the terminator: 8000 bytes or more become 7999 and the zero byte, which also
  // fits the 16-bit length field.
  if(message.size() >= maxMessage)
    message.resize(maxMessage - 1);
  message.append('\0');

  unsigned short special = 0;
  seek(specialOffset);
  if(!readU16L(special))
    return false;
  // An empty range at the end of the file stands for "no message", also when the flag is set but
  // the stored length is zero. It passes the overlap checks and leads to the branch that writes at
  // the end.
  unsigned long long oldOffset = fileEnd, oldLength = 0;
  if(special & Properties::MessageAttached) {
    unsigned short storedLength = 0;
    unsigned long storedOffset = 0;
    seek(messageFieldsOffset);
    if(!readU16L(storedLength) || !readU32L(storedOffset))
      return false;
    oldLength = storedLength;
    oldOffset = storedLength == 0 ? fileEnd : storedOffset;
  }
  // The old message must lie in the file, clear of the header, the tables
  // and the instrument and sample headers.
  if(oldOffset + oldLength > fileEnd || overlaps(oldOffset, oldLength, 0, tablesEnd))
    return false;
  for(const auto &h : headers) {
    if(overlaps(oldOffset, oldLength, h.first, h.second))
      return false;
  }

  // With the flag clear, oldOffset is fileEnd, so the next branch is certain to be taken and fills
  // in the length and offset that the flag announces.
  if(!(special & Properties::MessageAttached)) {
    seek(specialOffset);
    if(!writeU16L(static_cast<unsigned short>(special | Properties::MessageAttached)))
      return false;
  }

  // In a file of 5000 bytes with 100 bytes of message at 4900, a new message of 40 bytes is stored
  // at 4900 and the file is cut to 4940.
  if(oldOffset + oldLength >= fileEnd) {
    // The message is the last thing in the file (or there is none): it
    // takes the size it needs.
    seek(messageFieldsOffset);
    if(!writeU16L(static_cast<unsigned short>(message.size())) ||
       !writeU32L(static_cast<unsigned long>(oldOffset)))
      return false;
    seek(static_cast<long>(oldOffset));
    if(!writeBlock(message))
      return false;
    return truncate(static_cast<long>(oldOffset + message.size()));
  }

  // Other data follows: the message keeps its place and size, and its
  // terminator when it has to be cut.
  if(message.size() > oldLength) {
    // oldLength is at least 1 here, since zero takes the branch above, so the subtraction cannot
    // wrap. In a place of 100 bytes, a message of 150 becomes 99 bytes and the zero. The stored
    // length and offset still hold and are not rewritten.
    message.resize(static_cast<unsigned int>(oldLength - 1));
    message.append('\0');
  }
  else
    message.resize(static_cast<unsigned int>(oldLength), '\0');
  seek(static_cast<long>(oldOffset));
  return writeBlock(message);
}
