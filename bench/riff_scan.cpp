// Scans a library of WAV or AIFF files two ways, side by side: through
// FileRef as a player would (every tag field, the property map and the audio
// properties, through a counting stream), and as the floor that any reader
// of these files must pay: plain system calls that walk the chunk headers
// and read the bodies of the format and tag chunks ("fmt ", "fact", "COMM",
// "LIST", "ID3 "), nothing else.  Prints files per second for both, the bytes
// each read per file, and peak resident memory.  Single-threaded.
//
// Usage: bench_riff_scan [library-dir] [--cold] [--limit N]
// The library comes from bench/make_riff_library.py.

#include "benchutil.h"

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/fileref.h"

using namespace Orvalo;

namespace {

bool isNeeded(const unsigned char *name)
{
  for(const char *n : { "fmt ", "fact", "COMM", "LIST", "ID3 ", "id3 " }) {
    if(std::memcmp(name, n, 4) == 0)
      return true;
  }
  return false;
}

// The floor: the bytes a reader of this format cannot do without.
unsigned long long floorRead(const std::string &path, std::vector<unsigned char> &buffer)
{
  const int fd = open(path.c_str(), O_RDONLY);
  if(fd < 0)
    return 0;
  const off_t size = lseek(fd, 0, SEEK_END);
  unsigned char h[12];
  unsigned long long total = 0;
  if(pread(fd, h, 12, 0) == 12) {
    total += 12;
    const bool bigEndian = std::memcmp(h, "FORM", 4) == 0;
    off_t p = 12;
    while(p + 8 <= size) {
      unsigned char c[8];
      if(pread(fd, c, 8, p) != 8)
        break;
      total += 8;
      const unsigned int n = bigEndian ? (c[4] << 24 | c[5] << 16 | c[6] << 8 | c[7])
                                       : (c[7] << 24 | c[6] << 16 | c[5] << 8 | c[4]);
      if(isNeeded(c)) {
        buffer.resize(n);
        const ssize_t got = pread(fd, buffer.data(), n, p + 8);
        total += got > 0 ? static_cast<unsigned long long>(got) : 0;
      }
      p += 8 + static_cast<off_t>(n) + (n & 1);
    }
  }
  close(fd);
  return total;
}

} // namespace

int main(int argc, char **argv)
{
  std::string dir =
      std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/orvalo-riff-library";
  size_t limit = static_cast<size_t>(-1);
  bool cold = false;
  for(int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if(a == "--cold")
      cold = true;
    else if(a == "--limit" && i + 1 < argc)
      limit = std::strtoul(argv[++i], nullptr, 10);
    else
      dir = a;
  }
  const std::vector<std::string> files =
      Bench::listFilesByExtension(dir, { ".wav", ".aif", ".aiff", ".aifc" }, limit);
  if(files.empty()) {
    std::fprintf(stderr, "no WAV or AIFF files in %s (make them with bench/make_riff_library.py)\n",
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
  std::vector<unsigned char>().swap(buffer);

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

  std::printf("floor %s: %zu files in %.3f s, %.0f files/s; read %.0f bytes/file\n",
              cold ? "cold" : "warm", files.size(), floorTime, n / floorTime, floorBytes / n);
  std::printf("scan %s: %zu files in %.3f s, %.0f files/s; read %.0f bytes/file in %.1f reads, "
              "ratio to the floor's bytes %.3f, time %.2fx the floor; peak RSS %ld KiB (%ld "
              "before the first file); %zu failed (check %llu)\n",
              cold ? "cold" : "warm", files.size(), scanTime, n / scanTime, bytesRead / n,
              reads / n, floorBytes ? static_cast<double>(bytesRead) / floorBytes : 0.0,
              scanTime / floorTime, Bench::peakRssKiB(), rssBefore, failed, checksum);
  return failed ? 2 : 0;
}
