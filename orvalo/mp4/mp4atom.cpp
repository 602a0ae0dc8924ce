#include "orvalo/mp4/mp4atom.h"

#include <climits>
#include <cstring>

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/file.h"

namespace Orvalo {
namespace MP4 {

namespace {

const unsigned int headerLength = 8;
const unsigned int longHeaderLength = 16;

// Types whose content starts with children even though "meta" is normally a
// full atom (QuickTime writes it without version and flags).
bool startsPlainMeta(const ByteVector &next)
{
  if(next.size() < 8)
    return false;
  const ByteVector type = next.mid(4, 4);
  return type == "hdlr" || type == "ilst" || type == "mhdr" || type == "ctry" || type == "lang";
}

} // namespace

const char *const Atom::containers[11] = { "moov", "udta", "mdia", "meta", "ilst", "stbl",
                                           "minf", "moof", "traf", "trak", "stsd" };

class Atom::AtomPrivate
{
public:
  AtomPrivate() { children.setAutoDelete(true); }

  long offset = 0;
  long length = 0;
  unsigned int headerSize = headerLength;
  ByteVector name;
  AtomList children;
};

Atom::Atom(Orvalo::File *file) : d(new AtomPrivate())
{
  const long long fileLength = file->length();
  parse(file, fileLength, LLONG_MAX, 0);
}

Atom::Atom(Orvalo::File *file, long long fileLength, long long parentEnd, int depth) :
  d(new AtomPrivate())
{
  parse(file, fileLength, parentEnd, depth);
}

Atom::~Atom() { delete d; }

void Atom::parse(Orvalo::File *file, long long fileLength, long long parentEnd, int depth)
{
  d->offset = file->tell();

  const ByteVector header = file->readBlock(headerLength);
  ByteReader r(header);
  const unsigned int size = r.u32be();
  d->name = r.bytes(4);
  if(!r.ok()) {
    d->length = 0;
    file->seek(0, Orvalo::File::End);
    return;
  }

  long long length = size;
  if(size == 1) {
    const ByteVector wide = file->readBlock(8);
    if(wide.size() != 8) {
      d->length = 0;
      file->seek(0, Orvalo::File::End);
      return;
    }
    length = wide.toLongLong(0U, true);
    d->headerSize = longHeaderLength;
  }
  else if(size == 0) {
    // Only a top-level atom (a last mdat) may run to the end of the file.
    if(depth > 0) {
      d->length = 0;
      file->seek(0, Orvalo::File::End);
      return;
    }
    length = fileLength - d->offset;
  }

  // Sizes smaller than the header, children that reach out of their parent
  // and absurd nesting cannot be right; they end the walk.
  if(length < d->headerSize || length > parentEnd - d->offset || depth > maxDepth) {
    d->length = 0;
    file->seek(0, Orvalo::File::End);
    return;
  }
  d->length = static_cast<long>(length);
  const long end = d->offset + d->length;

  bool container = false;
  for(const char *c : containers) {
    if(d->name == c) {
      container = true;
      break;
    }
  }
  if(!container) {
    file->seek(end);
    return;
  }

  if(d->name == "meta") {
    const long contentStart = file->tell();
    const ByteVector next = file->readBlock(8);
    file->seek(contentStart + (startsPlainMeta(next) ? 0 : 4));
  }
  else if(d->name == "stsd")
    file->seek(8, File::Current);

  while(file->tell() < end) {
    Atom *child = new Atom(file, fileLength, end, depth + 1);
    d->children.append(child);
    if(child->length() == 0)
      break;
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
    if(recursive)
      result.append(child->findall(name, true));
  }
  return result;
}

bool Atom::path(AtomList &path, const char *name1, const char *name2, const char *name3)
{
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
