// Scans a library of MP4 files as a player would, beside the floor a tag
// reader is measured against.  The floor opens each file, walks the
// top-level atom headers to the moov, reads the moov whole and closes.  The
// scan opens each file through FileRef with audio properties (on a stream
// that counts what the library reads), reads every tag field, the property
// map and the audio properties.  Single-threaded; prints files per second,
// bytes read per file against the floor's, and peak resident memory.
//
// Usage: bench_mp4_scan [library-dir] [--cold]
// The library comes from bench/make_mp4_library.py; bench/mutagen_scan.py
// [dir] --ext .m4a times mutagen over it.

#include "benchutil.h"

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/fileref.h"

using namespace Orvalo;

namespace {

unsigned long long floorRead(const std::string &path, std::vector<unsigned char> &buffer)
{
  const int fd = open(path.c_str(), O_RDONLY);
  if(fd < 0)
    return 0;
  unsigned long long total = 0;
  unsigned char h[8];
  for(off_t pos = 0; pread(fd, h, 8, pos) == 8;) {
    const unsigned int size = h[0] << 24 | h[1] << 16 | h[2] << 8 | h[3];
    total += 8;
    if(std::memcmp(h + 4, "moov", 4) == 0 && size > 8) {
      buffer.resize(size - 8);
      const ssize_t n = pread(fd, buffer.data(), buffer.size(), pos + 8);
      total += n > 0 ? static_cast<unsigned long long>(n) : 0;
      break;
    }
    if(size < 8)
      break;
    pos += size;
  }
  close(fd);
  return total;
}

} // namespace

int main(int argc, char **argv)
{
  std::string dir =
      std::string(std::getenv("TMPDIR") && *std::getenv("TMPDIR") ? std::getenv("TMPDIR")
                                                                  : "/tmp") +
      "/orvalo-mp4-library";
  bool cold = false;
  for(int i = 1; i < argc; ++i) {
    if(std::strcmp(argv[i], "--cold") == 0)
      cold = true;
    else
      dir = argv[i];
  }
  const std::vector<std::string> files = Bench::listFilesByExtension(dir, { ".m4a" }, SIZE_MAX);
  if(files.empty()) {
    std::fprintf(stderr, "no .m4a files in %s (make them with bench/make_mp4_library.py)\n",
                 dir.c_str());
    return 1;
  }
  const double n = static_cast<double>(files.size());

  if(cold && !Bench::dropCaches())
    std::fprintf(stderr, "cannot drop the page cache; the run is only as cold as the files\n");
  std::vector<unsigned char> buffer;
  unsigned long long floorBytes = 0;
  auto start = std::chrono::steady_clock::now();
  for(const std::string &path : files)
    floorBytes += floorRead(path, buffer);
  const double floorTime = Bench::seconds(start);

  if(cold)
    Bench::dropCaches();
  const long rssBefore = Bench::peakRssKiB();
  unsigned long long bytesRead = 0, reads = 0, checksum = 0;
  size_t failed = 0;
  start = std::chrono::steady_clock::now();
  for(const std::string &path : files) {
    if(!Bench::scanFile(path, checksum, bytesRead, reads))
      ++failed;
  }
  const double scanTime = Bench::seconds(start);

  const char *mode = cold ? "cold" : "warm";
  std::printf("floor %s: %zu files in %.3f s, %.0f files/s; read %.0f bytes/file\n", mode,
              files.size(), floorTime, n / floorTime, floorBytes / n);
  std::printf("scan %s: %zu files in %.3f s, %.0f files/s; read %.0f bytes/file in %.1f reads, "
              "%.3f of the floor's; %.2fx the floor's time; peak RSS %ld KiB (%ld before the "
              "first file); %zu failed (check %llu)\n",
              mode, files.size(), scanTime, n / scanTime, bytesRead / n, reads / n,
              floorBytes ? static_cast<double>(bytesRead) / floorBytes : 0.0,
              floorTime > 0 ? scanTime / floorTime : 0.0, Bench::peakRssKiB(), rssBefore, failed,
              checksum);
  return failed ? 2 : 0;
}
