#include "orvalo/core/filestream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "orvalo/core/bytevector_p.h"
#include "orvalo/core/debug_p.h"
#include "orvalo/core/editjournal_p.h"
#include "orvalo/core/safesave_p.h"

namespace Orvalo {

namespace {

// Block size of the loops that shift the rest of a file.  Large blocks keep
// the number of system calls low; memory stays bounded by two blocks.
constexpr size_t copyBlockSize = 1024 * 1024;

// Reads of up to this many bytes go through the stream's cache.  A read that
// misses it takes more: a small one is a header, behind which little is read
// next; a larger one is a body, behind which the next structure starts (the
// first audio frame behind a tag).  A read that reaches the end of the file
// takes the bytes in front of it instead, where the end tags lie.
constexpr unsigned long cacheLimit = 1024 * 1024;
constexpr unsigned long smallRead = 1024;
constexpr unsigned long smallReadAhead = 256;
// What the smallest reads take in all: one of the pool's largest blocks.
constexpr unsigned long smallBlock = 256;
constexpr unsigned long readAhead = 4096;
constexpr unsigned long readBehind = 2048;

// Tags are read and rewritten at any position.  A directory is no file, and
// a FIFO or socket has no positions: opening or reading one waits for a
// writer that may never come.
bool isRefused(const struct stat &st)
{
  return S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

bool isRefusedDescriptor(int fd)
{
  struct stat st;
  return fstat(fd, &st) == 0 && isRefused(st);
}

// Offsets passed as unsigned long must fit the signed file offsets.
bool fitsOffset(unsigned long value) { return value <= static_cast<unsigned long>(LONG_MAX); }

// Whatever a write did to the file, its size is asked again afterwards.
struct ForgetLength
{
  explicit ForgetLength(long &length) : length(length) {}
  ~ForgetLength() { length = -1; }
  long &length;
};

// What a safe save compares to see whether another program changed the file:
// the file the path names, its size and its modification time.
struct Identity
{
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  long long mtimeSeconds = 0;
  long mtimeNanoseconds = 0;

  static Identity of(const struct stat &st)
  {
    Identity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
#ifdef __APPLE__
    id.mtimeSeconds = st.st_mtimespec.tv_sec;
    id.mtimeNanoseconds = st.st_mtimespec.tv_nsec;
#else
    id.mtimeSeconds = st.st_mtim.tv_sec;
    id.mtimeNanoseconds = st.st_mtim.tv_nsec;
#endif
    return id;
  }
  bool operator==(const Identity &o) const
  {
    return device == o.device && inode == o.inode && size == o.size &&
           mtimeSeconds == o.mtimeSeconds && mtimeNanoseconds == o.mtimeNanoseconds;
  }
};

// A save that edits more than this in memory moves on to the new file at once,
// so that memory stays bounded whatever the format writes.
constexpr size_t journalMemoryLimit = 16 * 1024 * 1024;
constexpr size_t journalPieceLimit = 4096;

SafeSave::Hook saveHook = nullptr;
size_t saveCopyBlockSize = copyBlockSize;

bool hook(const char *step, long long written)
{
  if(saveHook && !saveHook(step, written)) {
    errno = EIO;
    return false;
  }
  return true;
}

std::string errnoText(const char *what) { return std::string(what) + ": " + std::strerror(errno); }

bool inGroup(gid_t group)
{
  if(group == getegid())
    return true;
  const int count = getgroups(0, nullptr);
  if(count <= 0)
    return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int n = getgroups(count, groups.data());
  return n > 0 && std::find(groups.begin(), groups.begin() + n, group) != groups.begin() + n;
}

} // namespace

void SafeSave::setHook(Hook h) { saveHook = h; }

void SafeSave::setCopyBlockSize(size_t size) { saveCopyBlockSize = size ? size : copyBlockSize; }

std::string SafeSave::shadowPath(const std::string &target)
{
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  // Kept within the usual 255 bytes of a name.
  const std::string base =
      (slash == std::string::npos ? target : target.substr(slash + 1)).substr(0, 200);
  return dir + "." + base + ".orvalo-save";
}

class FileStream::FileStreamPrivate
{
public:
  explicit FileStreamPrivate(const char *fileName) : name(fileName ? fileName : "") {}

  // Moves the standard-I/O position; also the switch between reading and
  // writing that the C library requires.
  bool seekTo(long to) { return fseeko(file, static_cast<off_t>(to), SEEK_SET) == 0; }

  // The descriptor that reads go to, and standard I/O over it for writes.
  // A stream opened only to read has no standard I/O at all: a scan pays
  // neither its allocation nor the system call that makes it.
  int fd = -1;
  FILE *file = nullptr;
  std::string name;
  bool readOnly = true;
  // The size of a regular file, kept between writes: readers ask for it
  // before nearly every seek.  -1 when not known.
  long knownLength = -1;
  // The stream's position.  Reads go to the descriptor at this offset and
  // seeks only move it: a standard-I/O seek costs system calls and refills
  // its buffer each time, and readers seek before nearly every read.  Writes
  // go through standard I/O, seeking it here first.
  long position = 0;

  // The last two blocks read from a regular file, for the reads that follow
  // them: readers ask for a header, then the body behind it, then a few
  // bytes further on, and go back and forth between the start and the end
  // of the file; each read would otherwise cost a system call.  A read that
  // misses reads a little more than asked (in front of the request where it
  // reaches the end of the file, where tags are read backwards).  Any write
  // drops them.
  bool regular = false;
  ByteVector cache[2];
  long cacheStart[2] = { 0, 0 };
  // The block used less recently.
  int older = 0;
  void dropCache()
  {
    cache[0].clear();
    cache[1].clear();
  }
  // The cached block that holds length bytes at position, or all there are
  // up to the end of the file; -1 when none does.
  int cached(unsigned long length) const
  {
    for(int i = 0; i < 2; ++i) {
      const unsigned long size = cache[i].size();
      if(size == 0 || position < cacheStart[i] ||
         static_cast<unsigned long>(position - cacheStart[i]) > size)
        continue;
      const unsigned long left = size - static_cast<unsigned long>(position - cacheStart[i]);
      if(length <= left || cacheStart[i] + static_cast<long>(size) == knownLength)
        return i;
    }
    return -1;
  }

  // After standard I/O has read or written: the stream stands where it left.
  void followStdio()
  {
    const off_t at = ftello(file);
    if(at >= 0)
      position = static_cast<long>(at);
  }

  // The safe save.  Between beginSafeSave() and its end the writes are kept
  // in the journal; a save that outgrows the journal, and every save that is
  // not an overwrite in place, goes on in the shadow: the new file beside
  // the old one, which `file` then points to while `original` keeps the old.
  bool inSave = false;
  bool safeOnly = false;
  std::unique_ptr<EditJournal> journal;
  FILE *original = nullptr;
  int shadowFd = -1;
  // The file the path leads to, symbolic links resolved; its shadow.
  std::string target;
  std::string shadow;
  struct stat targetStat = {};
  // The file as this stream last saw it.
  Identity seen;
  std::string saveError;
  long long written = 0;

  int originalFd() const { return original ? fileno(original) : fd; }

  // After a write of this stream's own to the old file: that is the file as
  // it is now, not another program's change.
  void noteOwnWrite()
  {
    struct stat st;
    if(!original && fd >= 0 && fstat(fd, &st) == 0)
      seen = Identity::of(st);
  }

  struct OwnWrite
  {
    FileStreamPrivate *d;
    ~OwnWrite() { d->noteOwnWrite(); }
  };

  bool refusesWrite()
  {
    if(safeOnly && !inSave) {
      saveError = "a safe save runs through File::saveWithMode()";
      return true;
    }
    return false;
  }

  bool changedOnDisk()
  {
    struct stat st;
    if(stat(name.c_str(), &st) != 0 || !(Identity::of(st) == seen)) {
      saveError = "the file changed on disk since it was opened or last saved";
      return true;
    }
    return false;
  }

  // Helpers defined in the class, so that they stay out of the exported symbols.

  bool writeAll(int fd, const char *data, size_t length, long long at)
  {
    while(length > 0) {
      const size_t n = std::min(length, saveCopyBlockSize);
      if(!hook("write", written))
        return false;
      const ssize_t w = pwrite(fd, data, n, static_cast<off_t>(at));
      if(w < 0) {
        if(errno == EINTR)
          continue;
        return false;
      }
      if(w == 0) {
        errno = EIO;
        return false;
      }
      data += w;
      length -= static_cast<size_t>(w);
      at += w;
      written += w;
    }
    return true;
  }

  bool copyRange(int from, long long source, int to, long long at, long long length)
  {
    std::vector<char> buffer(static_cast<size_t>(std::min<long long>(length, saveCopyBlockSize)));
    while(length > 0) {
      const size_t n = static_cast<size_t>(std::min<long long>(length, buffer.size()));
      const ssize_t r = pread(from, buffer.data(), n, static_cast<off_t>(source));
      if(r < 0 && errno == EINTR)
        continue;
      if(r <= 0) {
        // The old file ends before the pieces say it does.
        if(r == 0)
          errno = EIO;
        return false;
      }
      if(!writeAll(to, buffer.data(), static_cast<size_t>(r), at))
        return false;
      source += r;
      at += r;
      length -= r;
    }
    return true;
  }

  bool writeZeros(int fd, long long at, long long length)
  {
    const std::vector<char> zeros(static_cast<size_t>(std::min<long long>(length, copyBlockSize)),
                                  0);
    while(length > 0) {
      const size_t n = static_cast<size_t>(std::min<long long>(length, zeros.size()));
      if(!writeAll(fd, zeros.data(), n, at))
        return false;
      at += static_cast<long long>(n);
      length -= static_cast<long long>(n);
    }
    return true;
  }

  // Writes the journal's pieces into fd: all of them (a new file), or only the
  // new bytes over the old file.
  bool writePieces(int fd, bool onlyNew)
  {
    long long at = 0;
    for(const EditJournal::Piece &p : journal->pieces()) {
      bool ok = true;
      if(p.kind == EditJournal::Piece::Bytes)
        ok = writeAll(fd, p.bytes.data(), p.bytes.size(), at);
      else if(p.kind == EditJournal::Piece::Zeros)
        ok = writeZeros(fd, at, p.length);
      else if(!onlyNew)
        ok = copyRange(originalFd(), p.source, fd, at, p.length);
      if(!ok)
        return false;
      at += p.length;
    }
    return true;
  }

  // The shadow is reused when an earlier save left it behind; a lock on it
  // tells a live save from a dead one, since the system drops the locks of a
  // process that dies.
  bool openShadow()
  {
    shadowFd = open(shadow.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if(shadowFd < 0) {
      saveError = errnoText("could not create the new file beside the old one");
      return false;
    }
    struct stat st;
    if(flock(shadowFd, LOCK_EX | LOCK_NB) != 0) {
      saveError = "another save of this file is under way";
      closeShadow(false);
      return false;
    }
    // Never a name that some other file also has.
    if(fstat(shadowFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
       ftruncate(shadowFd, 0) != 0) {
      saveError = "the name of the new file is taken: " + shadow;
      closeShadow(false);
      return false;
    }
    return true;
  }

  void closeShadow(bool remove)
  {
    if(shadowFd < 0)
      return;
    if(remove)
      unlink(shadow.c_str());
    close(shadowFd);
    shadowFd = -1;
  }

  bool removeStaleShadow()
  {
    const int fd = open(shadow.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if(fd < 0)
      return errno == ENOENT;
    struct stat st;
    const bool stale = flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &st) == 0 &&
                       S_ISREG(st.st_mode) && st.st_nlink == 1;
    const bool removed = stale && unlink(shadow.c_str()) == 0;
    close(fd);
    return removed;
  }
};

FileStream::FileStream(const char *fileName, bool openReadOnly) : d(new FileStreamPrivate(fileName))
{
  if(!fileName || !*fileName)
    return;

  // Opened without blocking, so that a FIFO cannot hold the open up; what
  // the descriptor turns out to be is checked next.
  int fd = -1;
  if(!openReadOnly)
    fd = open(fileName, O_RDWR | O_NONBLOCK);
  const bool writable = fd >= 0;
  if(fd < 0)
    fd = open(fileName, O_RDONLY | O_NONBLOCK);
  if(fd < 0) {
    ORVALO_DEBUG("FileStream: cannot open ", fileName, ": ", std::strerror(errno));
    return;
  }

  struct stat st;
  if(fstat(fd, &st) != 0 || isRefused(st)) {
    ORVALO_DEBUG("FileStream: ", fileName,
                 " is a directory, FIFO or socket, or cannot be examined");
    close(fd);
    return;
  }
  // Regular files ignore the flag; anything else reads as it would have.
  if(!S_ISREG(st.st_mode))
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  else if(st.st_size <= static_cast<off_t>(LONG_MAX)) {
    d->knownLength = static_cast<long>(st.st_size);
    // Pseudo-files of the system report no size and hold bytes all the
    // same; they are read as they always were.
    d->regular = st.st_size > 0;
  }

  if(writable) {
    d->file = fdopen(fd, "rb+");
    if(!d->file) {
      ORVALO_DEBUG("FileStream: cannot open ", fileName, ": ", std::strerror(errno));
      close(fd);
      d->knownLength = -1;
      return;
    }
  }
  d->fd = fd;
  d->readOnly = !writable;
  d->seen = Identity::of(st);
}

FileStream::FileStream(int fileDescriptor, bool openReadOnly) : d(new FileStreamPrivate(nullptr))
{
  if(fileDescriptor < 0 || isRefusedDescriptor(fileDescriptor)) {
    ORVALO_DEBUG("FileStream: descriptor ", fileDescriptor, " is not a file to read");
    return;
  }

  if(!openReadOnly) {
    d->file = fdopen(fileDescriptor, "rb+");
    if(d->file)
      d->readOnly = false;
  }
  if(!d->file)
    d->file = fdopen(fileDescriptor, "rb");
  if(d->file)
    d->fd = fileDescriptor;
  // A descriptor may come positioned anywhere.
  const off_t at = d->file ? lseek(fileDescriptor, 0, SEEK_CUR) : -1;
  if(at > 0)
    d->position = static_cast<long>(at);
  struct stat st;
  d->regular = d->file && fstat(fileDescriptor, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

FileStream::~FileStream()
{
  // A safe save never finished leaves the old file as it was.
  abandonSafeSave();
  if(d->file)
    fclose(d->file);
  else if(d->fd >= 0)
    close(d->fd);
  delete d;
}

const char *FileStream::name() const { return d->name.c_str(); }

ByteVector FileStream::readBlock(unsigned long length)
{
  if(d->fd < 0 || length == 0)
    return ByteVector();

  // A guard against absurd requests.
  if(length > bufferSize()) {
    const long fileLength = FileStream::length();
    if(fileLength >= 0 && static_cast<unsigned long>(fileLength) < length)
      length = static_cast<unsigned long>(fileLength);
    if(length == 0)
      return ByteVector();
  }
  length = std::min<unsigned long>(length, 0xffffffffUL);

  const bool cached = d->regular && !d->journal && !d->inSave && length <= cacheLimit;
  long fileLength = 0;
  if(cached) {
    const int hit = d->cached(length);
    if(hit >= 0) {
      const ByteVector &block = d->cache[hit];
      const unsigned int from = static_cast<unsigned int>(d->position - d->cacheStart[hit]);
      length = std::min<unsigned long>(length, block.size() - from);
      d->position += static_cast<long>(length);
      d->older = 1 - hit;
      // A few bytes of a large block are copied, so that they do not keep the
      // whole block alive.
      if(block.size() > cacheLimit / 4 && length < block.size() / 8)
        return ByteVector(block.data() + from, static_cast<unsigned int>(length));
      return ByteVector(block, from, static_cast<unsigned int>(length));
    }
    // Nothing to read at or past the end.
    fileLength = FileStream::length();
    if(d->position >= fileLength)
      return ByteVector();
  }

  // What is read: the request and, for the cache, the bytes behind it, or
  // in front of it where it reaches the end of the file.
  long start = d->position;
  unsigned long total = length;
  if(cached) {
    const unsigned long block = length <= smallBlock / 2
                                    ? smallBlock
                                    : length + (length < smallRead ? smallReadAhead : readAhead);
    if(static_cast<unsigned long>(fileLength - start) >= block)
      total = block;
    else {
      start =
          std::max<long>(0, std::min(start, fileLength - static_cast<long>(length + readBehind)));
      total = static_cast<unsigned long>(fileLength - start);
    }
  }

  // Not zeroed first: the read fills it, and it is cut to what was read.
  ByteVector buffer = unfilledByteVector(static_cast<unsigned int>(total));
  char *p = buffer.data();
  size_t count = 0;
  if(d->journal) {
    const int fd = d->fd;
    count = d->journal->read(start, p, total, [fd](long long at, char *out, size_t n) {
      size_t got = 0;
      while(got < n) {
        const ssize_t r =
            pread(fd, out + got, n - got, static_cast<off_t>(at) + static_cast<off_t>(got));
        if(r > 0)
          got += static_cast<size_t>(r);
        else if(r == 0 || errno != EINTR)
          break;
      }
      return got;
    });
    total = count;
  }
  while(count < total) {
    const ssize_t n = pread(d->fd, p + count, total - count,
                            static_cast<off_t>(start) + static_cast<off_t>(count));
    if(n > 0)
      count += static_cast<size_t>(n);
    else if(n == 0 || errno != EINTR)
      break;
  }
  buffer.resize(static_cast<unsigned int>(count));
  if(!cached) {
    d->position += static_cast<long>(count);
    return buffer;
  }

  // A read that goes on from within a block takes its place: the reader
  // has moved on.  Otherwise the block used less recently goes.
  int slot = d->older;
  for(int i = 0; i < 2; ++i) {
    const long end = d->cacheStart[i] + static_cast<long>(d->cache[i].size());
    if(!d->cache[i].isEmpty() && d->position >= d->cacheStart[i] && d->position <= end)
      slot = i;
  }
  d->cache[slot] = buffer;
  d->cacheStart[slot] = start;
  d->older = 1 - slot;
  const unsigned long skip = static_cast<unsigned long>(d->position - start);
  const unsigned int got =
      count > skip ? static_cast<unsigned int>(std::min<unsigned long>(count - skip, length)) : 0;
  const unsigned int from = static_cast<unsigned int>(std::min<unsigned long>(skip, count));
  d->position += static_cast<long>(got);
  return ByteVector(buffer, from, got);
}

bool FileStream::writeBlock(const ByteVector &data)
{
  d->dropCache();
  if(!d->file || d->readOnly) {
    ORVALO_DEBUG("FileStream: not written: ", d->name,
                 d->fd >= 0 ? " is read-only" : " is not open");
    return false;
  }
  if(d->refusesWrite())
    return false;
  if(d->journal) {
    d->journal->write(d->position, data);
    d->position += static_cast<long>(data.size());
    return keepJournalSmall();
  }
  const ForgetLength forget(d->knownLength);
  const FileStreamPrivate::OwnWrite own{ d };

  if(!d->seekTo(d->position)) {
    ORVALO_DEBUG("FileStream: cannot seek ", d->name, " to ", d->position, ": ",
                 std::strerror(errno));
    return false;
  }
  const size_t size = data.size();
  const bool written = size == 0 || fwrite(data.data(), 1, size, d->file) == size;
  const bool flushed = fflush(d->file) == 0;
  if(!written || !flushed)
    ORVALO_DEBUG("FileStream: writing ", size, " bytes at ", d->position, " of ", d->name,
                 " failed: ", std::strerror(errno));
  d->followStdio();
  return written && flushed;
}

bool FileStream::insert(const ByteVector &data, unsigned long start, unsigned long replace)
{
  d->dropCache();
  if(!d->file || d->readOnly || !fitsOffset(start) || !fitsOffset(replace) ||
     start + replace < start || !fitsOffset(start + replace)) {
    ORVALO_DEBUG("FileStream: no insert into ", d->name, " at ", start, " over ", replace,
                 " bytes: the file is not open for writing or the range is out of reach");
    return false;
  }
  if(d->refusesWrite())
    return false;
  if(d->journal) {
    // The position ends where the in-place insert leaves it.
    const long long oldLength = d->journal->length();
    const long long begin = static_cast<long long>(start);
    const long long size = data.size();
    const long long replaced = static_cast<long long>(replace);
    d->journal->replace(begin, replaced, data);
    long long at = begin + size;
    if(size > replaced && begin + replaced < oldLength)
      at = d->journal->length();
    else if(size < replaced)
      at = std::max(std::max(oldLength, begin + size), begin + replaced);
    d->position = static_cast<long>(at);
    return keepJournalSmall();
  }
  const ForgetLength forget(d->knownLength);
  const FileStreamPrivate::OwnWrite own{ d };

  const unsigned long size = data.size();
  if(size == replace) {
    seek(static_cast<long>(start));
    return writeBlock(data);
  }
  if(size < replace) {
    seek(static_cast<long>(start));
    if(!writeBlock(data))
      return false;
    return removeBlock(start + size, replace - size);
  }

  const unsigned long growth = size - replace;
  const long oldLength = length();
  if(oldLength < 0)
    return false;
  long readPosition = static_cast<long>(start + replace);
  if(readPosition >= oldLength) {
    // Nothing behind the replaced range to move.
    seek(static_cast<long>(start));
    return writeBlock(data);
  }

  const unsigned long unit = bufferSize();
  const size_t blockLength = std::max<size_t>(copyBlockSize, (growth + unit - 1) / unit * unit);

  // Claim the extra room first: zeros appended at the end, overwritten by the
  // shift below.  On a full disk this fails while the file is still intact.
  {
    std::vector<char> zeros(std::min<size_t>(blockLength, growth), 0);
    bool ok = d->seekTo(oldLength);
    for(unsigned long left = growth; ok && left > 0;) {
      const size_t n = std::min<size_t>(left, zeros.size());
      ok = fwrite(zeros.data(), 1, n, d->file) == n;
      left -= n;
    }
    if(!ok || fflush(d->file) != 0) {
      ORVALO_DEBUG("FileStream: cannot grow ", d->name, " by ", growth,
                   " bytes: ", std::strerror(errno), "; the file is left as it was");
      clearerr(d->file);
      if(ftruncate(fileno(d->file), static_cast<off_t>(oldLength)) == 0)
        d->seekTo(oldLength);
      clearerr(d->file);
      d->followStdio();
      return false;
    }
  }

  // Each block is read before the bytes it occupies are overwritten: the
  // block written at writePosition ends at most `growth` bytes beyond
  // readPosition, and blockLength >= growth.
  std::vector<char> pending;
  std::vector<char> incoming(blockLength);
  const char *writeData = data.data();
  size_t writeLength = size;
  long writePosition = static_cast<long>(start);
  bool ok = true;

  for(;;) {
    const size_t wanted =
        std::min<size_t>(blockLength, static_cast<size_t>(oldLength - readPosition));
    size_t count = 0;
    if(wanted > 0) {
      if(!d->seekTo(readPosition)) {
        ok = false;
        break;
      }
      count = fread(incoming.data(), 1, wanted, d->file);
      if(count < wanted) {
        if(ferror(d->file)) {
          ok = false;
          break;
        }
        clearerr(d->file);
      }
      readPosition += static_cast<long>(count);
    }

    if(!d->seekTo(writePosition) ||
       (writeLength > 0 && fwrite(writeData, 1, writeLength, d->file) != writeLength)) {
      ok = false;
      break;
    }
    writePosition += static_cast<long>(writeLength);

    if(count == 0)
      break;
    pending.swap(incoming);
    if(incoming.size() < blockLength)
      incoming.resize(blockLength);
    writeData = pending.data();
    writeLength = count;
  }

  if(fflush(d->file) != 0)
    ok = false;
  if(!ok)
    ORVALO_DEBUG("FileStream: moving the bytes behind ", start, " of ", d->name,
                 " failed: ", std::strerror(errno));
  clearerr(d->file);
  d->followStdio();
  return ok;
}

bool FileStream::removeBlock(unsigned long start, unsigned long length)
{
  d->dropCache();
  // Writes would not reach a read-only file; report that instead of trying.
  if(!d->file || d->readOnly || !fitsOffset(start) || !fitsOffset(length) ||
     start + length < start || !fitsOffset(start + length)) {
    ORVALO_DEBUG("FileStream: no removal from ", d->name, " at ", start, " of ", length,
                 " bytes: the file is not open for writing or the range is out of reach");
    return false;
  }
  if(d->refusesWrite())
    return false;
  if(d->journal) {
    const long long oldLength = d->journal->length();
    d->journal->remove(static_cast<long long>(start), static_cast<long long>(length));
    d->position = static_cast<long>(std::max(oldLength, static_cast<long long>(start + length)));
    return keepJournalSmall();
  }
  const ForgetLength forget(d->knownLength);
  const FileStreamPrivate::OwnWrite own{ d };

  std::vector<char> buffer(copyBlockSize);
  long readPosition = static_cast<long>(start + length);
  long writePosition = static_cast<long>(start);
  bool ok = true;

  for(;;) {
    if(!d->seekTo(readPosition)) {
      ok = false;
      break;
    }
    const size_t count = fread(buffer.data(), 1, buffer.size(), d->file);
    if(count < buffer.size()) {
      if(ferror(d->file)) {
        ok = false;
        break;
      }
      clearerr(d->file);
    }
    if(count == 0)
      break;
    readPosition += static_cast<long>(count);

    if(!d->seekTo(writePosition) || fwrite(buffer.data(), 1, count, d->file) != count) {
      ok = false;
      break;
    }
    writePosition += static_cast<long>(count);
  }

  if(fflush(d->file) != 0)
    ok = false;
  clearerr(d->file);
  d->followStdio();
  if(!ok) {
    ORVALO_DEBUG("FileStream: removing ", length, " bytes at ", start, " of ", d->name,
                 " failed: ", std::strerror(errno));
    return false;
  }
  return truncate(writePosition);
}

bool FileStream::readOnly() const { return d->readOnly; }

bool FileStream::isOpen() const { return d->fd >= 0; }

void FileStream::seek(long offset, Position p)
{
  if(d->fd < 0)
    return;
  long base = 0;
  if(p == Current)
    base = d->position;
  else if(p == End)
    base = length();
  // A target before the start, or beyond what an offset holds, leaves the
  // position where it was.
  long target;
  if(__builtin_add_overflow(base, offset, &target) || target < 0)
    return;
  d->position = target;
}

void FileStream::clear()
{
  if(d->file)
    clearerr(d->file);
}

long FileStream::tell() const
{
  if(d->fd < 0)
    return 0;
  return d->position;
}

long FileStream::length()
{
  if(d->fd < 0)
    return 0;
  if(d->journal)
    return static_cast<long>(d->journal->length());
  // Every write is flushed before it returns, so the system knows the size;
  // asking it keeps the read buffer, which a seek to the end would drop.
  if(d->knownLength >= 0)
    return d->knownLength;
  struct stat st;
  if(fstat(d->fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if(st.st_size > static_cast<off_t>(LONG_MAX))
      return 0;
    d->knownLength = static_cast<long>(st.st_size);
    return d->knownLength;
  }
  // Standard I/O is seeked before each use, and reads do not use the
  // descriptor's offset, so either may move.
  if(!d->file) {
    const off_t end = lseek(d->fd, 0, SEEK_END);
    return end < 0 ? 0 : static_cast<long>(end);
  }
  if(fseeko(d->file, 0, SEEK_END) != 0)
    return 0;
  const off_t end = ftello(d->file);
  return end < 0 ? 0 : static_cast<long>(end);
}

bool FileStream::truncate(long length)
{
  d->dropCache();
  if(!d->file || d->readOnly || length < 0) {
    ORVALO_DEBUG("FileStream: ", d->name, " is not truncated to ", length);
    return false;
  }
  if(d->refusesWrite())
    return false;
  if(d->journal) {
    d->journal->truncate(length);
    return keepJournalSmall();
  }
  const ForgetLength forget(d->knownLength);
  const FileStreamPrivate::OwnWrite own{ d };
  if(fflush(d->file) != 0 || ftruncate(fileno(d->file), static_cast<off_t>(length)) != 0) {
    ORVALO_DEBUG("FileStream: truncating ", d->name, " to ", length,
                 " failed: ", std::strerror(errno));
    return false;
  }
  return true;
}

unsigned int FileStream::bufferSize() { return 1024; }

bool FileStream::beginSafeSave(bool inPlaceWhenUnsafe)
{
  d->dropCache();
  abandonSafeSave();
  d->saveError.clear();
  d->inSave = true;
  // A stream that cannot be written refuses the save's writes as it always does.
  if(!d->file || d->readOnly)
    return true;

  // What a new file in its place could not keep.
  std::string unsafe;
  struct stat st;
  char *resolved = nullptr;
  if(d->name.empty())
    unsafe = "the stream was not opened from a path";
  else if(d->changedOnDisk()) {
    d->inSave = false;
    return false;
  }
  else if(fstat(fileno(d->file), &st) != 0 || !S_ISREG(st.st_mode))
    unsafe = "it is not a regular file";
  else if(st.st_nlink > 1)
    unsafe = "the file has other hard links, which a new file would not keep";
  else if(!(resolved = realpath(d->name.c_str(), nullptr)))
    unsafe = errnoText("its path could not be resolved");
  else {
    d->target = resolved;
    std::free(resolved);
    const size_t slash = d->target.rfind('/');
    const std::string dir = slash == 0 ? "/" : d->target.substr(0, slash);
    const uid_t user = geteuid();
    if(access(dir.c_str(), W_OK | X_OK) != 0)
      unsafe = errnoText("its directory is not writable");
    else if(user != 0 && st.st_uid != user)
      unsafe = "a new file would not keep the owner";
    else if(user != 0 && !inGroup(st.st_gid))
      unsafe = "a new file would not keep the group";
    d->shadow = SafeSave::shadowPath(d->target);
    d->targetStat = st;
  }

  if(!unsafe.empty()) {
    d->target.clear();
    if(inPlaceWhenUnsafe)
      return true;
    d->saveError = "a safe save is not possible: " + unsafe;
    d->inSave = false;
    return false;
  }
  d->journal.reset(new EditJournal(FileStream::length()));
  return true;
}

bool FileStream::keepJournalSmall()
{
  if(d->journal->memoryBytes() <= journalMemoryLimit &&
     d->journal->pieces().size() <= journalPieceLimit)
    return true;
  return moveToShadow();
}

bool FileStream::moveToShadow()
{
  d->dropCache();
  d->written = 0;
  if(d->changedOnDisk() || !d->openShadow())
    return false;
  if(!d->writePieces(d->shadowFd, false)) {
    d->saveError = errnoText("could not write the new file beside the old one");
    d->closeShadow(true);
    return false;
  }
  FILE *shadow = fdopen(d->shadowFd, "rb+");
  if(!shadow) {
    d->saveError = errnoText("could not open the new file");
    d->closeShadow(true);
    return false;
  }
  d->original = d->file;
  d->file = shadow;
  d->fd = d->shadowFd;
  d->journal.reset();
  d->knownLength = -1;
  return true;
}

bool FileStream::commitSafeSave()
{
  d->dropCache();
  if(!d->inSave)
    return true;
  d->inSave = false;
  d->saveError.clear();

  if(d->journal) {
    const bool overwrite = d->journal->isOverwriteOnly();
    if(overwrite || d->journal->isUnchanged()) {
      // A save that fits stays in place: only its new bytes are written.
      d->written = 0;
      bool ok = !d->changedOnDisk();
      if(ok && !d->writePieces(fileno(d->file), true)) {
        d->saveError = errnoText("could not write the file");
        ok = false;
      }
      d->journal.reset();
      d->knownLength = -1;
      d->noteOwnWrite();
      if(ok)
        d->removeStaleShadow();
      hook("done", d->written);
      return ok;
    }
    if(!moveToShadow()) {
      abandonSafeSave();
      return false;
    }
  }
  if(!d->original)
    return true;

  // The new file gets the old one's owner, group and permissions, reaches
  // the disk, and only then takes the old one's place.
  const struct stat &st = d->targetStat;
  bool ok = fflush(d->file) == 0;
  if(!ok)
    d->saveError = errnoText("could not write the new file beside the old one");
  struct stat made;
  if(ok &&
     (fstat(d->shadowFd, &made) != 0 || ((made.st_uid != st.st_uid || made.st_gid != st.st_gid) &&
                                         fchown(d->shadowFd, st.st_uid, st.st_gid) != 0))) {
    d->saveError = errnoText("could not give the new file the old one's owner and group");
    ok = false;
  }
  if(ok && fchmod(d->shadowFd, st.st_mode & 07777) != 0) {
    d->saveError = errnoText("could not give the new file the old one's permissions");
    ok = false;
  }
  if(ok && (!hook("sync", d->written) || fsync(d->shadowFd) != 0)) {
    d->saveError = errnoText("could not write the new file to the disk");
    ok = false;
  }
  if(ok && d->changedOnDisk())
    ok = false;
  if(ok && (!hook("rename", d->written) || rename(d->shadow.c_str(), d->target.c_str()) != 0)) {
    d->saveError = errnoText("could not put the new file in place of the old one");
    ok = false;
  }
  if(!ok) {
    abandonSafeSave();
    return false;
  }

  // The new file is in place; the stream goes on with it.
  flock(d->shadowFd, LOCK_UN);
  fclose(d->original);
  d->original = nullptr;
  d->shadowFd = -1;
  d->knownLength = -1;
  d->noteOwnWrite();

  // The rename itself reaches the disk with the directory.
  const size_t slash = d->target.rfind('/');
  const std::string dir = slash == 0 ? "/" : d->target.substr(0, slash);
  const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = dirFd >= 0 && hook("directory", d->written) && fsync(dirFd) == 0;
  if(!synced)
    d->saveError = errnoText("the new file is in place, but its directory could not be synced");
  if(dirFd >= 0)
    close(dirFd);
  hook("done", d->written);
  return synced;
}

bool FileStream::abandonSafeSave()
{
  d->dropCache();
  d->inSave = false;
  bool edited = false;
  if(d->journal) {
    edited = !d->journal->isUnchanged();
    d->journal.reset();
  }
  if(d->original) {
    edited = true;
    // Removed while the lock still holds, so that no other save has taken
    // the name over.
    unlink(d->shadow.c_str());
    fclose(d->file);
    d->file = d->original;
    d->fd = fileno(d->file);
    d->original = nullptr;
    d->shadowFd = -1;
  }
  else
    d->closeShadow(true);
  d->knownLength = -1;
  return edited;
}

void FileStream::setSafeSavesOnly(bool only) { d->safeOnly = only; }

const char *FileStream::saveError() const { return d->saveError.c_str(); }

} // namespace Orvalo
