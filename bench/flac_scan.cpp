// Scans a library of native FLAC files as a player would, beside the floor a
// tag reader is measured against, in turns: floor, scan, floor, scan ...
// (--repeat times) so that both see the same load, then the medians.
//
// The floor is what any reader of these files must pay, with plain system
// calls: the first 4 KiB (the marker and the first blocks), the rest of each
// STREAMINFO and VORBIS_COMMENT block and the header of each block it does
// not hold, the fields in front of a picture's data, and the place where an
// ID3v1 tag would be; padding and picture data are skipped.  The scan opens
// each file through FileRef with audio properties (on a stream that counts
// what the library reads) and reads every tag field, the property map and
// the audio properties.  Single-threaded.
//
// Usage: bench_flac_scan [library-dir] [--cold] [--limit N] [--repeat N]
// The library comes from bench/make_flac_library.py;
// bench/mutagen_scan.py [dir] --ext .flac times mutagen over it.

#include "benchutil.h"

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/fileref.h"

#include <sys/stat.h>

using namespace Orvalo;

namespace {

const size_t window = 4096;

unsigned int u24(const unsigned char *p) { return p[0] << 16 | p[1] << 8 | p[2]; }

unsigned long long floorRead(const std::string &path, std::vector<unsigned char> &buffer)
{
  const int fd = open(path.c_str(), O_RDONLY);
  if(fd < 0)
    return 0;
  struct stat st;
  fstat(fd, &st);
  buffer.resize(window);
  ssize_t got = pread(fd, buffer.data(), window, 0);
  unsigned long long total = got > 0 ? static_cast<unsigned long long>(got) : 0;
  if(got >= 8 && std::memcmp(buffer.data(), "fLaC", 4) == 0) {
    const size_t held = static_cast<size_t>(got);
    off_t pos = 4;
    unsigned char h[4];
    for(;;) {
      if(pos + 4 <= static_cast<off_t>(held))
        std::memcpy(h, buffer.data() + pos, 4);
      else if(pread(fd, h, 4, pos) == 4)
        total += 4;
      else
        break;
      const int type = h[0] & 0x7f;
      const unsigned int length = u24(h + 1);
      const off_t end = pos + 4 + length;
      if((type == 0 || type == 4) && end > static_cast<off_t>(held)) {
        // The part of the body behind the first window.
        const off_t from = std::max<off_t>(pos + 4, static_cast<off_t>(held));
        std::vector<unsigned char> body(static_cast<size_t>(end - from));
        const ssize_t n = pread(fd, body.data(), body.size(), from);
        total += n > 0 ? static_cast<unsigned long long>(n) : 0;
      }
      else if(type == 6 && pos + 4 + 512 > static_cast<off_t>(held)) {
        // Type, texts and sizes, then the data.
        unsigned char fields[512];
        const ssize_t n = pread(fd, fields, std::min<size_t>(sizeof(fields), length), pos + 4);
        total += n > 0 ? static_cast<unsigned long long>(n) : 0;
      }
      if(h[0] & 0x80)
        break;
      pos = end;
    }
  }
  unsigned char tag[3];
  if(st.st_size >= 128 && pread(fd, tag, 3, st.st_size - 128) == 3)
    total += 3;
  close(fd);
  return total;
}

// The bytes of the marker and every block but PADDING: the tags (comment and
// pictures, whole) and the headers.  Outside the timed loop.
unsigned long long tagAndHeaderBytes(const std::string &path)
{
  const int fd = open(path.c_str(), O_RDONLY);
  if(fd < 0)
    return 0;
  unsigned long long total = 4;
  unsigned char h[4];
  for(off_t pos = 4; pread(fd, h, 4, pos) == 4;) {
    const unsigned int length = u24(h + 1);
    total += 4 + ((h[0] & 0x7f) == 1 ? 0 : length);
    if(h[0] & 0x80)
      break;
    pos += 4 + length;
  }
  close(fd);
  return total;
}

struct Scan
{
  double seconds = 0;
  unsigned long long bytesRead = 0, reads = 0, checksum = 0;
  size_t failed = 0;
};

Scan scan(const std::vector<std::string> &files)
{
  Scan s;
  const auto start = std::chrono::steady_clock::now();
  for(const std::string &path : files) {
    if(!Bench::scanFile(path, s.checksum, s.bytesRead, s.reads))
      ++s.failed;
  }
  s.seconds = Bench::seconds(start);
  return s;
}

} // namespace

int main(int argc, char **argv)
{
  const char *tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvalo-flac-library";
  size_t limit = static_cast<size_t>(-1);
  int repeat = 5;
  bool cold = false;
  for(int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if(a == "--cold")
      cold = true;
    else if(a == "--limit" && i + 1 < argc)
      limit = std::strtoul(argv[++i], nullptr, 10);
    else if(a == "--repeat" && i + 1 < argc)
      repeat = std::max(1, std::atoi(argv[++i]));
    else
      dir = a;
  }
  const std::vector<std::string> files = Bench::listFilesByExtension(dir, { ".flac" }, limit);
  if(files.empty()) {
    std::fprintf(stderr, "no .flac files in %s (make them with bench/make_flac_library.py)\n",
                 dir.c_str());
    return 1;
  }
  const double n = static_cast<double>(files.size());
  unsigned long long needed = 0;
  for(const std::string &path : files)
    needed += tagAndHeaderBytes(path);

  const long rssBefore = Bench::peakRssKiB();
  std::vector<double> floorTimes, scanTimes, ratios;
  unsigned long long floorBytes = 0;
  Scan last;
  std::vector<unsigned char> buffer;
  for(int run = 0; run < repeat; ++run) {
    if(cold && !Bench::dropCaches())
      std::fprintf(stderr, "cannot drop the page cache; the run is only as cold as the files\n");
    floorBytes = 0;
    auto start = std::chrono::steady_clock::now();
    for(const std::string &path : files)
      floorBytes += floorRead(path, buffer);
    floorTimes.push_back(Bench::seconds(start));
    if(cold)
      Bench::dropCaches();
    last = scan(files);
    scanTimes.push_back(last.seconds);
    ratios.push_back(last.seconds / floorTimes.back());
    std::printf("run %d: floor %.0f files/s, scan %.0f files/s, %.2fx the floor's time\n", run + 1,
                n / floorTimes.back(), n / last.seconds, ratios.back());
  }

  const double floorTime = Bench::median(floorTimes);
  const double scanTime = Bench::median(scanTimes);
  const char *mode = cold ? "cold" : "warm";
  std::printf("floor %s: %zu files, median %.3f s, %.0f files/s; read %.0f bytes/file\n", mode,
              files.size(), floorTime, n / floorTime, floorBytes / n);
  std::printf("scan %s: %zu files, median %.3f s, %.0f files/s, %.2fx the floor's time (median "
              "of the runs' ratios); read %.0f bytes/file in %.1f reads, for %.0f bytes of tags "
              "and headers (%+.0f); peak RSS %ld KiB (%ld before the first file); %zu failed "
              "(check %llu)\n",
              mode, files.size(), scanTime, n / scanTime, Bench::median(ratios), last.bytesRead / n,
              last.reads / n, needed / n,
              (static_cast<double>(last.bytesRead) - static_cast<double>(needed)) / n,
              Bench::peakRssKiB(), rssBefore, last.failed, last.checksum);
  return last.failed ? 2 : 0;
}
