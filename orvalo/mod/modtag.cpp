/*
 * Stores the title, comment and tracker name of a module and maps them to and from a property map.
 * The plain setters and setProperties() change the same three strings, in memory only; a file's
 * save() picks them up from here. Fields that modules lack have getters returning empty values and
 * setters that ignore their argument.
 */
#include "orvalo/mod/modtag.h"

#include "orvalo/core/propertymap.h"
#include "orvalo/core/string.h"
#include "orvalo/core/stringlist.h"

using namespace Orvalo;
using namespace Orvalo::Mod;

class Mod::Tag::TagPrivate
{
public:
  String title;
  String comment;
  String trackerName;
};

Mod::Tag::Tag() : d(new TagPrivate) {}

Mod::Tag::~Tag() { delete d; }

String Mod::Tag::title() const { return d->title; }

String Mod::Tag::artist() const { return String(); }

String Mod::Tag::album() const { return String(); }

String Mod::Tag::comment() const { return d->comment; }

String Mod::Tag::genre() const { return String(); }

unsigned int Mod::Tag::year() const { return 0; }

unsigned int Mod::Tag::track() const { return 0; }

String Mod::Tag::trackerName() const { return d->trackerName; }

void Mod::Tag::setTitle(const String &title) { d->title = title; }

void Mod::Tag::setArtist(const String &) {}

void Mod::Tag::setAlbum(const String &) {}

void Mod::Tag::setComment(const String &comment) { d->comment = comment; }

void Mod::Tag::setGenre(const String &) {}

void Mod::Tag::setYear(unsigned int) {}

void Mod::Tag::setTrack(unsigned int) {}

void Mod::Tag::setTrackerName(const String &trackerName) { d->trackerName = trackerName; }

PropertyMap Mod::Tag::properties() const
{
  PropertyMap map;
  map.insert("TITLE", StringList(d->title));
  map.insert("COMMENT", StringList(d->comment));
  // Leaving the key out loses nothing on a round trip: setProperties() clears a field whose key is
  // missing.
  if(!d->trackerName.isEmpty())
    map.insert("TRACKERNAME", StringList(d->trackerName));
  return map;
}

PropertyMap Mod::Tag::setProperties(const PropertyMap &properties)
{
  PropertyMap rest(properties);
  // Keys without values have to go first, because values[0] below needs at least one entry.
  rest.removeEmpty();

  const char *const keys[] = { "TITLE", "COMMENT", "TRACKERNAME" };
  String *const fields[] = { &d->title, &d->comment, &d->trackerName };
  for(int i = 0; i < 3; ++i) {
    if(!rest.contains(keys[i])) {
      // A map holding only "TITLE" therefore also wipes the comment and the tracker name.
      fields[i]->clear();
      continue;
    }
    StringList &values = rest[keys[i]];
    *fields[i] = values[0];
    // With "TITLE" = { "A", "B" }, "A" becomes the title and { "B" } stays in the returned map.
    if(values.size() == 1)
      rest.erase(keys[i]);
    else
      values.erase(values.begin());
  }
  return rest;
}
