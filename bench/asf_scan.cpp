// Scans a library of ASF (WMA) files as a player would, beside the floor a
// tag reader is measured against.  The floor opens each file, reads the
// header object's start, then the whole header object, and closes.  The
// scan opens each file through FileRef with audio properties (on a stream
// that counts what the library reads), reads every tag field, the property
// map and the audio properties.  Single-threaded; prints files per second,
// bytes read per file against the floor's, and peak resident memory.
//
// Usage: bench_asf_scan [library-dir] [--cold]
// The library comes from bench/make_asf_library.py; bench/mutagen_scan.py
// [dir] --ext .wma times mutagen over it.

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
  unsigned char h[30];
  if(pread(fd, h, 30, 0) == 30) {
    total += 30;
    unsigned long long size = 0;
    for(int i = 7; i >= 0; --i)
      size = size << 8 | h[16 + i];
    if(size > 30 && size < (1ULL << 31)) {
      buffer.resize(size - 30);
      const ssize_t n = pread(fd, buffer.data(), buffer.size(), 30);
      total += n > 0 ? static_cast<unsigned long long>(n) : 0;
    }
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
      "/orvalo-asf-library";
  bool cold = false;
  for(int i = 1; i < argc; ++i) {
    if(std::strcmp(argv[i], "--cold") == 0)
      cold = true;
    else
      dir = argv[i];
  }
  const std::vector<std::string> files = Bench::listFilesByExtension(dir, { ".wma" }, SIZE_MAX);
  if(files.empty()) {
    std::fprintf(stderr, "no .wma files in %s (make them with bench/make_asf_library.py)\n",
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
