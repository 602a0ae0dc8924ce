/*
 * Parses a module's headers into a tag and a properties object, and writes edited names back over
 * the old ones. The constructors call read(), which checks the fixed header and then walks the
 * patterns and instruments by adding their stated sizes to a running position. Instrument and
 * sample names are collected apart and joined into the comment, instruments first. No positions
 * are kept, so save() walks the file again and hands out the comment's lines by the same rule; a
 * change to the walk in one method needs its counterpart in the other.
 */
#include "orvalo/mod/xm/xmfile.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/mod/modutils_p.h"

#include <algorithm>

using namespace Orvalo;
using namespace Orvalo::XM;

namespace {

const char *const identifier = "Extended Module: ";
// Counts the text without its terminating null. The title follows directly, so save() also uses
// this as the title's offset.
const unsigned int identifierSize = 17;
const unsigned int nameSize = 20;
// 17 identifier bytes, 20 title bytes and the one escape byte come before it.
const unsigned int trackerOffset = 38;
// The tracker name ends at 58 and the two version bytes at 60. The stated header size is counted
// from this offset, not from the start of the file.
const unsigned int headerSizeOffset = 60;
// The header fields this reader knows, from offset 64: song length,
// restart position, channels, patterns, instruments, flags, tempo, BPM.
const unsigned int headerFieldsSize = 16;
// Pattern header behind its length: packing type, rows, packed data size.
const unsigned int patternFieldsSize = 5;
// Instrument header behind its size: name, type, sample count.
const unsigned int instrumentFieldsSize = 25;
// Limits sample names as well: 18 + 22 is exactly the 40 bytes of sampleFieldsSize.
const unsigned int instrumentNameSize = 22;
// Sample header: length, loop start, loop length, six bytes, name.
const unsigned int sampleFieldsSize = 40;
// Three four-byte numbers and six single bytes come before the name.
const unsigned int sampleNameOffset = 18;

// A little-endian number of \a width bytes at \a offset of a header that may
// stop short: the bytes that are there make the value, the missing ones
// count as 0.
unsigned int partialLE(const ByteVector &header, unsigned int offset, unsigned int width)
{
  // The width may be at most 4, or the shift would leave the 32-bit result. With only the byte
  // 0x20 left of a two-byte field, the result is 0x20. Going through unsigned char keeps bytes
  // from 0x80 up from being sign-extended.
  unsigned int value = 0;
  for(unsigned int i = 0; i < width && offset + i < header.size(); ++i)
    value |= static_cast<unsigned int>(static_cast<unsigned char>(header[offset + i])) << (8 * i);
  return value;
}

ByteVector partialName(const ByteVector &header, unsigned int offset)
{
  // A header that ends before its name still yields an empty field, so the caller adds one entry
  // for each header.
  if(header.size() <= offset)
    return ByteVector();
  return header.mid(offset, instrumentNameSize);
}

} // namespace

// Tag and properties live inside this record, so the pointers handed out by tag() and
// audioProperties() are good only as long as the File exists.
class XM::File::FilePrivate
{
public:
  explicit FilePrivate(AudioProperties::ReadStyle style) : properties(style) {}

  Mod::Tag tag;
  XM::Properties properties;
};

XM::File::File(const char *file, bool, AudioProperties::ReadStyle style) :
  FileBase(file), d(new FilePrivate(style))
{
  // read() fills d, so it can run only after the initializer list has created it. A file that did
  // not open is left unread.
  if(isOpen())
    read();
}

XM::File::File(IOStream *stream, bool, AudioProperties::ReadStyle style) :
  FileBase(stream), d(new FilePrivate(style))
{
  if(isOpen())
    read();
}

XM::File::~File() { delete d; }

Mod::Tag *XM::File::tag() const { return &d->tag; }

XM::Properties *XM::File::audioProperties() const { return &d->properties; }

PropertyMap XM::File::properties() const { return d->tag.properties(); }

PropertyMap XM::File::setProperties(const PropertyMap &properties)
{
  // Changes only the tag in memory; the file keeps its old names until save().
  return d->tag.setProperties(properties);
}

void XM::File::read()
{
  // The header with the fields this reader knows, in one read.
  seek(0);
  // Asks for 80 bytes. A shorter file gives a shorter block, which the checks below catch field by
  // field.
  const ByteVector head = readBlock(headerSizeOffset + 4 + headerFieldsSize);
  ByteReader r(head);
  const ByteVector id = r.bytes(identifierSize);
  // An identifier field of 17 zero bytes is accepted as well as the text.
  if(!r.ok() || (id != identifier && id != ByteVector(identifierSize, '\0'))) {
    setValid(false);
    return;
  }
  const ByteVector title = r.bytes(nameSize);
  if(!r.ok()) {
    setValid(false);
    return;
  }
  // Values are stored as soon as they are read, so a file rejected further down keeps the ones
  // found before.
  d->tag.setTitle(Mod::fieldText(title));
  const unsigned char escape = r.u8();
  if(!r.ok() || (escape != 0x1A && escape != 0)) {
    setValid(false);
    return;
  }
  const ByteVector tracker = r.bytes(nameSize);
  if(!r.ok()) {
    setValid(false);
    return;
  }
  d->tag.setTrackerName(Mod::fieldText(tracker));
  const unsigned short version = r.u16le();
  if(!r.ok()) {
    setValid(false);
    return;
  }
  d->properties.setVersion(version);
  // The size includes its own four bytes, hence the minimum of 4.
  const unsigned long long headerSize = r.u32le();
  if(!r.ok() || headerSize < 4) {
    setValid(false);
    return;
  }

  // A usual size of 276 gives all 16 bytes. A size of 10 gives 6, which hold song length, restart
  // position and channels; the pattern and instrument counts then come out as 0 and both loops are
  // skipped.
  const unsigned int fieldBytes =
      static_cast<unsigned int>(std::min<unsigned long long>(headerSize - 4, headerFieldsSize));
  // A header may state a short size, but the bytes it does state must be in the file.
  if(head.size() < headerSizeOffset + 4 + fieldBytes) {
    setValid(false);
    return;
  }
  const ByteVector fields = head.mid(headerSizeOffset + 4, fieldBytes);
  const unsigned int patterns = partialLE(fields, 6, 2);
  const unsigned int instruments = partialLE(fields, 8, 2);
  d->properties.setLengthInPatterns(static_cast<unsigned short>(partialLE(fields, 0, 2)));
  d->properties.setRestartPosition(static_cast<unsigned short>(partialLE(fields, 2, 2)));
  d->properties.setChannels(static_cast<int>(partialLE(fields, 4, 2)));
  d->properties.setPatternCount(static_cast<unsigned short>(patterns));
  d->properties.setInstrumentCount(static_cast<unsigned short>(instruments));
  d->properties.setFlags(static_cast<unsigned short>(partialLE(fields, 10, 2)));
  d->properties.setTempo(static_cast<unsigned short>(partialLE(fields, 12, 2)));
  d->properties.setBpmSpeed(static_cast<unsigned short>(partialLE(fields, 14, 2)));

  const unsigned long long fileLength = static_cast<unsigned long long>(length());
  // The stated size, not the number of fields known here, leads to the first pattern: 60 + 276 =
  // 336.
  unsigned long long pos = headerSizeOffset + headerSize;

  // Every pattern and instrument header is at least 4 bytes, so a count
  // the file cannot hold ends at the first read past its end.
  for(unsigned int i = 0; i < patterns; ++i) {
    if(pos + 4 > fileLength) {
      setValid(false);
      return;
    }
    // The length and the fields behind it in one read.
    seek(static_cast<long>(pos));
    const ByteVector header = readBlock(4 + patternFieldsSize);
    // The false argument selects little-endian order. A block too short for the length counts as 0
    // and fails the next test.
    const unsigned long long patternLength = header.size() >= 4 ? header.toUInt(0, false) : 0;
    if(patternLength < 4) {
      setValid(false);
      return;
    }
    const unsigned int n = static_cast<unsigned int>(
        std::min<unsigned long long>(patternLength - 4, patternFieldsSize));
    if(header.size() < 4 + n) {
      setValid(false);
      return;
    }
    const ByteVector fieldsOfPattern = header.mid(4, n);
    // The stated length covers the pattern header only, so the packed data is added to it. A
    // header of 9 bytes with 100 bytes of data moves the position by 109.
    pos += patternLength + partialLE(fieldsOfPattern, 3, 2);
  }

  Mod::NameLines instrumentNames, sampleNames;
  unsigned int sampleTotal = 0;
  for(unsigned int i = 0; i < instruments; ++i) {
    if(pos + 4 > fileLength) {
      setValid(false);
      return;
    }
    // The size, the fields and the sample header size behind them in one
    // read.
    seek(static_cast<long>(pos));
    const ByteVector block = readBlock(4 + instrumentFieldsSize + 4);
    const unsigned long long instrumentSize = block.size() >= 4 ? block.toUInt(0, false) : 0;
    if(instrumentSize < 4) {
      setValid(false);
      return;
    }
    const unsigned int n = static_cast<unsigned int>(
        std::min<unsigned long long>(instrumentSize - 4, instrumentFieldsSize));
    if(block.size() < 4 + n) {
      setValid(false);
      return;
    }
    const ByteVector header = block.mid(4, n);
    const unsigned int samples = partialLE(header, 23, 2);
    if(samples > 0) {
      // A full header has n = 25, so the four bytes of the sample header size end at 33. An
      // instrument that claims samples must be at least that long.
      if(instrumentSize < n + 8ULL || block.size() < 8 + n) {
        setValid(false);
        return;
      }
      const unsigned long long sampleHeaderSize = block.toUInt(4 + n, false);
      // Moves to the first sample header, so that the next test measures what is left behind the
      // instrument header. Testing pos against the file length first keeps that subtraction from
      // wrapping.
      pos += instrumentSize;
      // Headers of no bytes would let a count read nothing at all; the
      // headers must fit in what remains.
      if(sampleHeaderSize == 0 || pos > fileLength ||
         samples * sampleHeaderSize > fileLength - pos) {
        setValid(false);
        return;
      }
      // All sample headers of an instrument come before all of its sample data, so the lengths are
      // summed and skipped together. Two 40-byte headers with 1000 and 500 bytes of data advance
      // the position by 80 and then by 1500.
      unsigned long long dataSize = 0;
      for(unsigned int s = 0; s < samples; ++s) {
        seek(static_cast<long>(pos));
        const unsigned int m = static_cast<unsigned int>(
            std::min<unsigned long long>(sampleHeaderSize, sampleFieldsSize));
        const ByteVector sample = readBlock(m);
        if(sample.size() != m) {
          setValid(false);
          return;
        }
        dataSize += partialLE(sample, 0, 4);
        sampleNames.addField(partialName(sample, sampleNameOffset));
        // Steps by the stated size even when only the first 40 bytes were read.
        pos += sampleHeaderSize;
      }
      pos += dataSize;
      sampleTotal += samples;
    }
    else
      pos += instrumentSize;
    instrumentNames.addField(partialName(header, 0));
  }

  d->properties.setSampleCount(sampleTotal);
  // Sample names go behind the instrument names; save() relies on this order to find each name's
  // line.
  instrumentNames.addLines(sampleNames);
  d->tag.setComment(instrumentNames.text());
}

bool XM::File::save()
{
  if(readOnly() || !isValid())
    return false;
  // All texts are tested before the first write, so one that cannot be stored leaves the file
  // untouched.
  if(!Mod::isStorable(d->tag.title()) || !Mod::isStorable(d->tag.trackerName()) ||
     !Mod::isStorable(d->tag.comment()))
    return false;

  seek(identifierSize);
  if(!writeString(d->tag.title(), nameSize))
    return false;
  seek(trackerOffset);
  if(!writeString(d->tag.trackerName(), nameSize))
    return false;

  unsigned long headerSize = 0;
  unsigned short patterns = 0, instruments = 0;
  seek(headerSizeOffset);
  if(!readU32L(headerSize))
    return false;
  // The pattern count is at field offset 6 behind the 64 bytes up to the fields, and the
  // instrument count follows it directly.
  seek(70);
  if(!readU16L(patterns) || !readU16L(instruments))
    return false;

  const unsigned long long fileLength = static_cast<unsigned long long>(length());
  unsigned long long pos = headerSizeOffset + static_cast<unsigned long long>(headerSize);
  for(unsigned int i = 0; i < patterns; ++i) {
    unsigned long patternLength = 0;
    unsigned short dataSize = 0;
    if(pos >= fileLength)
      return false;
    seek(static_cast<long>(pos));
    if(!readU32L(patternLength) || patternLength < 4)
      return false;
    // The packed data size sits behind the four length bytes, the packing type and the two row
    // bytes.
    seek(static_cast<long>(pos + 7));
    if(!readU16L(dataSize))
      return false;
    pos += patternLength + dataSize;
  }

  const StringList lines = d->tag.comment().split("\n");
  unsigned int sampleLine = instruments;
  for(unsigned int i = 0; i < instruments; ++i) {
    unsigned long instrumentSize = 0;
    if(pos >= fileLength)
      return false;
    seek(static_cast<long>(pos));
    if(!readU32L(instrumentSize) || instrumentSize < 4)
      return false;
    seek(static_cast<long>(pos + 4));
    // The width is cut to the stated header, so a name cannot spill into what follows: an
    // instrument size of 14 leaves 10 bytes.
    if(!writeString(Mod::lineAt(lines, i),
                    std::min<unsigned long>(instrumentSize - 4, instrumentNameSize)))
      return false;
    unsigned short samples = 0;
    unsigned long sampleHeaderSize = 0;
    // The sample count takes up bytes 27 and 28, so the header needs 29 bytes to hold it; a
    // shorter one counts as having no samples.
    if(instrumentSize > 28) {
      seek(static_cast<long>(pos + 27));
      if(!readU16L(samples))
        return false;
    }
    if(samples > 0) {
      if(instrumentSize < 33)
        return false;
      seek(static_cast<long>(pos + 29));
      if(!readU32L(sampleHeaderSize))
        return false;
    }
    pos += instrumentSize;
    if(samples > 0 &&
       (sampleHeaderSize == 0 || pos > fileLength ||
        samples * static_cast<unsigned long long>(sampleHeaderSize) > fileLength - pos))
      return false;
    unsigned long long dataSize = 0;
    for(unsigned int s = 0; s < samples; ++s) {
      if(sampleHeaderSize > 4) {
        unsigned long sampleLength = 0;
        seek(static_cast<long>(pos));
        if(!readU32L(sampleLength))
          return false;
        // Gathered here and added after the loop, because the next sample header, not this
        // sample's data, comes next.
        dataSize += sampleLength;
        if(sampleHeaderSize > sampleNameOffset) {
          seek(static_cast<long>(pos + sampleNameOffset));
          if(!writeString(
                 Mod::lineAt(lines, sampleLine++),
                 std::min<unsigned long>(sampleHeaderSize - sampleNameOffset, instrumentNameSize)))
            return false;
        }
      }
      pos += sampleHeaderSize;
    }
    pos += dataSize;
  }
  return true;
}
