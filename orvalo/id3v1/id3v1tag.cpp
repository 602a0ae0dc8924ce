/*
 * Reads an ID3v1 tag from a file into strings and numbers, and builds the 128-byte block from them
 * again. The constructor that takes a file calls read(), which fetches the block and checks its
 * identifier before parse() splits it into fields. Getters and setters touch only the values in
 * memory, and render() returns bytes without writing to the file. Text conversion goes through one
 * string handler shared by all tags, looked up anew on each parse and render.
 */
#include "orvalo/id3v1/id3v1tag.h"

#include <string>

#include "orvalo/core/debug_p.h"
#include "orvalo/core/file.h"
#include "orvalo/core/recordpool_p.h"
#include "orvalo/id3v1/id3v1genres.h"

namespace Orvalo {
namespace ID3v1 {

namespace {

constexpr unsigned int tagSize = 128;
constexpr unsigned int textFieldSize = 30;
constexpr unsigned int yearSize = 4;
constexpr unsigned int commentSize = 30;
// Two bytes less than the full comment, which leaves room for the zero marker and the track
// number.
constexpr unsigned int shortCommentSize = 28;

// Each offset is the previous one plus that field's width: 3 + 30 = 33, and so on to 97 + 30 = 127
// for the genre. The marker and track offsets lie inside the comment, at 97 + 28 = 125 and 126.
constexpr unsigned int titleOffset = 3;
constexpr unsigned int artistOffset = 33;
constexpr unsigned int albumOffset = 63;
constexpr unsigned int yearOffset = 93;
constexpr unsigned int commentOffset = 97;
constexpr unsigned int trackMarkerOffset = 125;
constexpr unsigned int trackOffset = 126;
constexpr unsigned int genreOffset = 127;

constexpr unsigned char noGenre = 255;

// Null means the default handler, so that a handler installed while other
// static objects are built is not overwritten by this one's initialisation.
const StringHandler *installedStringHandler = nullptr;

const StringHandler *stringHandler()
{
  // Built on first use, so it is ready even when a tag is created while other static objects are
  // still being initialised.
  static const StringHandler defaultHandler;
  return installedStringHandler ? installedStringHandler : &defaultHandler;
}

// A field of exactly \a width bytes: cut, or padded with zero bytes.
ByteVector fixedWidth(const ByteVector &data, unsigned int width)
{
  // mid() does the cutting and resize() the padding: "Abc" at width 30 becomes 3 bytes of text and
  // 27 zero bytes.
  ByteVector field = data.mid(0, width);
  field.resize(width, 0);
  return field;
}

} // namespace

StringHandler::StringHandler() = default;

StringHandler::~StringHandler() = default;

String StringHandler::parse(const ByteVector &data) const
{
  return String(data, String::Latin1).stripWhiteSpace();
}

ByteVector StringHandler::render(const String &s) const
{
  // A single character outside Latin-1 empties the whole field instead of being replaced by a
  // substitute.
  if(!s.isLatin1())
    return ByteVector();
  return s.data(String::Latin1);
}

class Tag::TagPrivate : public PooledRecord
{
public:
  // Borrowed, never deleted here.
  File *file = nullptr;
  // Negative means no position, and read() then does nothing.
  long tagOffset = -1;

  String title;
  String artist;
  String album;
  String year;
  String comment;
  unsigned char track = 0;
  unsigned char genre = noGenre;
};

Tag::Tag() : d(new TagPrivate()) {}

Tag::Tag(File *file, long tagOffset) : d(new TagPrivate())
{
  d->file = file;
  d->tagOffset = tagOffset;
  read();
}

Tag::~Tag() { delete d; }

ByteVector Tag::render() const
{
  // Fetched once, so one block is encoded by a single handler throughout.
  const StringHandler *handler = stringHandler();

  ByteVector data;
  data.append(fileIdentifier());
  // The cut falls on encoded bytes, and the order of the appends is the layout: 3 + 3 × 30 + 4 +
  // 28 + 1 + 1 + 1 = 128. A new field order or width must also go into the offsets that parse()
  // uses.
  data.append(fixedWidth(handler->render(d->title), textFieldSize));
  data.append(fixedWidth(handler->render(d->artist), textFieldSize));
  data.append(fixedWidth(handler->render(d->album), textFieldSize));
  data.append(fixedWidth(handler->render(d->year), yearSize));
  data.append(fixedWidth(handler->render(d->comment), shortCommentSize));
  // This zero is what tells parse() that the next byte is a track number.
  data.append(char(0));
  data.append(static_cast<char>(d->track));
  data.append(static_cast<char>(d->genre));
  return data;
}

// Made once: every file's end is compared against it.
ByteVector Tag::fileIdentifier()
{
  static const ByteVector id("TAG", 3);
  return id;
}

String Tag::title() const { return d->title; }

String Tag::artist() const { return d->artist; }

String Tag::album() const { return d->album; }

String Tag::comment() const { return d->comment; }

String Tag::genre() const { return ID3v1::genre(d->genre); }

unsigned int Tag::year() const
{
  // Four bytes of text can hold "-123"; no year is negative.
  const int year = d->year.toInt();
  return year > 0 ? static_cast<unsigned int>(year) : 0;
}

unsigned int Tag::track() const { return d->track; }

void Tag::setTitle(const String &s) { d->title = s; }

void Tag::setArtist(const String &s) { d->artist = s; }

void Tag::setAlbum(const String &s) { d->album = s; }

void Tag::setComment(const String &s) { d->comment = s; }

// genreIndex() returns 0 to 191 or 255, so the cast to a byte loses nothing.
void Tag::setGenre(const String &s) { d->genre = static_cast<unsigned char>(genreIndex(s)); }

void Tag::setYear(unsigned int year)
{
  // The digits are kept whole: 12345 reads back as 12345 from this object, but render() stores
  // "1234".
  d->year = year == 0 ? String() : String(std::to_string(year), String::Latin1);
}

void Tag::setTrack(unsigned int track)
{
  // Without the test the cast would wrap, and track 257 would be stored as 1.
  d->track = static_cast<unsigned char>(track < 256 ? track : 0);
}

unsigned int Tag::genreNumber() const { return d->genre; }

void Tag::setGenreNumber(unsigned int genre)
{
  // Clamps instead of wrapping: 300 becomes 255, where a bare cast would give 44. Numbers from 192
  // to 254 are kept although genre() has no name for them.
  d->genre = static_cast<unsigned char>(genre < noGenre ? genre : noGenre);
}

// Only the pointer is kept, so the handler must outlive its use. Tags already parsed keep their
// decoded text, but their next render() uses the new handler.
void Tag::setStringHandler(const StringHandler *handler) { installedStringHandler = handler; }

void Tag::read()
{
  if(!d->file || !d->file->isValid() || d->tagOffset < 0)
    return;

  d->file->seek(d->tagOffset);
  const ByteVector data = d->file->readBlock(tagSize);
  // The size is compared as well because a read near the end of the file can return fewer bytes.
  if(data.size() == tagSize && data.startsWith(fileIdentifier()))
    parse(data);
  else
    ORVALO_DEBUG("ID3v1::Tag: no 128-byte \"TAG\" block at ", d->tagOffset);
}

void Tag::parse(const ByteVector &data)
{
  // Checked here too, since derived classes can call parse() directly and the fixed offsets below
  // need all 128 bytes. The identifier is not checked again.
  if(data.size() < tagSize) {
    ORVALO_DEBUG("ID3v1::Tag: ", data.size(), " bytes are too few for a tag");
    return;
  }

  const StringHandler *handler = stringHandler();

  d->title = handler->parse(data.mid(titleOffset, textFieldSize));
  d->artist = handler->parse(data.mid(artistOffset, textFieldSize));
  d->album = handler->parse(data.mid(albumOffset, textFieldSize));
  d->year = handler->parse(data.mid(yearOffset, yearSize));

  // Both tests are needed: a 30-byte comment normally has text at byte 125, and a zero at byte 126
  // means no track. With bytes 0 and 7 the comment ends after 28 bytes and the track is 7.
  if(data[trackMarkerOffset] == 0 && data[trackOffset] != 0) {
    // ID3v1.1: a zero byte and the track number end the comment field.
    d->comment = handler->parse(data.mid(commentOffset, shortCommentSize));
    d->track = static_cast<unsigned char>(data[trackOffset]);
  }
  else {
    // ID3v1.0 comments are taken as they stand, spaces included.
    d->comment = String(data.mid(commentOffset, commentSize), String::Latin1);
  }

  // Taken without a check against the genre list, so an unlisted number such as 200 is preserved
  // by render().
  d->genre = static_cast<unsigned char>(data[genreOffset]);
}

} // namespace ID3v1
} // namespace Orvalo
