// Saving tags into a large native FLAC file: what a small edit costs when
// the new metadata fits into the old area with its padding, and when it
// grows past it and the audio moves.  A 100 MiB file is built in a temporary
// directory from a fixture; the figures are wall time and the bytes the
// process wrote (wchar of /proc/self/io), set against a plain copy of a
// file of the same size.
//
// Usage: bench_flac_save [fixture-dir] [size-in-MiB]

#include "saveutil.h"

#include "orvalo/core/tag.h"
#include "orvalo/flac/flacfile.h"
#include "orvalo/ogg/xiphcomment.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Orvalo;

using SaveBench::bytesWritten;
using SaveBench::Cost;
using SaveBench::measure;
using SaveBench::plainCopy;
using SaveBench::readAll;

namespace {

// The metadata blocks of tags16.flac (1024 bytes of padding) followed by its
// audio frames repeated to about the given size.  Nothing here decodes the
// frames, so their numbering need not go on.
bool makeLargeFile(const std::string &dir, const std::string &path, unsigned long long size)
{
  const std::string flac = readAll(dir + "/tags16.flac");
  if(flac.size() < 8 || flac.compare(0, 4, "fLaC") != 0)
    return false;
  size_t p = 4;
  for(;;) {
    if(p + 4 > flac.size())
      return false;
    const auto b = [&](size_t i) {
      return static_cast<size_t>(static_cast<unsigned char>(flac[i]));
    };
    const bool last = b(p) & 0x80;
    p += 4 + (b(p + 1) << 16 | b(p + 2) << 8 | b(p + 3));
    if(last)
      break;
  }
  const std::string audio = flac.substr(p);

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(flac.data(), static_cast<std::streamsize>(p));
  for(unsigned long long written = p; written < size; written += audio.size())
    out.write(audio.data(), static_cast<std::streamsize>(audio.size()));
  return static_cast<bool>(out);
}

void report(const char *what, const Cost &c, bool ok)
{
  std::printf("%-46s %8.1f ms %12llu bytes written%s\n", what, c.seconds * 1000.0, c.written,
              ok ? "" : "   (FAILED)");
}

} // namespace

int main(int argc, char **argv)
{
  const std::string fixtures = argc > 1 ? argv[1] : "tests/data/flac";
  const unsigned long long mib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100;

  const std::string dir = SaveBench::scratchDirectory();
  if(dir.empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string path = dir + "/large.flac";
  const std::string copyPath = dir + "/copy.flac";
  if(!makeLargeFile(fixtures, path, mib << 20)) {
    std::fprintf(stderr, "cannot build the test file from %s\n", fixtures.c_str());
    return 1;
  }
  struct stat st = {};
  const long long size = stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  std::printf("file: %lld bytes\n", size);

  bool ok = true;
  // (a) A short field: the padding takes up the difference, the audio stays.
  const Cost fits = measure([&] {
    FLAC::File f(path.c_str(), false);
    f.xiphComment(true)->setAlbum("Short");
    ok = f.save();
  });
  report("(a) short field, fits into the padding", fits, ok);

  // (b) A field larger than the padding: one insert, the audio moves.
  const Cost grows = measure([&] {
    FLAC::File f(path.c_str(), false);
    f.xiphComment(true)->setComment(String(std::string(8192, 'c')));
    ok = f.save();
  });
  report("(b) 8 KiB comment, area grows, audio moves", grows, ok);

  // (c) The grown area has 4096 bytes of padding: a further edit fits.
  const Cost again = measure([&] {
    FLAC::File f(path.c_str(), false);
    f.xiphComment(true)->setTitle("Again");
    ok = f.save();
  });
  report("(c) short edit after growing, fits again", again, ok);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);

  const Cost copy = measure([&] { plainCopy(path, copyPath); });
  report("plain copy of the same file", copy, true);
  std::printf("(b) against the copy: %.2fx the time, %.2fx the bytes written\n",
              copy.seconds > 0 ? grows.seconds / copy.seconds : 0.0,
              copy.written ? static_cast<double>(grows.written) / copy.written : 0.0);
  std::printf("peak RSS of the saves: %ld KiB\n", usage.ru_maxrss);

  std::remove(copyPath.c_str());
  std::remove(path.c_str());
  rmdir(dir.c_str());
  return 0;
}
