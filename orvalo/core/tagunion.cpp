/*
 * Presents up to three tags as one. Text and number getters search the slots in order and take the
 * first value that is set, while setters write to every tag present. Slot order is therefore the
 * reading priority. The union owns its tags and deletes them when they are replaced or when it is
 * destroyed.
 */
#include "orvalo/core/tagunion.h"

#include "orvalo/core/propertymap.h"
#include "orvalo/core/recordpool_p.h"

using namespace Orvalo;

class TagUnion::TagUnionPrivate : public PooledRecord
{
public:
  // A null slot means no tag there, and every loop over the slots has to allow for it.
  Tag *tags[slotCount] = { nullptr, nullptr, nullptr };

  // Empty values are skipped, so a title missing from slot 0 is still found in slot 1.
  String firstText(String (Tag::*get)() const) const
  {
    for(Tag *t : tags) {
      if(t) {
        const String s = (t->*get)();
        if(!s.isEmpty())
          return s;
      }
    }
    return String();
  }

  unsigned int firstNumber(unsigned int (Tag::*get)() const) const
  {
    for(Tag *t : tags) {
      if(t) {
        const unsigned int n = (t->*get)();
        if(n != 0)
          return n;
      }
    }
    return 0;
  }

  // Callers name Value explicitly for texts: deduction would get const String & from the setter
  // but String from the argument, and fail.
  template <class Value>
  void setAll(void (Tag::*set)(Value), Value v)
  {
    for(Tag *t : tags) {
      if(t)
        (t->*set)(v);
    }
  }
};

// Takes ownership, so a tag must not be passed for two slots; the destructor deletes each slot.
TagUnion::TagUnion(Tag *first, Tag *second, Tag *third) : d(new TagUnionPrivate)
{
  d->tags[0] = first;
  d->tags[1] = second;
  d->tags[2] = third;
}

TagUnion::~TagUnion()
{
  for(Tag *t : d->tags)
    delete t;
  delete d;
}

Tag *TagUnion::operator[](int index) const { return tag(index); }

Tag *TagUnion::tag(int index) const
{
  if(index < 0 || index >= slotCount)
    return nullptr;
  return d->tags[index];
}

void TagUnion::set(int index, Tag *tag)
{
  // Ownership passes to the union even when the index is out of range, so the tag is deleted here.
  if(index < 0 || index >= slotCount) {
    delete tag;
    return;
  }
  // Storing the tag already held must stop here, or the delete below would destroy it and leave
  // the slot dangling.
  if(d->tags[index] == tag)
    return;
  delete d->tags[index];
  d->tags[index] = tag;
}

String TagUnion::title() const { return d->firstText(&Tag::title); }
String TagUnion::artist() const { return d->firstText(&Tag::artist); }
String TagUnion::album() const { return d->firstText(&Tag::album); }
String TagUnion::comment() const { return d->firstText(&Tag::comment); }
String TagUnion::genre() const { return d->firstText(&Tag::genre); }
unsigned int TagUnion::year() const { return d->firstNumber(&Tag::year); }
unsigned int TagUnion::track() const { return d->firstNumber(&Tag::track); }

void TagUnion::setTitle(const String &s) { d->setAll<const String &>(&Tag::setTitle, s); }
void TagUnion::setArtist(const String &s) { d->setAll<const String &>(&Tag::setArtist, s); }
void TagUnion::setAlbum(const String &s) { d->setAll<const String &>(&Tag::setAlbum, s); }
void TagUnion::setComment(const String &s) { d->setAll<const String &>(&Tag::setComment, s); }
void TagUnion::setGenre(const String &s) { d->setAll<const String &>(&Tag::setGenre, s); }
void TagUnion::setYear(unsigned int i) { d->setAll<unsigned int>(&Tag::setYear, i); }
void TagUnion::setTrack(unsigned int i) { d->setAll<unsigned int>(&Tag::setTrack, i); }

bool TagUnion::isEmpty() const
{
  for(Tag *t : d->tags) {
    if(t && !t->isEmpty())
      return false;
  }
  return true;
}

PropertyMap TagUnion::properties() const
{
  // The whole map comes from the first non-empty tag; unlike the single getters, fields it lacks
  // are not filled from later slots.
  for(Tag *t : d->tags) {
    if(t && !t->isEmpty())
      return t->properties();
  }
  return PropertyMap();
}

void TagUnion::removeUnsupportedProperties(const StringList &properties)
{
  for(Tag *t : d->tags) {
    if(t)
      t->removeUnsupportedProperties(properties);
  }
}
