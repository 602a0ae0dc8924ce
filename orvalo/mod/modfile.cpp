/*
 * Reads the title and instrument names of a module into a tag and writes them back in place. The
 * constructors run read() on an open file. It takes the 1084-byte header in one block, lets
 * classify() derive the layout from the last four bytes, then walks the records from the front.
 * save() uses the instrument count that read() stored in the properties, so both step through the
 * same records. Changes to the tag stay in memory until save().
 */
#include "orvalo/mod/modfile.h"

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/mod/modutils_p.h"

using namespace Orvalo;
using namespace Orvalo::Mod;

namespace {

const unsigned int identifierOffset = 1080;
const unsigned int headerSize = 1084;
const unsigned int titleSize = 20;
const unsigned int nameSize = 22;
// The name fills the first 22 bytes of a record; the other 8 are skipped both on reading and on
// writing.
const unsigned int recordSize = 30;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Identifier
{
  const char *trackerName;
  int channels;
  unsigned int instruments;
  // False when a rule matched but a digit is missing; channels then holds no usable number.
  bool valid;
};

// The four bytes at offset 1080 decide the tracker, the channels and the
// number of instrument records; the first matching rule wins.
Identifier classify(const ByteVector &id)
{
  if(id == "M.K." || id == "M!K!" || id == "M&K!" || id == "N.T.")
    return { "ProTracker", 4, 31, true };
  if(id.startsWith("FLT") || id.startsWith("TDZ"))
    return { "StarTrekker", id[3] - '0', 31, isDigit(id[3]) };
  if(id.containsAt("CHN", 1))
    return { "StarTrekker", id[0] - '0', 31, isDigit(id[0]) };
  if(id == "CD81" || id == "OKTA")
    return { "Atari Oktalyzer", 8, 31, true };
  // Both digits count: "16CH" yields 1 * 10 + 6 = 16 channels.
  if(id.containsAt("CH", 2) || id.containsAt("CN", 2))
    return { "TakeTracker", (id[0] - '0') * 10 + (id[1] - '0'), 31,
             isDigit(id[0]) && isDigit(id[1]) };
  // Old 15-instrument modules have pattern data here, not an identifier.
  return { "NoiseTracker", 4, 15, true };
}

} // namespace

class Mod::File::FilePrivate
{
public:
  explicit FilePrivate(AudioProperties::ReadStyle style) : properties(style) {}

  Mod::Tag tag;
  Mod::Properties properties;
};

Mod::File::File(const char *file, bool, AudioProperties::ReadStyle style) :
  FileBase(file), d(new FilePrivate(style))
{
  if(isOpen())
    read();
}

Mod::File::File(IOStream *stream, bool, AudioProperties::ReadStyle style) :
  FileBase(stream), d(new FilePrivate(style))
{
  if(isOpen())
    read();
}

Mod::File::~File() { delete d; }

Mod::Tag *Mod::File::tag() const { return &d->tag; }

Mod::Properties *Mod::File::audioProperties() const { return &d->properties; }

PropertyMap Mod::File::properties() const { return d->tag.properties(); }

PropertyMap Mod::File::setProperties(const PropertyMap &properties)
{
  return d->tag.setProperties(properties);
}

void Mod::File::read()
{
  seek(0);
  const ByteVector header = readBlock(headerSize);
  if(header.size() < headerSize) {
    setValid(false);
    return;
  }

  const Identifier id = classify(header.mid(identifierOffset, 4));
  // Set before the validity check, so a file refused for its identifier still reports a tracker
  // name.
  d->tag.setTrackerName(id.trackerName);
  if(!id.valid) {
    setValid(false);
    return;
  }
  d->properties.setChannels(id.channels);
  d->properties.setInstrumentCount(id.instruments);

  ByteReader r(header);
  d->tag.setTitle(fieldText(r.bytes(titleSize)));
  NameLines names;
  for(unsigned int i = 0; i < id.instruments; ++i) {
    names.addField(r.bytes(nameSize));
    r.skip(recordSize - nameSize);
  }
  // The reader now stands behind the last record, at 20 + 31 * 30 = 950, or at 20 + 15 * 30 = 470
  // with 15 instruments.
  d->properties.setLengthInPatterns(r.u8());
  d->tag.setComment(names.text());
}

bool Mod::File::save()
{
  if(readOnly() || !isValid())
    return false;
  if(!isStorable(d->tag.title()) || !isStorable(d->tag.comment()))
    return false;

  seek(0);
  if(!writeString(d->tag.title(), titleSize))
    return false;

  // One line per instrument record; missing lines blank their names.
  const StringList lines = d->tag.comment().split("\n");
  for(unsigned int i = 0; i < d->properties.instrumentCount(); ++i) {
    if(!writeString(lineAt(lines, i), nameSize))
      return false;
    // This relative step lands on the next name only because writeString() has just written
    // exactly 22 bytes.
    seek(recordSize - nameSize, Current);
  }
  return true;
}
