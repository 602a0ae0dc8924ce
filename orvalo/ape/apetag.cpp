/*
 * Keeps an APE tag in memory as a map of items under upper-case keys, and converts it from and to
 * the tag's bytes. With a file, the constructor runs read(), which checks the footer's sizes
 * against its position and hands the item bytes to parse() to fill the map. The text accessors,
 * the property map and the pictures are all views of that map, and edits change only the map.
 * render() turns it back into bytes and brings the shared footer up to date; it does not write to
 * the file.
 */
#include "orvalo/ape/apetag.h"

#include <cstring>
#include <string>
#include <utility>

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/debug_p.h"
#include "orvalo/core/file.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/recordpool_p.h"
#include "orvalo/core/stringlist.h"

using namespace Orvalo;
using namespace APE;

namespace {

const unsigned int footerSize = 32;
// value length, flags, zero byte after the key, and at least a two-byte key
const unsigned int minimumItemSize = 11;
const unsigned int minimumKeyLength = 2;
const unsigned int maximumKeyLength = 255;

// Property key on the left, item key on the right.
const char *const keyConversions[][2] = {
  { "TRACKNUMBER", "TRACK" },
  { "DATE", "YEAR" },
  { "ALBUMARTIST", "ALBUM ARTIST" },
  { "DISCNUMBER", "DISC" },
  { "REMIXER", "MIXARTIST" },
  { "RELEASESTATUS", "MUSICBRAINZ_ALBUMSTATUS" },
  { "RELEASETYPE", "MUSICBRAINZ_ALBUMTYPE" },
};

// Keys that would make the tag look like another tag's identifier.
const char *const forbiddenKeys[] = { "ID3", "TAG", "OGGS", "MP+" };

// Expects the key in upper case already; the comparison itself does not fold case.
bool isForbiddenKey(const String &upperKey)
{
  for(const char *key : forbiddenKeys) {
    if(upperKey == key)
      return true;
  }
  return false;
}

// The same for the bytes of a key, in any case, without making a string.
bool isForbiddenKeyData(const ByteVector &key)
{
  const char *bytes = key.data();
  for(const char *forbidden : forbiddenKeys) {
    const size_t size = std::strlen(forbidden);
    // Only a whole key is refused: "TAG" is, while "TAGS" has another length and passes.
    if(key.size() != size)
      continue;
    size_t i = 0;
    // Folds ASCII letters one byte at a time: 'o' is 111, less 32 is 79, which is 'O'. Other bytes
    // are compared as they are.
    while(i < size &&
          (bytes[i] >= 'a' && bytes[i] <= 'z' ? bytes[i] - 32 : bytes[i]) == forbidden[i])
      ++i;
    if(i == size)
      return true;
  }
  return false;
}

bool isKeyByte(unsigned int c) { return c >= 0x20 && c <= 0x7E; }

// The key check on the raw bytes of a parsed key.
bool isValidKeyData(const ByteVector &key)
{
  if(key.size() < minimumKeyLength || key.size() > maximumKeyLength)
    return false;
  for(unsigned char c : key) {
    if(!isKeyByte(c))
      return false;
  }
  return !isForbiddenKeyData(key);
}

String numberText(unsigned int n) { return String(std::to_string(n), String::Latin1); }

} // namespace

class APE::Tag::TagPrivate : public PooledRecord
{
public:
  Orvalo::File *file = nullptr;
  // Where the footer starts; a negative value means there is none, and read() then does nothing.
  long long footerLocation = -1;
  // render() is const yet updates this footer, which works because the constness of the tag does
  // not reach through the d pointer.
  Footer footer;
  ItemListMap itemListMap;
};

APE::Tag::Tag() : d(new TagPrivate) {}

APE::Tag::Tag(Orvalo::File *file, long long footerLocation) : d(new TagPrivate)
{
  d->file = file;
  d->footerLocation = footerLocation;
  read();
}

APE::Tag::~Tag() { delete d; }

ByteVector APE::Tag::fileIdentifier() { return Footer::fileIdentifier(); }

bool APE::Tag::checkKey(const String &key)
{
  // Counts string units, not bytes. For a key that passes the loop below the two are equal, since
  // it is pure ASCII.
  if(key.size() < minimumKeyLength || key.size() > maximumKeyLength)
    return false;
  // Checking the units rather than the UTF-8 bytes also refuses unpaired
  // surrogates, whose UTF-8 form is empty.
  for(wchar_t c : key) {
    if(!isKeyByte(static_cast<unsigned int>(c)))
      return false;
  }
  return !isForbiddenKey(key.upper());
}

Footer *APE::Tag::footer() const { return &d->footer; }

const ItemListMap &APE::Tag::itemListMap() const { return d->itemListMap; }

namespace {

// Joins several values with a space, so "A" and "B" read as "A B". The key has to be given in
// upper case, as the map stores it. A missing or empty item gives an empty string.
String joinedText(const ItemListMap &map, const char *key)
{
  const ItemListMap::ConstIterator it = map.find(key);
  if(it == map.end() || it->second.isEmpty())
    return String();
  return it->second.values().toString(" ");
}

unsigned int number(const ItemListMap &map, const char *key)
{
  const ItemListMap::ConstIterator it = map.find(key);
  if(it == map.end() || it->second.isEmpty())
    return 0;
  // No year or track is negative.  A number above 2^31 without a sign comes
  // back through the int as the unsigned value that setYear() wrote.
  const String text = it->second.toString();
  // A negative result counts as negative only if the text has a minus sign: "-5" gives 0, while
  // "4294967295" arrives as -1 and the cast turns it back into 4294967295.
  const int n = text.toInt();
  if(n < 0 && text.find("-") >= 0)
    return 0;
  return static_cast<unsigned int>(n);
}

} // namespace

String APE::Tag::title() const { return joinedText(d->itemListMap, "TITLE"); }
String APE::Tag::artist() const { return joinedText(d->itemListMap, "ARTIST"); }
String APE::Tag::album() const { return joinedText(d->itemListMap, "ALBUM"); }
String APE::Tag::comment() const { return joinedText(d->itemListMap, "COMMENT"); }
String APE::Tag::genre() const { return joinedText(d->itemListMap, "GENRE"); }
unsigned int APE::Tag::year() const { return number(d->itemListMap, "YEAR"); }
unsigned int APE::Tag::track() const { return number(d->itemListMap, "TRACK"); }

// These five setters rely on addValue() removing the old item before it looks at the new value,
// which is how an empty string deletes the item.
void APE::Tag::setTitle(const String &s) { addValue("TITLE", s, true); }
void APE::Tag::setArtist(const String &s) { addValue("ARTIST", s, true); }
void APE::Tag::setAlbum(const String &s) { addValue("ALBUM", s, true); }
void APE::Tag::setComment(const String &s) { addValue("COMMENT", s, true); }
void APE::Tag::setGenre(const String &s) { addValue("GENRE", s, true); }

void APE::Tag::setYear(unsigned int i)
{
  // Zero means "not set" and is what year() returns without an item, so no "0" text is stored for
  // it.
  if(i == 0)
    removeItem("YEAR");
  else
    addValue("YEAR", numberText(i), true);
}

void APE::Tag::setTrack(unsigned int i)
{
  if(i == 0)
    removeItem("TRACK");
  else
    addValue("TRACK", numberText(i), true);
}

bool APE::Tag::isEmpty() const { return d->itemListMap.isEmpty(); }

PropertyMap APE::Tag::properties() const
{
  PropertyMap properties;
  for(const auto &entry : d->itemListMap) {
    const String &key = entry.first;
    const Item &item = entry.second;
    if(item.type() != Item::Text || key.isEmpty()) {
      properties.unsupportedData().append(key);
      continue;
    }
    String propertyKey = key;
    for(const auto &conversion : keyConversions) {
      // Map keys are in upper case, so an exact comparison with the item key on the right of the
      // table is enough: YEAR becomes DATE. A key without an entry keeps its own name.
      if(key == conversion[1]) {
        propertyKey = conversion[0];
        break;
      }
    }
    properties.insert(propertyKey, item.values());
  }
  return properties;
}

// Works in three steps: rename property keys to item keys (DATE becomes YEAR), remove text items
// the map does not name, then store the values that differ. The renaming has to come first, or the
// second step would take the YEAR item for one that is no longer wanted.
PropertyMap APE::Tag::setProperties(const PropertyMap &origProperties)
{
  PropertyMap properties(origProperties);
  for(const auto &conversion : keyConversions) {
    if(properties.contains(conversion[0])) {
      // Copied before the erase, because the entry that holds the values goes away.
      const StringList values = properties[conversion[0]];
      properties.erase(conversion[0]);
      properties.insert(conversion[1], values);
    }
  }

  // Text items the map no longer names go; binary and locator items stay.
  StringList toRemove;
  // Keys are collected first and removed in a second loop, since erasing from the map while
  // walking it would invalidate the iterator.
  for(const auto &entry : d->itemListMap) {
    if(entry.second.type() == Item::Text && !entry.first.isEmpty() &&
       !properties.contains(entry.first))
      toRemove.append(entry.first);
  }
  for(const String &key : toRemove)
    removeItem(key);

  PropertyMap invalid;
  for(const auto &entry : properties) {
    const String &key = entry.first;
    const StringList &values = entry.second;
    if(!checkKey(key)) {
      invalid.insert(key, values);
      continue;
    }
    const ItemListMap::ConstIterator it = d->itemListMap.find(key.upper());
    // An item whose values are the same is left alone, so it keeps its key spelling and whatever
    // else it was read with.
    if(it != d->itemListMap.end() && it->second.values() == values)
      continue;
    if(values.isEmpty()) {
      removeItem(key);
      continue;
    }
    // The first value replaces the old item and the later ones are appended: "A", "B" becomes one
    // item with two values. An empty first value still clears the old item, and the next value
    // then starts a new one.
    bool first = true;
    for(const String &value : values) {
      addValue(key, value, first);
      first = false;
    }
  }
  return invalid;
}

void APE::Tag::removeUnsupportedProperties(const StringList &properties)
{
  for(const String &key : properties)
    removeItem(key);
}

void APE::Tag::addValue(const String &key, const String &value, bool replace)
{
  // Removal comes before the empty check, so an empty value with replace set deletes the item, and
  // without it changes nothing.
  if(replace)
    removeItem(key);
  if(value.isEmpty())
    return;

  const ItemListMap::Iterator it = d->itemListMap.find(key.upper());
  if(it != d->itemListMap.end() && it->second.type() == Item::Text)
    it->second.appendValue(value);
  else
    setItem(key, Item(key, value));
}

void APE::Tag::setData(const String &key, const ByteVector &value)
{
  removeItem(key);
  if(value.isEmpty())
    return;
  // setItem() refuses an invalid key, in which case nothing is stored.
  setItem(key, Item(key, value, true));
}

void APE::Tag::setItem(const String &key, const Item &item)
{
  if(!checkKey(key))
    return;
  // The map key serves for lookup and order only. render() asks the item for its bytes without
  // passing a key, so key should match the item's own key apart from case.
  d->itemListMap.insert(key.upper(), item);
}

void APE::Tag::removeItem(const String &key) { d->itemListMap.erase(key.upper()); }

ByteVector APE::Tag::render() const
{
  ByteVector data;
  unsigned int itemCount = 0;
  for(const auto &entry : d->itemListMap) {
    const ByteVector item = entry.second.render();
    // An item that renders to nothing is neither written nor counted, as parse() takes the
    // footer's count as the number of items to walk.
    if(!item.isEmpty()) {
      data.append(item);
      ++itemCount;
    }
  }

  // The footer is filled in before rendering because header and footer are both made from it. The
  // tag size covers items and footer but not the header: 100 bytes of items give 132, and 164
  // bytes are returned in all.
  d->footer.setItemCount(itemCount);
  d->footer.setTagSize(data.size() + Footer::size());
  d->footer.setHeaderPresent(true);

  return d->footer.renderHeader() + data + d->footer.renderFooter();
}

// Loads footer and items once, from the constructor. An unusable file, a negative location or a
// short footer leaves the tag empty.
void APE::Tag::read()
{
  Orvalo::File *file = d->file;
  if(!file || !file->isValid() || d->footerLocation < 0)
    return;

  file->seek(d->footerLocation, Orvalo::File::Beginning);
  const ByteVector footerData = file->readBlock(footerSize);
  if(footerData.size() < footerSize) {
    ORVALO_DEBUG("APE::Tag: the footer at ", d->footerLocation, " is cut short");
    return;
  }
  d->footer.setData(footerData);

  // The items and the header must lie in front of the footer's end.  A
  // footer whose sizes do not fit is kept as a bare footer so that callers
  // that replace or strip the tag touch only these 32 bytes.
  const long long tagEnd = d->footerLocation + footerSize;
  // The size counts back from the footer's end. With a footer at 1000 the tag ends at 1032; a size
  // of 232 puts the items at 800 and leaves 200 bytes to read.
  const long long tagSize = d->footer.tagSize();
  if(tagSize < footerSize || tagSize > tagEnd) {
    ORVALO_DEBUG("APE::Tag: the footer at ", d->footerLocation, " claims ", tagSize,
                 " bytes; kept as a bare footer");
    d->footer.setTagSize(footerSize);
    d->footer.setItemCount(0);
    d->footer.setHeaderPresent(false);
    return;
  }
  // The header lies outside the tag size and needs 32 bytes more. With tagEnd and tagSize both 200
  // the items fit but the header would start at -32, so only the flag is cleared and the items are
  // still read.
  if(d->footer.headerPresent() && tagSize + footerSize > tagEnd) {
    ORVALO_DEBUG("APE::Tag: no room for the header the footer at ", d->footerLocation,
                 " announces");
    d->footer.setHeaderPresent(false);
  }

  if(tagSize == footerSize)
    return;

  file->seek(tagEnd - tagSize, Orvalo::File::Beginning);
  parse(file->readBlock(static_cast<unsigned long>(tagSize - footerSize)));
}

void APE::Tag::parse(const ByteVector &data)
{
  if(data.size() < minimumItemSize || d->footer.itemCount() == 0)
    return;

  ByteReader r(data);
  for(unsigned int i = 0; i < d->footer.itemCount(); ++i) {
    // The count comes from the file and may be too high; running out of bytes ends the loop, and
    // items read so far stay.
    if(r.remaining() < minimumItemSize) {
      ORVALO_DEBUG("APE::Tag: ", r.remaining(), " bytes left for item ", i + 1, " of ",
                   d->footer.itemCount());
      break;
    }

    // The whole item, value included, must lie inside the data.
    const unsigned int start = r.position();
    const uint32_t valueLength = r.u32le();
    r.skip(4); // flags, read by the item
    const ByteVector key = r.bytesUntil('\0');
    // Moves over the value unread, so that a single check covers every field. An item with key
    // "Title" and a 5-byte value takes 4 + 4 + 5 + 1 + 5 = 19 bytes, and exactly those go to the
    // item's own parser.
    r.skip(valueLength);
    if(!r.ok()) {
      ORVALO_DEBUG("APE::Tag: item ", i + 1, " at ", start, " runs past the tag (value of ",
                   valueLength, " bytes)");
      break;
    }

    // The reader already stands behind the item, so skipping a bad key does not disturb the items
    // that follow.
    if(isValidKeyData(key)) {
      Item item;
      item.parse(data.mid(start, r.position() - start));
      d->itemListMap.insert(item.key().upper(), item);
    }
    else {
      ORVALO_DEBUG("APE::Tag: item ", i + 1, " has the invalid key \"", Debug::id(key),
                   "\"; skipped");
    }
  }
}

namespace {

// The bracketed names of the picture types, in type order.
const char *const coverNames[] = { "Other",
                                   "Icon",
                                   "Other Icon",
                                   "Front",
                                   "Back",
                                   "Leaflet",
                                   "Media",
                                   "Lead Artist",
                                   "Artist",
                                   "Conductor",
                                   "Band",
                                   "Composer",
                                   "Lyricist",
                                   "Recording Location",
                                   "During Recording",
                                   "During Performance",
                                   "Video Capture",
                                   "Fish",
                                   "Illustration",
                                   "Band Logo",
                                   "Publisher Logo" };
// Also the bound for types that can be stored, and the number of lists in pictures(): a new name
// needs no other change here, but the order must stay that of Picture::Type.
const int coverNameCount = sizeof coverNames / sizeof coverNames[0];

const String coverPrefix("COVER ART (");

// Takes a key in upper case. Empty brackets also pass; coverType() then finds no name and gives
// Other.
bool isCoverKey(const String &upperKey)
{
  return upperKey.startsWith(coverPrefix) && upperKey.size() > coverPrefix.size() &&
         upperKey[upperKey.size() - 1] == L')';
}

// type indexes the table directly and must be from 0 to coverNameCount - 1; 3 gives "Cover Art
// (Front)".
String coverKey(int type) { return "Cover Art (" + String(coverNames[type]) + ")"; }

Picture::Type coverType(const String &upperKey)
{
  // Cuts out the text between the brackets: "COVER ART (FRONT)" has 17 characters and the prefix
  // 11, so 17 - 11 - 1 = 5 are taken, "FRONT", which matches index 3.
  const String name = upperKey.substr(coverPrefix.size(), upperKey.size() - coverPrefix.size() - 1);
  for(int i = 0; i < coverNameCount; ++i) {
    if(name == String(coverNames[i]).upper())
      return static_cast<Picture::Type>(i);
  }
  return Picture::Other;
}

} // namespace

int APE::Tag::pictureFields()
{
  return Picture::TypeField | Picture::DescriptionField | Picture::DataField;
}

PictureList APE::Tag::pictures() const
{
  // In type order, which does not depend on how the keys are spelled.
  PictureList byType[coverNameCount];
  for(const auto &entry : std::as_const(d->itemListMap)) {
    const Item &item = entry.second;
    if(item.type() != Item::Binary || !isCoverKey(entry.first))
      continue;
    const ByteVector value = item.binaryData();
    Picture picture;
    picture.setType(coverType(entry.first));
    const int zero = value.find('\0');
    // Image data has zero bytes of its own, so a value that already starts as an image is not
    // split. Otherwise "cover.jpg", a zero and the image split at 9: nine bytes of description,
    // and data from byte 10.
    if(zero >= 0 && Picture::mimeTypeOf(value).isEmpty()) {
      picture.setDescription(String(value.mid(0, static_cast<unsigned int>(zero)), String::UTF8));
      picture.setData(value.mid(static_cast<unsigned int>(zero) + 1));
    }
    else
      picture.setData(value);
    picture.setMimeType(Picture::mimeTypeOf(picture.data()));
    if(!picture.isEmpty())
      byType[picture.type()].append(picture);
  }
  PictureList list;
  // The map sorts BACK before FRONT; joining the lists by type puts Front (3) ahead of Back (4).
  for(const PictureList &pictures : byType)
    list.append(pictures);
  return list;
}

PictureList APE::Tag::setPictures(const PictureList &pictures)
{
  StringList covers;
  for(const auto &entry : std::as_const(d->itemListMap)) {
    if(entry.second.type() == Item::Binary && isCoverKey(entry.first))
      covers.append(entry.first);
  }
  // Only binary covers are dropped. A text or locator item under a cover key stays, and the check
  // below then refuses a picture for that key.
  for(const String &key : covers)
    d->itemListMap.erase(key);

  PictureList unstored;
  for(const Picture &picture : pictures) {
    // A type outside the table is stored as Other; the difference is reported through the kept
    // mask below.
    const int type = picture.type() >= 0 && picture.type() < coverNameCount ? picture.type() : 0;
    const String key = coverKey(type);
    if(picture.isEmpty() || d->itemListMap.contains(key.upper())) {
      unstored.append(picture);
      continue;
    }
    ByteVector value = picture.description().data(String::UTF8);
    // Written even without a description, so that pictures() finds an empty description at 0 and
    // the image right behind it.
    value.append('\0');
    value.append(picture.data());
    setData(key, value);

    // Collects the fields that pictures() will give back; whatever else the picture has set is
    // returned to the caller as lost. A MIME type counts as kept when it is the one the image
    // bytes show, since reading derives it again.
    int kept = pictureFields();
    if(type != picture.type())
      kept &= ~Picture::TypeField;
    if(picture.mimeType().upper() == Picture::mimeTypeOf(picture.data()).upper())
      kept |= Picture::MimeTypeField;
    const Picture lost = picture.without(kept);
    if(lost.fieldsSet() != 0)
      unstored.append(lost);
  }
  return unstored;
}
