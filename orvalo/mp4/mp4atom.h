#ifndef ORVALO_MP4_MP4ATOM_H
#define ORVALO_MP4_MP4ATOM_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/list.h"

#include <cstddef>

namespace Orvalo {

class File;

namespace MP4 {

//! The data type word of a "data" atom: what its payload holds.
enum AtomDataType : int {
  //! Binary; the item gives it its meaning.
  DataImplicit = 0,
  DataUTF8 = 1,
  DataGIF = 12,
  DataJPEG = 13,
  DataPNG = 14,
  //! A big-endian signed integer of 1, 2, 4 or 8 bytes.
  DataInteger = 21,
  DataBMP = 27,
  //! Not set: a free-form item picks its type from its value when rendered.
  DataUndefined = 255
};

class Atom;
class AtomSource;
//! Atoms in file order.
typedef List<Atom *> AtomList;

//! One atom (box) of an MP4 file, and for container types its children.
/*!
 * The header is a 32-bit big-endian size counting the whole atom and a
 * four-character type; size 1 means a 64-bit size follows the type, size 0
 * that the atom runs to the end of the file.  Only the types in containers
 * are descended into; every other atom is a leaf whose content stays in the
 * file.
 *
 * An atom that cannot be right has length 0 and makes the file that holds it
 * invalid: a header cut short, a size smaller than its header, a child that
 * reaches past the end of its parent, size 0 below the top level, or containers nested deeper than
 * maxDepth.  The walk over children stops at such an atom, so no input makes
 * it spin.
 */
class ORVALO_EXPORT Atom
{
public:
  //! Parses the atom at the file's current position and leaves the position
  //! behind it.
  explicit Atom(Orvalo::File *file);
  virtual ~Atom();

  Atom(const Atom &) = delete;
  Atom &operator=(const Atom &) = delete;

  //! Atoms come from the library's per-thread pool of small blocks: a file
  //! has dozens of them.
  static void *operator new(std::size_t size);
  //! Gives back a block from operator new() of the same \a size.
  static void operator delete(void *block, std::size_t size) noexcept;

  //! File position of the atom's first byte.
  long offset() const;
  //! The whole atom's size; 0 for an atom that failed to parse.
  long length() const;
  //! 8, or 16 for an atom with a 64-bit size.
  unsigned int headerSize() const;
  //! The four type bytes.
  ByteVector name() const;
  //! The children of a container, in file order (owned by the atom).
  const AtomList &children() const;

  //! With \a name1 null this atom; otherwise the first child named \a name1,
  //! searched further with the remaining names (only the first child of a
  //! name is followed); null when there is none.
  Atom *find(const char *name1, const char *name2 = nullptr, const char *name3 = nullptr,
             const char *name4 = nullptr);
  //! The children named \a name in order; with \a recursive each child's own
  //! matches follow right after it (depth first).  The atoms stay owned here.
  AtomList findall(const char *name, bool recursive = false);
  //! Appends this atom to \a path and follows the first child of each name;
  //! false when a name is missing.
  bool path(AtomList &path, const char *name1, const char *name2 = nullptr,
            const char *name3 = nullptr);

  //! False when this atom or any atom below it failed to parse.
  bool isComplete() const;

  //! The types whose children are parsed.
  static const char *const containers[11];
  //! Nesting below this many containers is not parsed; no real file comes near.
  static const int maxDepth = 16;

private:
  friend class Atoms;
  Atom(AtomSource &source, long long offset, long long parentEnd, int depth);
  void parse(AtomSource &source, long long offset, long long parentEnd, int depth);

  class AtomPrivate;
  AtomPrivate *d;
};

} // namespace MP4
} // namespace Orvalo

#endif
