// Scans a library as a player would: opens every file through FileRef with
// audio properties, reads every tag field, the property map and the audio
// properties, and closes it.  Single-threaded.  Prints files per second, the
// bytes the library read per file (through a counting stream), their ratio to
// the bytes the tags and first frame occupy, and peak resident memory.
//
// Usage: bench_scan [library-dir] [--cold] [--limit N]
//   --cold   drop the page cache first (needs root; otherwise says so)
// The library comes from bench/make_library.py.

#include "benchutil.h"

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/fileref.h"

using namespace Orvalo;

int main(int argc, char **argv)
{
  bool cold = false;
  const std::vector<std::string> files = Bench::libraryFromArguments(argc, argv, cold);
  if(files.empty())
    return 1;
  // The list of names is the program's own; the library's share is the rise
  // above this.
  const long rssBefore = Bench::peakRssKiB();

  unsigned long long bytesRead = 0, reads = 0, checksum = 0;
  size_t failed = 0;
  const auto start = std::chrono::steady_clock::now();
  for(const std::string &path : files) {
    if(!Bench::scanFile(path, checksum, bytesRead, reads))
      ++failed;
  }
  const double elapsed = Bench::seconds(start);

  // Outside the timed loop: what the tags and headers occupy.
  unsigned long long tagBytes = 0;
  for(const std::string &path : files)
    tagBytes += Bench::tagAndHeaderBytes(path);

  const double n = static_cast<double>(files.size());
  std::printf("scan %s: %zu files in %.3f s, %.0f files/s; read %.0f bytes/file in %.1f reads, "
              "tags+headers %.0f bytes/file, ratio %.3f; peak RSS %ld KiB (%ld before the first "
              "file); %zu failed (check %llu)\n",
              cold ? "cold" : "warm", files.size(), elapsed, n / elapsed, bytesRead / n, reads / n,
              tagBytes / n, tagBytes ? static_cast<double>(bytesRead) / tagBytes : 0.0,
              Bench::peakRssKiB(), rssBefore, failed, checksum);
  return failed ? 2 : 0;
}
