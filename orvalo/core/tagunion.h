#ifndef ORVALO_CORE_TAGUNION_H
#define ORVALO_CORE_TAGUNION_H

#include "orvalo/core/export.h"
#include "orvalo/core/tag.h"

namespace Orvalo {

//! Several tags of one file shown as one: reads answer from the first tag, in
//! slot order 0, 1, 2, that has a value; writes go to every tag present.  The
//! union owns the tags in its three slots.
class ORVALO_EXPORT TagUnion : public Tag
{
public:
  //! A union of up to three tags, which it owns; null slots stay empty.
  TagUnion(Tag *first = nullptr, Tag *second = nullptr, Tag *third = nullptr);
  ~TagUnion() override;

  TagUnion(const TagUnion &) = delete;
  TagUnion &operator=(const TagUnion &) = delete;

  //! The tag in slot index, or null (also for an index outside 0..2).
  Tag *operator[](int index) const;
  //! The tag in slot \a index, or null; as operator[].
  Tag *tag(int index) const;

  //! Deletes the tag in the slot and takes ownership of tag, which may be
  //! null.  A tag given with an index outside 0..2 is deleted.
  void set(int index, Tag *tag);

  //! The slot's tag as a T, first storing a new T in an empty slot when
  //! create is true.  Null for an empty slot, or one holding another type.
  template <class T>
  T *access(int index, bool create)
  {
    if(create && index >= 0 && index < slotCount && !tag(index))
      set(index, new T);
    return dynamic_cast<T *>(tag(index));
  }

  String title() const override;
  String artist() const override;
  String album() const override;
  String comment() const override;
  String genre() const override;
  unsigned int year() const override;
  unsigned int track() const override;

  void setTitle(const String &s) override;
  void setArtist(const String &s) override;
  void setAlbum(const String &s) override;
  void setComment(const String &s) override;
  void setGenre(const String &s) override;
  void setYear(unsigned int i) override;
  void setTrack(unsigned int i) override;

  //! True when every tag present is empty.
  bool isEmpty() const override;

  //! The map of the first non-empty tag; the maps are never merged.
  PropertyMap properties() const override;
  //! Passed to every tag present.
  void removeUnsupportedProperties(const StringList &properties) override;

private:
  static constexpr int slotCount = 3;

  class TagUnionPrivate;
  TagUnionPrivate *d;
};

} // namespace Orvalo

#endif
