// Scans a library of Ogg Vorbis or Opus files two ways, side by side:
// through FileRef as a player would (every tag field, the property map and
// the audio properties, through a counting stream), and as the floor that
// any reader of these files must pay: plain system calls that read the pages
// from the start in 64 KiB blocks until the header packets are complete (3
// for Vorbis, 2 for Opus), then the last 4 KiB, where the last page tells the
// length.  The two run one after the other, --repeat times (default 5), and
// the medians are printed with files per second, the bytes each read per
// file against the bytes of the header pages and the last page, and peak
// resident memory.  Single-threaded: pin it with taskset.
//
// Usage: bench_ogg_scan [library-dir] [--opus] [--cold] [--limit N] [--repeat N]
// The library comes from bench/make_ogg_library.py [--opus];
// bench/mutagen_scan.py [dir] --ext .ogg times mutagen over the same files.

#include "benchutil.h"

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/fileref.h"

#include <memory>

using namespace Orvalo;

namespace {

const size_t floorBlock = 64 * 1024;
const size_t tailBlock = 4096;

struct Buffer
{
  std::unique_ptr<unsigned char[]> data;
  size_t capacity = 0;

  void reserve(size_t n)
  {
    if(n <= capacity)
      return;
    size_t c = capacity ? capacity : floorBlock;
    while(c < n)
      c *= 2;
    std::unique_ptr<unsigned char[]> d(new unsigned char[c]);
    if(capacity)
      std::memcpy(d.get(), data.get(), capacity);
    data.swap(d);
    capacity = c;
  }
};

struct FloorRead
{
  unsigned long long bytes = 0;
  // The header pages and the last page: what a reader cannot do without.
  unsigned long long needed = 0;
};

// The size of the page at pos of data[0, have), or 0.
size_t pageSize(const unsigned char *data, size_t have, size_t pos)
{
  if(pos + 27 > have || std::memcmp(data + pos, "OggS", 4) != 0)
    return 0;
  const size_t segments = data[pos + 26];
  if(pos + 27 + segments > have)
    return 0;
  size_t body = 0;
  for(size_t i = 0; i < segments; ++i)
    body += data[pos + 27 + i];
  return 27 + segments + body;
}

FloorRead floorRead(const std::string &path, int headerPackets, Buffer &buf)
{
  FloorRead result;
  const int fd = open(path.c_str(), O_RDONLY);
  if(fd < 0)
    return result;
  size_t have = 0;
  const auto fill = [&](size_t upTo) {
    while(have < upTo) {
      buf.reserve(have + floorBlock);
      const ssize_t n = pread(fd, buf.data.get() + have, floorBlock, static_cast<off_t>(have));
      if(n <= 0)
        return false;
      have += static_cast<size_t>(n);
      result.bytes += static_cast<unsigned long long>(n);
    }
    return true;
  };

  size_t pos = 0;
  unsigned int serial = 0;
  for(int packets = 0; packets < headerPackets;) {
    if(!fill(pos + 27) || std::memcmp(buf.data.get() + pos, "OggS", 4) != 0)
      break;
    const unsigned char *h = buf.data.get() + pos;
    const unsigned int pageSerial =
        h[14] | h[15] << 8 | h[16] << 16 | static_cast<unsigned>(h[17]) << 24;
    if(pos == 0)
      serial = pageSerial;
    const size_t segments = h[26];
    if(!fill(pos + 27 + segments))
      break;
    const unsigned char *table = buf.data.get() + pos + 27;
    size_t body = 0;
    for(size_t i = 0; i < segments; ++i) {
      body += table[i];
      if(table[i] < 255 && pageSerial == serial)
        ++packets;
    }
    pos += 27 + segments + body;
    if(!fill(pos))
      break;
  }
  result.needed = pos;

  const off_t size = lseek(fd, 0, SEEK_END);
  const off_t tailStart =
      size > static_cast<off_t>(tailBlock) ? size - static_cast<off_t>(tailBlock) : 0;
  unsigned char tail[tailBlock];
  const ssize_t n = pread(fd, tail, static_cast<size_t>(size - tailStart), tailStart);
  if(n > 0) {
    result.bytes += static_cast<unsigned long long>(n);
    for(ssize_t p = n - 27; p >= 0; --p) {
      if(const size_t s = pageSize(tail, static_cast<size_t>(n), static_cast<size_t>(p))) {
        result.needed += s;
        break;
      }
    }
  }
  close(fd);
  return result;
}

struct ScanRead
{
  unsigned long long bytes = 0, reads = 0, checksum = 0;
  size_t failed = 0;
};

ScanRead scan(const std::vector<std::string> &files)
{
  ScanRead result;
  for(const std::string &path : files) {
    if(!Bench::scanFile(path, result.checksum, result.bytes, result.reads))
      ++result.failed;
  }
  return result;
}

} // namespace

int main(int argc, char **argv)
{
  const char *tmp = std::getenv("TMPDIR");
  const std::string tmpDir = tmp && *tmp ? tmp : "/tmp";
  std::string dir;
  bool opus = false, cold = false;
  size_t limit = static_cast<size_t>(-1);
  int repeat = 5;
  for(int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if(a == "--cold")
      cold = true;
    else if(a == "--opus")
      opus = true;
    else if(a == "--limit" && i + 1 < argc)
      limit = std::strtoul(argv[++i], nullptr, 10);
    else if(a == "--repeat" && i + 1 < argc)
      repeat = std::max(1, std::atoi(argv[++i]));
    else
      dir = a;
  }
  if(dir.empty())
    dir = tmpDir + (opus ? "/orvalo-opus-library" : "/orvalo-ogg-library");
  const char *ext = opus ? ".opus" : ".ogg";
  const std::vector<std::string> files = Bench::listFilesByExtension(dir, { ext }, limit);
  if(files.empty()) {
    std::fprintf(stderr, "no %s files in %s (make them with bench/make_ogg_library.py)\n", ext,
                 dir.c_str());
    return 1;
  }
  const double n = static_cast<double>(files.size());
  const int headerPackets = opus ? 2 : 3;

  std::vector<double> floorTimes, scanTimes;
  FloorRead floorTotal;
  ScanRead scanTotal;
  long rssBefore = 0;
  for(int run = 0; run < repeat; ++run) {
    if(cold && !Bench::dropCaches() && run == 0)
      std::fprintf(stderr, "cannot drop the page cache; the run is only as cold as the files\n");
    Buffer buffer;
    FloorRead f;
    auto start = std::chrono::steady_clock::now();
    for(const std::string &path : files) {
      const FloorRead r = floorRead(path, headerPackets, buffer);
      f.bytes += r.bytes;
      f.needed += r.needed;
    }
    floorTimes.push_back(Bench::seconds(start));
    floorTotal = f;

    if(cold)
      Bench::dropCaches();
    if(run == 0)
      rssBefore = Bench::peakRssKiB();
    start = std::chrono::steady_clock::now();
    scanTotal = scan(files);
    scanTimes.push_back(Bench::seconds(start));
  }

  const double floorTime = Bench::median(floorTimes), scanTime = Bench::median(scanTimes);
  const char *mode = cold ? "cold" : "warm";
  std::printf("floor %s: %zu files in %.3f s (median of %d), %.0f files/s; read %.0f bytes/file; "
              "header pages and last page %.0f bytes/file\n",
              mode, files.size(), floorTime, repeat, n / floorTime, floorTotal.bytes / n,
              floorTotal.needed / n);
  std::printf("scan %s: %zu files in %.3f s (median of %d), %.0f files/s; read %.0f bytes/file "
              "in %.1f reads, %+.0f bytes against the pages needed; %.2fx the floor's time; "
              "peak RSS %ld KiB (%ld before the first file); %zu failed (check %llu)\n",
              mode, files.size(), scanTime, repeat, n / scanTime, scanTotal.bytes / n,
              scanTotal.reads / n, (static_cast<double>(scanTotal.bytes) - floorTotal.needed) / n,
              scanTime / floorTime, Bench::peakRssKiB(), rssBefore, scanTotal.failed,
              scanTotal.checksum);
  return scanTotal.failed ? 2 : 0;
}
