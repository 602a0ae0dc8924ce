/*
 * Keeps an ASF tag in memory as a few plain strings plus a map from attribute name to a list of
 * values, and offers it in three views: the basic fields, a property map and a picture list.
 * Album, genre, year and track, the translated properties and the pictures all end in the same
 * attribute map, so a change through one view shows in the others. A static table translates
 * attribute names to property keys and back. Both setProperties() and setPictures() hand back what
 * they could not store.
 */
#include "orvalo/asf/asftag.h"

#include "orvalo/core/lastingstring_p.h"
#include "orvalo/core/map.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"

#include <utility>

namespace Orvalo {
namespace ASF {

namespace {

// Each name and each key stands here once, which keeps the two lookups exact inverses; a new row
// has to keep that. A key must also differ from the four held as strings, since setProperties()
// looks in this table first.
const char *const keyTranslation[][2] = {
  { "WM/AlbumTitle", "ALBUM" },
  { "WM/AlbumArtist", "ALBUMARTIST" },
  { "WM/Composer", "COMPOSER" },
  { "WM/Writer", "LYRICIST" },
  { "WM/Conductor", "CONDUCTOR" },
  { "WM/ModifiedBy", "REMIXER" },
  { "WM/Year", "DATE" },
  { "WM/OriginalReleaseYear", "ORIGINALDATE" },
  { "WM/Producer", "PRODUCER" },
  { "WM/ContentGroupDescription", "WORK" },
  { "WM/SubTitle", "SUBTITLE" },
  { "WM/SetSubTitle", "DISCSUBTITLE" },
  { "WM/TrackNumber", "TRACKNUMBER" },
  { "WM/PartOfSet", "DISCNUMBER" },
  { "WM/Genre", "GENRE" },
  { "WM/BeatsPerMinute", "BPM" },
  { "WM/Mood", "MOOD" },
  { "WM/ISRC", "ISRC" },
  { "WM/Lyrics", "LYRICS" },
  { "WM/Media", "MEDIA" },
  { "WM/Publisher", "LABEL" },
  { "WM/CatalogNo", "CATALOGNUMBER" },
  { "WM/Barcode", "BARCODE" },
  { "WM/EncodedBy", "ENCODEDBY" },
  { "WM/AlbumSortOrder", "ALBUMSORT" },
  { "WM/AlbumArtistSortOrder", "ALBUMARTISTSORT" },
  { "WM/ArtistSortOrder", "ARTISTSORT" },
  { "WM/TitleSortOrder", "TITLESORT" },
  { "WM/Script", "SCRIPT" },
  { "WM/Language", "LANGUAGE" },
  { "WM/ARTISTS", "ARTISTS" },
  { "ASIN", "ASIN" },
  { "MusicBrainz/Track Id", "MUSICBRAINZ_TRACKID" },
  { "MusicBrainz/Artist Id", "MUSICBRAINZ_ARTISTID" },
  { "MusicBrainz/Album Id", "MUSICBRAINZ_ALBUMID" },
  { "MusicBrainz/Album Artist Id", "MUSICBRAINZ_ALBUMARTISTID" },
  { "MusicBrainz/Album Release Country", "RELEASECOUNTRY" },
  { "MusicBrainz/Album Status", "RELEASESTATUS" },
  { "MusicBrainz/Album Type", "RELEASETYPE" },
  { "MusicBrainz/Release Group Id", "MUSICBRAINZ_RELEASEGROUPID" },
  { "MusicBrainz/Release Track Id", "MUSICBRAINZ_RELEASETRACKID" },
  { "MusicBrainz/Work Id", "MUSICBRAINZ_WORKID" },
  { "MusicIP/PUID", "MUSICIP_PUID" },
  { "Acoustid/Id", "ACOUSTID_ID" },
  { "Acoustid/Fingerprint", "ACOUSTID_FINGERPRINT" },
};

const char *const pictureName = "WM/Picture";

// The translation table both ways, built once: a scan looks up every
// attribute name.  Never destroyed, like the records of its values.
const Map<String, String> &translationOf(bool toKey)
{
  static const Map<String, String> &toKeys = *[] {
    auto *m = new Map<String, String>;
    for(const auto &pair : keyTranslation)
      m->insert(pair[0], lastingString(pair[1]));
    return m;
  }();
  static const Map<String, String> &toNames = *[] {
    auto *m = new Map<String, String>;
    for(const auto &pair : keyTranslation)
      m->insert(pair[1], lastingString(pair[0]));
    return m;
  }();
  return toKey ? toKeys : toNames;
}

String propertyKeyOf(const String &name) { return translationOf(true).value(name); }

String attributeNameOf(const String &key) { return translationOf(false).value(key); }

// The text of an attribute as a property value: numbers as decimal text.
String valueText(const Attribute &a)
{
  switch(a.type()) {
  case Attribute::DWordType:
  case Attribute::QWordType:
  case Attribute::WordType: {
    unsigned long long n = a.toULongLong();
    std::string digits;
    // Runs at least once so that 0 yields a digit; 128 is built from the back as 8, 28, 128.
    do {
      digits.insert(digits.begin(), static_cast<char>('0' + n % 10));
      n /= 10;
    } while(n);
    return String(digits);
  }
  case Attribute::BoolType:
    return a.toBool() ? "1" : "0";
  default:
    return a.toString();
  }
}

} // namespace

class Tag::TagPrivate
{
public:
  String title;
  String artist;
  String copyright;
  String comment;
  String rating;
  // A list in here may be empty, since attributeListMap() gives out the map for direct changes;
  // firstText() and track() check for that.
  AttributeListMap attributes;

  String firstText(const String &name) const
  {
    const auto it = attributes.find(name);
    if(it == attributes.end() || it->second.isEmpty())
      return String();
    return it->second.front().toString();
  }
};

Tag::Tag() : d(new TagPrivate()) {}

Tag::~Tag() { delete d; }

String Tag::title() const { return d->title; }

String Tag::artist() const { return d->artist; }

String Tag::album() const { return d->firstText("WM/AlbumTitle"); }

String Tag::comment() const { return d->comment; }

String Tag::genre() const { return d->firstText("WM/Genre"); }

String Tag::copyright() const { return d->copyright; }

String Tag::rating() const { return d->rating; }

unsigned int Tag::year() const
{
  const int year = d->firstText("WM/Year").toInt();
  // Negative numbers become 0 instead of wrapping to a large unsigned value.
  return year > 0 ? static_cast<unsigned int>(year) : 0;
}

unsigned int Tag::track() const
{
  // The first name with a value decides, even when its text has no leading digits and gives 0; the
  // second is tried only when the first has none.
  for(const char *name : { "WM/TrackNumber", "WM/Track" }) {
    const auto it = d->attributes.find(name);
    if(it == d->attributes.end() || it->second.isEmpty())
      continue;
    const Attribute &a = it->second.front();
    if(a.type() == Attribute::DWordType || a.type() == Attribute::QWordType ||
       a.type() == Attribute::WordType)
      return a.toUInt();
    // "7/12" reads as 7.
    const String text = a.toString();
    unsigned int n = 0;
    // Stops at the first non-digit or after nine significant digits: n is at most 99,999,999
    // before a step, so it ends at 999,999,999 at most and cannot overflow.
    for(unsigned int i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 100000000;
        ++i)
      n = n * 10 + static_cast<unsigned int>(text[i] - '0');
    return n;
  }
  return 0;
}

void Tag::setTitle(const String &value) { d->title = value; }

void Tag::setArtist(const String &value) { d->artist = value; }

void Tag::setCopyright(const String &value) { d->copyright = value; }

void Tag::setComment(const String &value) { d->comment = value; }

void Tag::setRating(const String &value) { d->rating = value; }

// Replaces all values of the name by one text; an empty string removes the name, so no blank
// attribute is left behind.
void Tag::setAlbum(const String &value)
{
  if(value.isEmpty())
    removeItem("WM/AlbumTitle");
  else
    setAttribute("WM/AlbumTitle", Attribute(value));
}

void Tag::setGenre(const String &value)
{
  if(value.isEmpty())
    removeItem("WM/Genre");
  else
    setAttribute("WM/Genre", Attribute(value));
}

void Tag::setYear(unsigned int value)
{
  if(value == 0)
    removeItem("WM/Year");
  else
    setAttribute("WM/Year", Attribute(String::number(static_cast<int>(value))));
}

// The old value goes as a whole, so setting 8 over "7/12" leaves "8" without the total.
void Tag::setTrack(unsigned int value)
{
  if(value == 0)
    removeItem("WM/TrackNumber");
  else
    setAttribute("WM/TrackNumber", Attribute(String::number(static_cast<int>(value))));
}

bool Tag::isEmpty() const
{
  return Orvalo::Tag::isEmpty() && d->copyright.isEmpty() && d->rating.isEmpty() &&
         d->attributes.isEmpty();
}

AttributeListMap &Tag::attributeListMap() { return d->attributes; }

const AttributeListMap &Tag::attributeListMap() const { return d->attributes; }

bool Tag::contains(const String &name) const { return d->attributes.contains(name); }

void Tag::removeItem(const String &name) { d->attributes.erase(name); }

AttributeList Tag::attribute(const String &name) const { return d->attributes.value(name); }

void Tag::setAttribute(const String &name, const Attribute &attribute)
{
  d->attributes.insert(name, AttributeList{ attribute });
}

void Tag::setAttribute(const String &name, const AttributeList &values)
{
  if(values.isEmpty())
    d->attributes.erase(name);
  else
    d->attributes.insert(name, values);
}

void Tag::addAttribute(const String &name, const Attribute &attribute)
{
  d->attributes[name].append(attribute);
}

// Walks the strings first, then the attribute map; the rating has no key and appears in neither
// part of the result.
PropertyMap Tag::properties() const
{
  PropertyMap map;
  const std::pair<const char *, const String *> strings[] = {
    { "TITLE", &d->title },
    { "ARTIST", &d->artist },
    { "COPYRIGHT", &d->copyright },
    { "COMMENT", &d->comment },
  };
  for(const auto &s : strings) {
    if(!s.second->isEmpty())
      map.insert(s.first, StringList(*s.second));
  }
  for(const auto &entry : d->attributes) {
    const String key = propertyKeyOf(entry.first);
    // These untranslated names are what removeUnsupportedProperties() takes to delete them.
    if(key.isEmpty()) {
      map.unsupportedData().append(entry.first);
      continue;
    }
    StringList values;
    for(const Attribute &a : entry.second)
      values.append(valueText(a));
    if(!values.isEmpty())
      map.insert(key, values);
  }
  return map;
}

// Works in two passes over the properties: the first clears what the new map lacks or gives as an
// empty list, the second stores what it holds. Attributes with untranslated names and the rating
// stay as they are.
PropertyMap Tag::setProperties(const PropertyMap &properties)
{
  const std::pair<const char *, String *> strings[] = {
    { "TITLE", &d->title },
    { "ARTIST", &d->artist },
    { "COMMENT", &d->comment },
    { "COPYRIGHT", &d->copyright },
  };

  // Taken before anything changes, because the second pass compares against the old values.
  const PropertyMap current = this->properties();
  for(const auto &entry : current) {
    if(properties.contains(entry.first) && !properties[entry.first].isEmpty())
      continue;
    bool string = false;
    for(const auto &s : strings) {
      if(entry.first == s.first) {
        s.second->clear();
        string = true;
      }
    }
    // A current key that is not one of the four strings came from the table, so its attribute name
    // is found.
    if(!string)
      removeItem(attributeNameOf(entry.first));
  }

  PropertyMap ignored;
  for(const auto &entry : properties) {
    const String name = attributeNameOf(entry.first);
    if(!name.isEmpty()) {
      // Values given back unchanged keep their attributes, with their types,
      // streams and languages.
      if(current.contains(entry.first) && current[entry.first] == entry.second)
        continue;
      AttributeList values;
      for(const String &value : entry.second)
        values.append(Attribute(value));
      setAttribute(name, values);
      continue;
    }
    bool string = false;
    for(const auto &s : strings) {
      // Each of these fields holds one string, so several values are joined: "A" and "B" become "A
      // B".
      if(entry.first == s.first) {
        *s.second = entry.second.toString(" ");
        string = true;
      }
    }
    if(!string)
      ignored.insert(entry.first, entry.second);
  }
  return ignored;
}

void Tag::removeUnsupportedProperties(const StringList &properties)
{
  for(const String &name : properties)
    removeItem(name);
}

int Tag::pictureFields()
{
  return Orvalo::Picture::TypeField | Orvalo::Picture::MimeTypeField |
         Orvalo::Picture::DescriptionField | Orvalo::Picture::DataField;
}

PictureList Tag::pictures() const
{
  PictureList result;
  for(const Attribute &a : d->attributes.value(pictureName)) {
    const Picture p = a.toPicture();
    // An attribute of this name that yields no valid picture is left out of the result, yet stays
    // in the map.
    if(!p.isValid())
      continue;
    result.append(Orvalo::Picture(p.picture(), p.mimeType(),
                                  static_cast<Orvalo::Picture::Type>(p.type()), p.description()));
  }
  return result;
}

// The result mixes two kinds: whole pictures that were refused, and stored ones reduced to the
// fields that were lost, so a returned entry does not always mean that its image is missing.
PictureList Tag::setPictures(const PictureList &pictures)
{
  PictureList rejected;
  AttributeList values;
  for(const Orvalo::Picture &picture : pictures) {
    // The type is one byte.
    if(picture.data().isEmpty() || picture.type() < 0 || picture.type() > 0xFF) {
      rejected.append(picture);
      continue;
    }
    Picture p;
    p.setType(static_cast<Picture::Type>(picture.type()));
    p.setMimeType(picture.mimeType());
    p.setDescription(picture.description());
    p.setPicture(picture.data());
    values.append(Attribute(p));
    // Takes away what the attribute holds; anything left, such as a width, has no place in it and
    // is reported.
    const Orvalo::Picture lost = picture.without(pictureFields());
    if(lost.fieldsSet())
      rejected.append(lost);
  }
  // Runs even when every picture was refused; the empty list then removes the old ones.
  setAttribute(pictureName, values);
  return rejected;
}

} // namespace ASF
} // namespace Orvalo
