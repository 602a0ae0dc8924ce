// Scans a library of WavPack, Musepack, TrueAudio and Monkey's Audio files
// two ways, side by side: through FileRef as a player would (every tag
// field, the property map and the audio properties, through a counting
// stream), and as the floor that any reader of these files must pay: plain
// system calls that read a leading ID3v2 tag, the audio header behind it
// (a block header, the stream header packets, the TTA header, the
// descriptor and header), the last 160 bytes (an ID3v1 block and the APE
// footer) and the APE tag the footer sizes, nothing else.  Prints files per
// second for both (the median of the rounds), the bytes each read per file,
// and peak resident memory.  Single-threaded.
//
// Usage: bench_ape_scan [library-dir] [--ext .wv] [--cold] [--limit N]
//                       [--rounds N]
// Without --ext every file of the four formats is scanned.  The library
// comes from bench/make_ape_library.py.

#include "benchutil.h"

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/fileref.h"

using namespace Orvalo;

namespace {

// The bytes of audio header the properties need, by extension.
off_t headerBytes(const std::string &path)
{
  const std::string ext = path.substr(path.rfind('.'));
  if(ext == ".wv")
    return 32; // the first block header
  if(ext == ".mpc")
    return 64; // "MPCK", the stream header and replay gain packets
  if(ext == ".tta")
    return 18; // the TTA header
  return 76;   // the descriptor and the header of a version 3.98 or later file
}

unsigned int u32le(const unsigned char *p)
{
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned int>(p[3]) << 24;
}

// The floor: the bytes a reader of these formats cannot do without.
unsigned long long floorRead(const std::string &path, std::vector<unsigned char> &buffer)
{
  const int fd = open(path.c_str(), O_RDONLY);
  if(fd < 0)
    return 0;
  const off_t size = lseek(fd, 0, SEEK_END);
  unsigned long long total = 0;
  off_t audio = 0;
  unsigned char h[10];
  if(pread(fd, h, 10, 0) == 10 && std::memcmp(h, "ID3", 3) == 0) {
    const off_t body =
        (h[6] & 0x7f) << 21 | (h[7] & 0x7f) << 14 | (h[8] & 0x7f) << 7 | (h[9] & 0x7f);
    buffer.resize(static_cast<size_t>(body));
    const ssize_t got = pread(fd, buffer.data(), buffer.size(), 10);
    total += 10 + (got > 0 ? static_cast<unsigned long long>(got) : 0);
    audio = 10 + body + ((h[5] & 0x10) ? 10 : 0);
  }
  unsigned char header[76];
  const ssize_t got = pread(fd, header, static_cast<size_t>(headerBytes(path)), audio);
  total += got > 0 ? static_cast<unsigned long long>(got) : 0;

  unsigned char tail[160];
  if(size >= 160 && pread(fd, tail, 160, size - 160) == 160) {
    total += 160;
    // The APE footer ends the file or the ID3v1 block.
    const unsigned char *footer = std::memcmp(tail + 32, "TAG", 3) == 0 ? tail : tail + 128;
    if(std::memcmp(footer, "APETAGEX", 8) == 0) {
      const off_t tagSize = u32le(footer + 12);
      const off_t end = size - (footer == tail ? 128 : 0) - 32;
      // The items in front of the footer, and a header before them.
      const off_t body = tagSize - 32 + ((footer[23] & 0x80) ? 32 : 0);
      if(body > 0 && body <= end) {
        buffer.resize(static_cast<size_t>(body));
        const ssize_t n = pread(fd, buffer.data(), buffer.size(), end - body);
        total += n > 0 ? static_cast<unsigned long long>(n) : 0;
      }
    }
  }
  close(fd);
  return total;
}

struct Scan
{
  unsigned long long bytesRead = 0, reads = 0, checksum = 0;
  size_t failed = 0;
};

Scan scan(const std::vector<std::string> &files)
{
  Scan s;
  for(const std::string &path : files) {
    if(!Bench::scanFile(path, s.checksum, s.bytesRead, s.reads,
                        [](const Tag &t) { return !t.isEmpty(); }))
      ++s.failed;
  }
  return s;
}

} // namespace

int main(int argc, char **argv)
{
  std::string dir =
      std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/orvalo-ape-library";
  std::vector<std::string> exts = { ".wv", ".mpc", ".tta", ".ape" };
  size_t limit = static_cast<size_t>(-1);
  int rounds = 1;
  bool cold = false;
  for(int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if(a == "--cold")
      cold = true;
    else if(a == "--limit" && i + 1 < argc)
      limit = std::strtoul(argv[++i], nullptr, 10);
    else if(a == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if(a == "--ext" && i + 1 < argc)
      exts = { argv[++i] };
    else
      dir = a;
  }
  const std::vector<std::string> files = Bench::listFilesByExtension(dir, exts, limit);
  if(files.empty()) {
    std::fprintf(stderr, "no such files in %s (make them with bench/make_ape_library.py)\n",
                 dir.c_str());
    return 1;
  }
  const double n = static_cast<double>(files.size());

  std::vector<double> floorTimes, scanTimes;
  unsigned long long floorBytes = 0;
  long rssBefore = 0;
  Scan s;
  for(int round = 0; round < rounds; ++round) {
    if(cold && !Bench::dropCaches())
      std::fprintf(stderr, "cannot drop the page cache; the run is only as cold as the files\n");
    std::vector<unsigned char> buffer;
    floorBytes = 0;
    auto start = std::chrono::steady_clock::now();
    for(const std::string &path : files)
      floorBytes += floorRead(path, buffer);
    floorTimes.push_back(Bench::seconds(start));
    std::vector<unsigned char>().swap(buffer);

    if(cold)
      Bench::dropCaches();
    if(round == 0)
      rssBefore = Bench::peakRssKiB();
    start = std::chrono::steady_clock::now();
    s = scan(files);
    scanTimes.push_back(Bench::seconds(start));
    std::printf("round %d: floor %.3f s, scan %.3f s (%.2fx)\n", round + 1, floorTimes.back(),
                scanTimes.back(), scanTimes.back() / floorTimes.back());
  }
  const double floorTime = Bench::median(floorTimes), scanTime = Bench::median(scanTimes);

  std::printf("floor %s: %zu files, median %.3f s, %.0f files/s; read %.0f bytes/file\n",
              cold ? "cold" : "warm", files.size(), floorTime, n / floorTime, floorBytes / n);
  std::printf("scan %s: %zu files, median %.3f s, %.0f files/s; read %.0f bytes/file in %.1f "
              "reads, ratio to the floor's bytes %.3f, time %.2fx the floor; peak RSS %ld KiB "
              "(%ld before the first file); %zu failed (check %llu)\n",
              cold ? "cold" : "warm", files.size(), scanTime, n / scanTime, s.bytesRead / n,
              s.reads / n, floorBytes ? static_cast<double>(s.bytesRead) / floorBytes : 0.0,
              scanTime / floorTime, Bench::peakRssKiB(), rssBefore, s.failed, s.checksum);
  return s.failed ? 2 : 0;
}
