// Scans a library of MOD, S3M, IT and XM modules two ways, side by side:
// through FileRef as a player would (every tag field, the property map and
// the audio properties, through a counting stream), and as the floor that
// any reader of these files must pay: plain system calls that read the
// header and walk to the names the tag is made of (the sample headers of an
// S3M, the instrument and sample headers and the song message of an IT, the
// pattern, instrument and sample headers of an XM), nothing else.  Prints
// files per second for both (the median of the rounds), the bytes each read
// per file, and peak resident memory.  Single-threaded.
//
// Usage: bench_mod_scan [library-dir] [--ext .it] [--limit N] [--rounds N]
// Without --ext every module of the four kinds is scanned.  The library
// comes from bench/make_mod_library.py.

#include "benchutil.h"

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/fileref.h"

using namespace Orvalo;

namespace {

// Reads what the floor walks over, counting the bytes.
struct Reader
{
  int fd;
  unsigned long long total = 0;
  unsigned char buffer[256];

  // \a n (at most the buffer) bytes at \a offset; null when short.
  const unsigned char *at(unsigned long long offset, size_t n)
  {
    const ssize_t got = pread(fd, buffer, n, static_cast<off_t>(offset));
    total += got > 0 ? static_cast<unsigned long long>(got) : 0;
    return got == static_cast<ssize_t>(n) ? buffer : nullptr;
  }
};

unsigned int u16(const unsigned char *p) { return p[0] | p[1] << 8; }
unsigned int u32(const unsigned char *p)
{
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned int>(p[3]) << 24;
}

void floorS3M(Reader &r, std::vector<unsigned char> &table)
{
  const unsigned char *h = r.at(0, 0x60);
  if(!h)
    return;
  const unsigned int orders = u16(h + 0x20), samples = u16(h + 0x22);
  table.resize(orders + 2 * samples);
  const ssize_t got = pread(r.fd, table.data(), table.size(), 0x60);
  if(got != static_cast<ssize_t>(table.size()))
    return;
  r.total += table.size();
  for(unsigned int i = 0; i < samples; ++i)
    r.at(u16(table.data() + orders + 2 * i) * 16ULL, 0x4C);
}

void floorIT(Reader &r, std::vector<unsigned char> &table)
{
  const unsigned char *h = r.at(0, 0xC0);
  if(!h)
    return;
  const unsigned int orders = u16(h + 0x20), names = u16(h + 0x22) + u16(h + 0x24);
  const unsigned int instruments = u16(h + 0x22);
  const unsigned int messageLength = u16(h + 0x36), messageOffset = u32(h + 0x38);
  const bool message = u16(h + 0x2E) & 1;
  table.resize(std::max<size_t>(orders + 4 * names, message ? messageLength : 0));
  if(message) {
    const ssize_t got = pread(r.fd, table.data(), messageLength, messageOffset);
    r.total += got > 0 ? static_cast<unsigned long long>(got) : 0;
  }
  if(pread(r.fd, table.data(), orders + 4 * names, 0xC0) !=
     static_cast<ssize_t>(orders + 4 * names))
    return;
  r.total += orders + 4 * names;
  for(unsigned int i = 0; i < names; ++i)
    r.at(u32(table.data() + orders + 4 * i), i < instruments ? 0x20 + 26 : 0x14 + 26);
}

void floorXM(Reader &r)
{
  const unsigned char *h = r.at(0, 80);
  if(!h)
    return;
  const unsigned int patterns = u16(h + 70), instruments = u16(h + 72);
  unsigned long long pos = 60 + u32(h + 60);
  for(unsigned int i = 0; i < patterns; ++i) {
    const unsigned char *p = r.at(pos, 9);
    if(!p || u32(p) < 4)
      return;
    pos += u32(p) + u16(p + 7);
  }
  for(unsigned int i = 0; i < instruments; ++i) {
    const unsigned char *p = r.at(pos, 33);
    if(!p || u32(p) < 4)
      return;
    const unsigned int size = u32(p), samples = u16(p + 27), sampleHeader = u32(p + 29);
    pos += size;
    unsigned long long data = 0;
    for(unsigned int s = 0; s < samples; ++s, pos += sampleHeader) {
      const unsigned char *q = r.at(pos, 40);
      if(!q)
        return;
      data += u32(q);
    }
    pos += data;
  }
}

// The floor: the bytes a reader of these formats cannot do without.
unsigned long long floorRead(const std::string &path, std::vector<unsigned char> &table)
{
  Reader r{ open(path.c_str(), O_RDONLY), 0, {} };
  if(r.fd < 0)
    return 0;
  const std::string ext = path.substr(path.rfind('.'));
  if(ext == ".mod") {
    // Title, 31 sample records, the order list and the identifier.
    std::vector<unsigned char> header(1084);
    const ssize_t got = pread(r.fd, header.data(), header.size(), 0);
    r.total += got > 0 ? static_cast<unsigned long long>(got) : 0;
  }
  else if(ext == ".s3m")
    floorS3M(r, table);
  else if(ext == ".it")
    floorIT(r, table);
  else
    floorXM(r);
  close(r.fd);
  return r.total;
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
                        [](const Tag &t) { return !t.title().isEmpty(); }))
      ++s.failed;
  }
  return s;
}

} // namespace

int main(int argc, char **argv)
{
  std::string dir =
      std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/orvalo-mod-library";
  std::vector<std::string> exts = { ".mod", ".s3m", ".it", ".xm" };
  size_t limit = static_cast<size_t>(-1);
  int rounds = 1;
  for(int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if(a == "--limit" && i + 1 < argc)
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
    std::fprintf(stderr, "no modules in %s (make them with bench/make_mod_library.py)\n",
                 dir.c_str());
    return 1;
  }
  const double n = static_cast<double>(files.size());

  std::vector<double> floorTimes, scanTimes;
  unsigned long long floorBytes = 0;
  long rssBefore = 0;
  Scan s;
  for(int round = 0; round < rounds; ++round) {
    std::vector<unsigned char> table;
    floorBytes = 0;
    auto start = std::chrono::steady_clock::now();
    for(const std::string &path : files)
      floorBytes += floorRead(path, table);
    floorTimes.push_back(Bench::seconds(start));

    if(round == 0)
      rssBefore = Bench::peakRssKiB();
    start = std::chrono::steady_clock::now();
    s = scan(files);
    scanTimes.push_back(Bench::seconds(start));
    std::printf("round %d: floor %.3f s, scan %.3f s (%.2fx)\n", round + 1, floorTimes.back(),
                scanTimes.back(), scanTimes.back() / floorTimes.back());
  }
  const double floorTime = Bench::median(floorTimes), scanTime = Bench::median(scanTimes);

  std::printf("floor warm: %zu files, median %.4f s, %.0f files/s; read %.0f bytes/file\n",
              files.size(), floorTime, n / floorTime, floorBytes / n);
  std::printf("scan warm: %zu files, median %.4f s, %.0f files/s; read %.0f bytes/file in %.1f "
              "reads, ratio to the floor's bytes %.3f, time %.2fx the floor; peak RSS %ld KiB "
              "(%ld before the first file); %zu failed (check %llu)\n",
              files.size(), scanTime, n / scanTime, s.bytesRead / n, s.reads / n,
              floorBytes ? static_cast<double>(s.bytesRead) / floorBytes : 0.0,
              scanTime / floorTime, Bench::peakRssKiB(), rssBefore, s.failed, s.checksum);
  return s.failed ? 2 : 0;
}
