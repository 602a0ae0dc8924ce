/*
 * Holds the APE and ID3v1 tag objects in two fixed slots of a union and passes edits on to them.
 * Edits and strip() change the objects in memory; the file changes when save() renders them and
 * gives the bytes to endTags.
 */
#include "orvalo/ape/apefiletags_p.h"

#include "orvalo/ape/apetag.h"
#include "orvalo/core/file.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/id3v1/id3v1tag.h"

using namespace Orvalo;

namespace {

enum {
  APEIndex = 0,
  ID3v1Index = 1
};

} // namespace

APE::Tag *APE::FileTags::ape(bool create) { return tag.access<Tag>(APEIndex, create); }

ID3v1::Tag *APE::FileTags::id3v1(bool create) { return tag.access<ID3v1::Tag>(ID3v1Index, create); }

void APE::FileTags::setAPE(Tag *t) { tag.set(APEIndex, t); }

void APE::FileTags::setID3v1(ID3v1::Tag *t) { tag.set(ID3v1Index, t); }

PropertyMap APE::FileTags::setProperties(const PropertyMap &properties)
{
  // An ID3v1 tag is filled if there is one but not created. The qualified call runs the base class
  // version, and its result is dropped because the APE tag's answer is the one reported.
  if(auto *v1 = id3v1())
    v1->Orvalo::Tag::setProperties(properties);
  return ape(true)->setProperties(properties);
}

PictureList APE::FileTags::pictures() const
{
  if(const auto *t = dynamic_cast<const Tag *>(tag[APEIndex]))
    return t->pictures();
  return PictureList();
}

PictureList APE::FileTags::setPictures(const PictureList &pictures)
{
  return ape(true)->setPictures(pictures);
}

bool APE::FileTags::save(Orvalo::File *file)
{
  // The APE tag goes in front of the ID3v1 block; empty tags are not
  // written.
  ID3v1::Tag *v1 = id3v1();
  Tag *t = ape();
  // A missing or empty tag becomes an empty vector, which write() takes as removal.
  return endTags.write(file, t && !t->isEmpty() ? t->render() : ByteVector(),
                       v1 && !v1->isEmpty() ? v1->render() : ByteVector());
}

void APE::FileTags::strip(bool apeTag, bool id3v1Tag)
{
  if(id3v1Tag)
    tag.set(ID3v1Index, nullptr);
  if(apeTag)
    tag.set(APEIndex, nullptr);
  if(!id3v1())
    ape(true);
}
