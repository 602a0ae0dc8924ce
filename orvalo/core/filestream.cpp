#include "orvalo/core/filestream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "orvalo/core/debug_p.h"

namespace Orvalo {

namespace {

// Block size of the loops that shift the rest of a file.  Large blocks keep
// the number of system calls low; memory stays bounded by two blocks.
constexpr size_t copyBlockSize = 1024 * 1024;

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

} // namespace

class FileStream::FileStreamPrivate
{
public:
  explicit FileStreamPrivate(const char *fileName) : name(fileName ? fileName : "") {}

  // Moves the standard-I/O position; also the switch between reading and
  // writing that the C library requires.
  bool seekTo(long to) { return fseeko(file, static_cast<off_t>(to), SEEK_SET) == 0; }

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

  // After standard I/O has read or written: the stream stands where it left.
  void followStdio()
  {
    const off_t at = ftello(file);
    if(at >= 0)
      position = static_cast<long>(at);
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
  else if(st.st_size <= static_cast<off_t>(LONG_MAX))
    d->knownLength = static_cast<long>(st.st_size);

  d->file = fdopen(fd, writable ? "rb+" : "rb");
  if(!d->file) {
    ORVALO_DEBUG("FileStream: cannot open ", fileName, ": ", std::strerror(errno));
    close(fd);
    d->knownLength = -1;
    return;
  }
  d->readOnly = !writable;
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
  // A descriptor may come positioned anywhere.
  const off_t at = d->file ? lseek(fileDescriptor, 0, SEEK_CUR) : -1;
  if(at > 0)
    d->position = static_cast<long>(at);
}

FileStream::~FileStream()
{
  if(d->file)
    fclose(d->file);
  delete d;
}

const char *FileStream::name() const { return d->name.c_str(); }

ByteVector FileStream::readBlock(unsigned long length)
{
  if(!d->file || length == 0)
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

  ByteVector buffer(static_cast<unsigned int>(length), 0);
  char *p = buffer.data();
  size_t count = 0;
  while(count < length) {
    const ssize_t n = pread(fileno(d->file), p + count, length - count,
                            static_cast<off_t>(d->position) + static_cast<off_t>(count));
    if(n > 0)
      count += static_cast<size_t>(n);
    else if(n == 0 || errno != EINTR)
      break;
  }
  d->position += static_cast<long>(count);
  buffer.resize(static_cast<unsigned int>(count));
  return buffer;
}

bool FileStream::writeBlock(const ByteVector &data)
{
  if(!d->file || d->readOnly) {
    ORVALO_DEBUG("FileStream: not written: ", d->name, d->file ? " is read-only" : " is not open");
    return false;
  }
  const ForgetLength forget(d->knownLength);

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
  if(!d->file || d->readOnly || !fitsOffset(start) || !fitsOffset(replace) ||
     start + replace < start || !fitsOffset(start + replace)) {
    ORVALO_DEBUG("FileStream: no insert into ", d->name, " at ", start, " over ", replace,
                 " bytes: the file is not open for writing or the range is out of reach");
    return false;
  }
  const ForgetLength forget(d->knownLength);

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
  // Writes would not reach a read-only file; report that instead of trying.
  if(!d->file || d->readOnly || !fitsOffset(start) || !fitsOffset(length) ||
     start + length < start || !fitsOffset(start + length)) {
    ORVALO_DEBUG("FileStream: no removal from ", d->name, " at ", start, " of ", length,
                 " bytes: the file is not open for writing or the range is out of reach");
    return false;
  }
  const ForgetLength forget(d->knownLength);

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

bool FileStream::isOpen() const { return d->file != nullptr; }

void FileStream::seek(long offset, Position p)
{
  if(!d->file)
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
  if(!d->file)
    return 0;
  return d->position;
}

long FileStream::length()
{
  if(!d->file)
    return 0;
  // Every write is flushed before it returns, so the system knows the size;
  // asking it keeps the read buffer, which a seek to the end would drop.
  if(d->knownLength >= 0)
    return d->knownLength;
  struct stat st;
  if(fstat(fileno(d->file), &st) == 0 && S_ISREG(st.st_mode)) {
    if(st.st_size > static_cast<off_t>(LONG_MAX))
      return 0;
    d->knownLength = static_cast<long>(st.st_size);
    return d->knownLength;
  }
  // Standard I/O is seeked before each use, so its position may move.
  if(fseeko(d->file, 0, SEEK_END) != 0)
    return 0;
  const off_t end = ftello(d->file);
  return end < 0 ? 0 : static_cast<long>(end);
}

bool FileStream::truncate(long length)
{
  if(!d->file || d->readOnly || length < 0) {
    ORVALO_DEBUG("FileStream: ", d->name, " is not truncated to ", length);
    return false;
  }
  const ForgetLength forget(d->knownLength);
  if(fflush(d->file) != 0 || ftruncate(fileno(d->file), static_cast<off_t>(length)) != 0) {
    ORVALO_DEBUG("FileStream: truncating ", d->name, " to ", length,
                 " failed: ", std::strerror(errno));
    return false;
  }
  return true;
}

unsigned int FileStream::bufferSize() { return 1024; }

} // namespace Orvalo
