/*
 * Walks the top level of an MP4 file once, at construction, and answers later lookups from the
 * atoms it kept. Each atom's length gives the start of the next. The private record owns both the
 * byte source and the atoms, so pointers handed out by find() die with it.
 */
#include "orvalo/mp4/mp4atoms.h"

#include <climits>
#include <utility>

#include "orvalo/core/file.h"
#include "orvalo/core/recordpool_p.h"
#include "orvalo/mp4/mp4atomsource_p.h"

namespace Orvalo {
namespace MP4 {

class Atoms::AtomsPrivate : public PooledRecord
{
public:
  AtomsPrivate(Orvalo::File *file) : source(file, file->length()) { atoms.setAutoDelete(true); }

  AtomSource source;
  AtomList atoms;
};

Atoms::Atoms(Orvalo::File *file) : d(new AtomsPrivate(file))
{
  long long position = 0;
  // An atom header takes 8 bytes, so a shorter tail is passed over: in a 30-byte file whose first
  // atom has 24, 24 + 8 exceeds 30 and the walk ends.
  while(position + 8 <= d->source.fileLength()) {
    Atom *atom = new Atom(d->source, position, LLONG_MAX, 0);
    d->atoms.append(atom);
    // An atom that ends at or past the end of the file is the last one; a
    // 64-bit size near the largest offset must not wrap the position.
    if(atom->length() == 0 || atom->length() >= d->source.fileLength() - position)
      break;
    position += atom->length();
  }
}

Atoms::~Atoms() { delete d; }

const AtomList &Atoms::atoms() const { return d->atoms; }

Atom *Atoms::find(const char *name1, const char *name2, const char *name3, const char *name4)
{
  for(Atom *atom : d->atoms) {
    // Only the first match is searched; a later atom of the same name is not tried when the path
    // breaks here.
    if(atom->name() == name1)
      return atom->find(name2, name3, name4);
  }
  return nullptr;
}

AtomList Atoms::path(const char *name1, const char *name2, const char *name3, const char *name4)
{
  AtomList result;
  for(Atom *atom : d->atoms) {
    if(atom->name() == name1) {
      if(!atom->path(result, name2, name3, name4))
        result.clear();
      return result;
    }
  }
  return result;
}

ByteVector Atoms::read(long long offset, unsigned int length)
{
  return d->source.read(offset, length);
}

bool Atoms::isComplete() const
{
  for(const Atom *atom : d->atoms) {
    if(!atom->isComplete())
      return false;
  }
  return true;
}

void Atoms::swap(Atoms &other) { std::swap(d, other.d); }

} // namespace MP4
} // namespace Orvalo
