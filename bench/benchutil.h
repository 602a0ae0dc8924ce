// Shared pieces of the scan, open and floor programs: a stream that counts
// what the library reads, the list of files to scan, the page cache, the
// bytes a file's tags and first frame occupy, and peak memory.

#ifndef ORVALO_BENCH_BENCHUTIL_H
#define ORVALO_BENCH_BENCHUTIL_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/filestream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/fileref.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Bench {

// Forwards to a FileStream and counts the bytes it hands out.
class CountingStream : public Orvalo::IOStream
{
public:
  explicit CountingStream(const char *path) : file(path, true) {}

  const char *name() const override { return file.name(); }
  Orvalo::ByteVector readBlock(unsigned long length) override
  {
    Orvalo::ByteVector v = file.readBlock(length);
    bytesRead += v.size();
    ++reads;
    return v;
  }
  bool writeBlock(const Orvalo::ByteVector &data) override { return file.writeBlock(data); }
  bool insert(const Orvalo::ByteVector &data, unsigned long start, unsigned long replace) override
  {
    return file.insert(data, start, replace);
  }
  bool removeBlock(unsigned long start, unsigned long length) override
  {
    return file.removeBlock(start, length);
  }
  bool readOnly() const override { return file.readOnly(); }
  bool isOpen() const override { return file.isOpen(); }
  void seek(long offset, Position p) override { file.seek(offset, p); }
  void clear() override { file.clear(); }
  long tell() const override { return file.tell(); }
  long length() override { return file.length(); }
  bool truncate(long length) override { return file.truncate(length); }

  unsigned long long bytesRead = 0;
  unsigned long long reads = 0;

private:
  Orvalo::FileStream file;
};

inline double seconds(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Where bench/make_library.py puts the library unless told otherwise.
inline std::string defaultLibrary()
{
  const char *tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/orvalo-library";
}

// The regular files named *.mp3 in dir, sorted, at most limit of them.
inline std::vector<std::string> listFiles(const std::string &dir, size_t limit)
{
  std::vector<std::string> files;
  if(DIR *d = opendir(dir.c_str())) {
    while(const dirent *e = readdir(d)) {
      const size_t n = std::strlen(e->d_name);
      if(n > 4 && std::strcmp(e->d_name + n - 4, ".mp3") == 0)
        files.push_back(dir + "/" + e->d_name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  if(files.size() > limit)
    files.resize(limit);
  return files;
}

// Empties the page cache; false when the system does not let us.
inline bool dropCaches()
{
  sync();
  FILE *f = std::fopen("/proc/sys/vm/drop_caches", "w");
  if(!f)
    return false;
  const bool ok = std::fputs("3\n", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

// The files named by "[library-dir] [--cold] [--limit N]", with the page
// cache dropped for --cold; empty (after saying why) when there are none.
inline std::vector<std::string> libraryFromArguments(int argc, char **argv, bool &cold)
{
  std::string dir = defaultLibrary();
  size_t limit = static_cast<size_t>(-1);
  cold = false;
  for(int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if(a == "--cold")
      cold = true;
    else if(a == "--limit" && i + 1 < argc)
      limit = std::strtoul(argv[++i], nullptr, 10);
    else
      dir = a;
  }
  const std::vector<std::string> files = listFiles(dir, limit);
  if(files.empty())
    std::fprintf(stderr, "no .mp3 files in %s (make them with bench/make_library.py)\n",
                 dir.c_str());
  else if(cold && !dropCaches())
    std::fprintf(stderr, "cannot drop the page cache; the run is only as cold as the files\n");
  return files;
}

// The floor reader's work on one file (see floor.cpp): open, the ID3v2
// header and body, 4 KiB behind it, the last 160 bytes, close.  Returns the
// bytes read; \a reads gets the read calls made.
inline unsigned long long floorRead(const std::string &path, std::vector<unsigned char> &buffer,
                                    unsigned long long &reads)
{
  const int fd = open(path.c_str(), O_RDONLY);
  if(fd < 0)
    return 0;
  unsigned char h[10];
  size_t tag = 0;
  if(read(fd, h, 10) == 10 && h[0] == 'I' && h[1] == 'D' && h[2] == '3')
    tag = (h[6] & 0x7f) << 21 | (h[7] & 0x7f) << 14 | (h[8] & 0x7f) << 7 | (h[9] & 0x7f);
  buffer.resize(tag + 4096);
  const ssize_t body = pread(fd, buffer.data(), buffer.size(), tag ? 10 : 0);
  const off_t size = lseek(fd, 0, SEEK_END);
  const ssize_t end = size >= 160 ? pread(fd, buffer.data(), 160, size - 160) : 0;
  reads += size >= 160 ? 3 : 2;
  close(fd);
  return 10 + (body > 0 ? body : 0) + (end > 0 ? end : 0);
}

inline long peakRssKiB()
{
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// What a tag reader cannot avoid reading: the ID3v2 tag, the first MPEG
// frame behind it (where a Xing or VBRI header lives), the APE tag and the
// ID3v1 tag at the end.  Independent of the library, for the bytes-read ratio.
inline unsigned long long tagAndHeaderBytes(const std::string &path)
{
  const int fd = open(path.c_str(), O_RDONLY);
  if(fd < 0)
    return 0;
  const off_t size = lseek(fd, 0, SEEK_END);
  unsigned long long total = 0;
  unsigned char h[10];
  off_t audio = 0;
  if(pread(fd, h, 10, 0) == 10 && std::memcmp(h, "ID3", 3) == 0) {
    audio = 10 + ((h[6] & 0x7f) << 21 | (h[7] & 0x7f) << 14 | (h[8] & 0x7f) << 7 | (h[9] & 0x7f));
    if(h[5] & 0x10)
      audio += 10;
    total += audio;
  }
  unsigned char f[4];
  if(pread(fd, f, 4, audio) == 4 && f[0] == 0xff && (f[1] & 0xe0) == 0xe0) {
    static const int mpeg1[] = {
      0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0
    };
    static const int rates[] = { 44100, 48000, 32000, 0 };
    const int bitrate = mpeg1[f[2] >> 4], rate = rates[(f[2] >> 2) & 3];
    // MPEG-1 Layer III; other kinds get a frame's worth of 1 KiB.
    total += ((f[1] & 0x1e) == 0x1a && rate) ? 144000 * bitrate / rate + ((f[2] >> 1) & 1) : 1024;
  }
  off_t end = size;
  unsigned char v1[3];
  if(size >= 128 && pread(fd, v1, 3, size - 128) == 3 && std::memcmp(v1, "TAG", 3) == 0) {
    total += 128;
    end -= 128;
  }
  unsigned char ape[32];
  if(end >= 32 && pread(fd, ape, 32, end - 32) == 32 && std::memcmp(ape, "APETAGEX", 8) == 0) {
    const unsigned long long tagSize =
        ape[12] | ape[13] << 8 | ape[14] << 16 | static_cast<unsigned>(ape[15]) << 24;
    total += tagSize + ((ape[23] & 0x80) ? 32 : 0);
  }
  close(fd);
  return total;
}

// The regular files in dir whose names end in one of exts, sorted, at most
// limit of them.
inline std::vector<std::string>
listFilesByExtension(const std::string &dir, const std::vector<std::string> &exts, size_t limit)
{
  std::vector<std::string> files;
  if(DIR *d = opendir(dir.c_str())) {
    while(const dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      for(const std::string &ext : exts) {
        if(name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
          files.push_back(dir + "/" + name);
      }
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  if(files.size() > limit)
    files.resize(limit);
  return files;
}

// The median of a few timings.
inline double median(std::vector<double> v)
{
  if(v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// What a player's scan asks of one file: opened through FileRef with audio
// properties on a counting stream, every basic field, the property map and
// the audio properties, folded into \a checksum so that none of it can be
// left out.  False, with nothing counted, where the file gives no tag or no
// properties, or \a usable refuses the tag.
inline bool scanFile(const std::string &path, unsigned long long &checksum,
                     unsigned long long &bytesRead, unsigned long long &reads,
                     bool (*usable)(const Orvalo::Tag &) = nullptr)
{
  CountingStream stream(path.c_str());
  Orvalo::FileRef f(&stream, true, Orvalo::AudioProperties::Average);
  const Orvalo::Tag *tag = f.tag();
  const Orvalo::AudioProperties *p = f.audioProperties();
  if(!tag || !p || (usable && !usable(*tag)))
    return false;
  checksum += tag->title().size() + tag->artist().size() + tag->album().size() +
              tag->comment().size() + tag->genre().size() + tag->year() + tag->track();
  const Orvalo::PropertyMap map = f.properties();
  for(auto it = map.begin(); it != map.end(); ++it)
    checksum += it->second.size();
  checksum += static_cast<unsigned>(p->lengthInMilliseconds() + p->bitrate() + p->sampleRate() +
                                    p->channels());
  bytesRead += stream.bytesRead;
  reads += stream.reads;
  return true;
}

} // namespace Bench

#endif
