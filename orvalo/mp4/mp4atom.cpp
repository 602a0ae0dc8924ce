/*
 * Builds a tree of atoms from an MP4 file and searches it by name. The public constructor parses
 * one top-level atom; parse() reads its header, checks the size and, for container types, creates
 * a child for each atom inside, which parses itself in the same way one level deeper. A length of
 * 0 marks failure: parse() sets it first and replaces it only once the size has passed the checks.
 * Failed children stay in the tree, where isComplete() finds them.
 */
#include "orvalo/mp4/mp4atom.h"

#include <climits>
#include <cstring>

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/file.h"
#include "orvalo/core/poolallocator.h"
#include "orvalo/core/recordpool_p.h"
#include "orvalo/mp4/mp4atomsource_p.h"

namespace Orvalo {
namespace MP4 {

namespace {

const unsigned int headerLength = 8;
const unsigned int longHeaderLength = 16;

// Types whose content starts with children even though "meta" is normally a
// full atom (QuickTime writes it without version and flags).
bool startsPlainMeta(const ByteVector &next)
{
  // The eight bytes are the size and type of a possible first child. With fewer, the content is
  // taken to start with version and flags.
  if(next.size() < 8)
    return false;
  const ByteVector type = next.mid(4, 4);
  return type == "hdlr" || type == "ilst" || type == "mhdr" || type == "ctry" || type == "lang";
}

} // namespace

const char *const Atom::containers[11] = { "moov", "udta", "mdia", "meta", "ilst", "stbl",
                                           "minf", "moof", "traf", "trak", "stsd" };

class Atom::AtomPrivate : public PooledRecord
{
public:
  // The list owns the children, so deleting an atom frees the whole tree below it.
  AtomPrivate() { children.setAutoDelete(true); }

  long offset = 0;
  long length = 0;
  unsigned int headerSize = headerLength;
  ByteVector name;
  AtomList children;
};

void *Atom::operator new(std::size_t size) { return allocatePooled(size); }

void Atom::operator delete(void *block, std::size_t size) noexcept { releasePooled(block, size); }

Atom::Atom(Orvalo::File *file) : d(new AtomPrivate())
{
  AtomSource source(file, file->length());
  // A top-level atom has no parent to stay inside, so the limit is the largest possible value.
  parse(source, file->tell(), LLONG_MAX, 0);
  // After a failure the file is left at its end, as there is no length to step over.
  if(d->length > 0)
    file->seek(d->offset + d->length);
  else
    file->seek(0, Orvalo::File::End);
}

Atom::Atom(AtomSource &source, long long offset, long long parentEnd, int depth) :
  d(new AtomPrivate())
{
  parse(source, offset, parentEnd, depth);
}

Atom::~Atom() { delete d; }

void Atom::parse(AtomSource &source, long long offset, long long parentEnd, int depth)
{
  d->offset = static_cast<long>(offset);
  d->length = 0;

  // Near the end of the file this may return fewer than 16 bytes; only size 1 needs the last
  // eight.
  const ByteVector header = source.read(offset, longHeaderLength);
  ByteReader r(header);
  const unsigned int size = r.u32be();
  d->name = r.bytes(4);
  if(!r.ok())
    return;

  long long length = size;
  if(size == 1) {
    // A size with its top bit set turns negative here and is rejected below as smaller than the
    // header.
    length = static_cast<long long>(r.u64be());
    if(!r.ok())
      return;
    d->headerSize = longHeaderLength;
  }
  else if(size == 0) {
    // Only a top-level atom (a last mdat) may run to the end of the file.
    if(depth > 0)
      return;
    length = source.fileLength() - offset;
  }

  // Sizes smaller than the header, children that reach out of their parent
  // and absurd nesting cannot be right; they end the walk.
  if(length < d->headerSize || length > parentEnd - offset || depth > maxDepth)
    return;
  d->length = static_cast<long>(length);
  const long long end = offset + length;

  bool container = false;
  // The name has all four bytes at this point, because a short header has already returned, so
  // memcmp stays within it.
  const char *type = static_cast<const ByteVector &>(d->name).data();
  for(const char *c : containers) {
    if(std::memcmp(type, c, 4) == 0) {
      container = true;
      break;
    }
  }
  if(!container)
    return;

  // Asked for once per top-level container; the atoms below it lie within the same range.
  if(depth == 0)
    source.readAhead(offset, length, d->name == "moov");

  long long position = offset + d->headerSize;
  if(d->name == "meta") {
    // A full meta atom at offset 100 has its first child at 112, a plain one at 108.
    if(!startsPlainMeta(source.read(position, 8)))
      position += 4;
  }
  else if(d->name == "stsd")
    position += 8;

  while(position < end) {
    Atom *child = new Atom(source, position, end, depth + 1);
    // Appended before its length is tested, so that a failed child remains visible to
    // isComplete(). The loop has to stop there because a length of 0 would not move the position.
    d->children.append(child);
    if(child->length() == 0)
      break;
    position += child->length();
  }
}

long Atom::offset() const { return d->offset; }

long Atom::length() const { return d->length; }

unsigned int Atom::headerSize() const { return d->headerSize; }

ByteVector Atom::name() const { return d->name; }

const AtomList &Atom::children() const { return d->children; }

Atom *Atom::find(const char *name1, const char *name2, const char *name3, const char *name4)
{
  if(!name1)
    return this;
  for(Atom *child : d->children) {
    // Each level drops the first name and shifts the rest down, until a null name returns the atom
    // reached. There is no going back: if the first match lacks the next name, a later sibling of
    // the same name is not tried.
    if(child->d->name == name1)
      return child->find(name2, name3, name4);
  }
  return nullptr;
}

AtomList Atom::findall(const char *name, bool recursive)
{
  AtomList result;
  for(Atom *child : d->children) {
    if(child->d->name == name)
      result.append(child);
    // Children whose own name does not match are searched too.
    if(recursive)
      result.append(child->findall(name, true));
  }
  return result;
}

bool Atom::path(AtomList &path, const char *name1, const char *name2, const char *name3)
{
  // Added before the search, so after a false result the list still holds the atoms that were
  // reached.
  path.append(this);
  if(!name1)
    return true;
  for(Atom *child : d->children) {
    if(child->d->name == name1)
      return child->path(path, name2, name3);
  }
  return false;
}

bool Atom::isComplete() const
{
  if(d->length == 0)
    return false;
  for(const Atom *child : d->children) {
    if(!child->isComplete())
      return false;
  }
  return true;
}

} // namespace MP4
} // namespace Orvalo
