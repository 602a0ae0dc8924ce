/*
 * Supplies the format-independent half of a tag, built on the virtual getters and setters that
 * each format implements. properties() turns non-empty fields into a map, and setProperties() does
 * the reverse and hands back what it could not store. duplicate() copies field by field between
 * two tags, whatever their formats.
 */
#include "orvalo/core/tag.h"

#include "orvalo/core/poolallocator.h"

namespace Orvalo {

namespace {

// A year or track number from a property value; negative numbers are not
// years or track numbers and are left unstored.
bool toUnsignedNumber(const String &s, unsigned int &number)
{
  // number is written only on success. "2004-05-01" is not wholly a number, so it fails here and
  // stays in the map that setProperties() returns.
  bool ok = false;
  const int n = s.toInt(&ok);
  if(!ok || n < 0)
    return false;
  number = static_cast<unsigned int>(n);
  return true;
}

} // namespace

Tag::Tag() = default;

void *Tag::operator new(std::size_t size) { return allocatePooled(size); }

// Because the destructor is virtual, size is that of the derived object, matching what operator
// new was given.
void Tag::operator delete(void *block, std::size_t size) noexcept { releasePooled(block, size); }

Tag::~Tag() = default;

bool Tag::isEmpty() const
{
  return title().isEmpty() && artist().isEmpty() && album().isEmpty() && comment().isEmpty() &&
         genre().isEmpty() && year() == 0 && track() == 0;
}

PropertyMap Tag::properties() const
{
  PropertyMap map;
  const struct
  {
    const char *key;
    String value;
  } texts[] = {
    { "TITLE", title() },     { "ARTIST", artist() }, { "ALBUM", album() },
    { "COMMENT", comment() }, { "GENRE", genre() },
  };
  for(const auto &t : texts) {
    if(!t.value.isEmpty())
      map[t.key].append(t.value);
  }
  if(year() != 0)
    map["DATE"].append(String::number(static_cast<int>(year())));
  if(track() != 0)
    map["TRACKNUMBER"].append(String::number(static_cast<int>(track())));
  return map;
}

PropertyMap Tag::setProperties(const PropertyMap &origProps)
{
  // Work on a copy: it becomes the return value, and the front() calls below need at least one
  // value under each key found.
  PropertyMap props(origProps);
  props.removeEmpty();
  StringList stored;

  const struct
  {
    const char *key;
    void (Tag::*set)(const String &);
  } texts[] = {
    { "TITLE", &Tag::setTitle },     { "ARTIST", &Tag::setArtist }, { "ALBUM", &Tag::setAlbum },
    { "COMMENT", &Tag::setComment }, { "GENRE", &Tag::setGenre },
  };
  // An absent key clears its field, so the map replaces the basic fields instead of merging into
  // them.
  for(const auto &t : texts) {
    if(props.contains(t.key)) {
      (this->*t.set)(props[t.key].front());
      stored.append(t.key);
    }
    else
      (this->*t.set)(String());
  }

  const struct
  {
    const char *key;
    void (Tag::*set)(unsigned int);
  } numbers[] = {
    { "DATE", &Tag::setYear },
    { "TRACKNUMBER", &Tag::setTrack },
  };
  for(const auto &n : numbers) {
    unsigned int value = 0;
    if(props.contains(n.key) && toUnsignedNumber(props[n.key].front(), value)) {
      (this->*n.set)(value);
      stored.append(n.key);
    }
    else
      (this->*n.set)(0);
  }

  // Only the first value of a stored key was used. ARTIST with "A" and "B" stores "A" and returns
  // ARTIST with "B"; a key with a single value is dropped entirely.
  for(auto it = stored.begin(); it != stored.end(); ++it) {
    StringList &values = props[*it];
    if(values.size() == 1)
      props.erase(*it);
    else
      values.erase(values.begin());
  }
  return props;
}

void Tag::removeUnsupportedProperties(const StringList &) {}

void Tag::duplicate(const Tag *source, Tag *target, bool overwrite)
{
  if(!source || !target)
    return;
  // Overwriting also copies empty fields, so it can clear values in the target.
  if(overwrite) {
    target->setTitle(source->title());
    target->setArtist(source->artist());
    target->setAlbum(source->album());
    target->setComment(source->comment());
    target->setGenre(source->genre());
    target->setYear(source->year());
    target->setTrack(source->track());
    return;
  }
  // Each field is decided separately, so a target with a title but no album keeps its title and
  // gains the source's album.
  if(target->title().isEmpty())
    target->setTitle(source->title());
  if(target->artist().isEmpty())
    target->setArtist(source->artist());
  if(target->album().isEmpty())
    target->setAlbum(source->album());
  if(target->comment().isEmpty())
    target->setComment(source->comment());
  if(target->genre().isEmpty())
    target->setGenre(source->genre());
  if(target->year() == 0)
    target->setYear(source->year());
  if(target->track() == 0)
    target->setTrack(source->track());
}

} // namespace Orvalo
