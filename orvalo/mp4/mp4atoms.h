#ifndef ORVALO_MP4_MP4ATOMS_H
#define ORVALO_MP4_MP4ATOMS_H

#include "orvalo/core/export.h"
#include "orvalo/mp4/mp4atom.h"

namespace Orvalo {

class File;

namespace MP4 {

//! The top-level atoms of an MP4 file, in file order, with path lookups.
/*!
 * The walk stops at the first atom that fails to parse (it is kept, with
 * length 0, so that isComplete() reports it).  A last atom that claims more
 * bytes than the file holds (a cut mdat) is kept as it is.
 */
class ORVALO_EXPORT Atoms
{
public:
  //! Parses the top-level atoms of \a file.
  explicit Atoms(Orvalo::File *file);
  virtual ~Atoms();

  Atoms(const Atoms &) = delete;
  Atoms &operator=(const Atoms &) = delete;

  //! The top-level atoms (owned).
  const AtomList &atoms() const;

  //! The first top-level atom named \a name1, searched further as by
  //! Atom::find(); null when absent.
  Atom *find(const char *name1, const char *name2 = nullptr, const char *name3 = nullptr,
             const char *name4 = nullptr);
  //! The atoms from the first top-level atom named \a name1 down to the atom
  //! reached by the names; empty when the path breaks.
  AtomList path(const char *name1, const char *name2 = nullptr, const char *name3 = nullptr,
                const char *name4 = nullptr);

  //! Up to \a length bytes of the file at \a offset, taken from the moov
  //! read at parsing time where they lie in it; fewer at the end of the file.
  /*!
   * The bytes are those of the file as it was parsed: after a write through
   * the file, parse the atoms again.
   */
  ByteVector read(long long offset, unsigned int length);

  //! True when every atom at every depth parsed.
  bool isComplete() const;

  //! Exchanges the atom trees, so a tree read again can take the place of
  //! one that a save made stale.
  void swap(Atoms &other);

private:
  class AtomsPrivate;
  AtomsPrivate *d;
};

} // namespace MP4
} // namespace Orvalo

#endif
