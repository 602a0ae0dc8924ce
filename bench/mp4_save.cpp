// Saving tags into a large MP4 whose moov lies in front of the media: what a
// small edit costs when the new item list fits into the "free" padding next
// to it, and when it must grow and move the media.  A 100 MiB file is built
// in a temporary directory from a fixture; the figures are wall time and the
// bytes the process wrote (wchar of /proc/self/io), set against a plain copy
// of a file of the same size.
//
// Usage: bench_mp4_save [fixture-dir] [size-in-MiB]

#include "saveutil.h"

#include "orvalo/mp4/mp4file.h"

#include <algorithm>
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

// aac-mutagen.m4a (moov in front, with the padding mutagen left) with its
// mdat grown to about the given size: the chunk offsets still point at the
// real samples at the start of mdat, behind them lie zeros.
bool makeLargeFile(const std::string &dir, const std::string &path, unsigned long long size)
{
  std::string b = readAll(dir + "/aac-mutagen.m4a");
  // The top-level atoms; the last one is the mdat.
  size_t last = 0;
  for(size_t p = 0; p + 8 <= b.size();) {
    const unsigned int atomSize =
        static_cast<unsigned char>(b[p]) << 24 | static_cast<unsigned char>(b[p + 1]) << 16 |
        static_cast<unsigned char>(b[p + 2]) << 8 | static_cast<unsigned char>(b[p + 3]);
    if(atomSize < 8)
      return false;
    last = p;
    p += atomSize;
  }
  if(b.compare(last + 4, 4, "mdat") != 0 || size <= b.size())
    return false;
  const unsigned long long total = size - last;
  if(total > 0xffffffffULL)
    return false;
  for(int i = 0; i < 4; ++i)
    b[last + i] = static_cast<char>((total >> (24 - 8 * i)) & 0xff);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(b.data(), static_cast<std::streamsize>(b.size()));
  const std::string zeros(1 << 16, '\0');
  for(unsigned long long written = b.size(); written < size;) {
    const unsigned long long n = std::min<unsigned long long>(zeros.size(), size - written);
    out.write(zeros.data(), static_cast<std::streamsize>(n));
    written += n;
  }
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
  const std::string fixtures = argc > 1 ? argv[1] : "tests/data/mp4";
  const unsigned long long mib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100;

  const std::string dir = SaveBench::scratchDirectory();
  if(dir.empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string path = dir + "/large.m4a";
  const std::string copyPath = dir + "/copy.m4a";
  if(!makeLargeFile(fixtures, path, mib << 20)) {
    std::fprintf(stderr, "cannot build the test file from %s\n", fixtures.c_str());
    return 1;
  }
  struct stat st = {};
  const long long size = stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  std::printf("file: %lld bytes\n", size);

  bool ok = true;
  const Cost fits = measure([&] {
    MP4::File f(path.c_str(), false);
    f.tag()->setAlbum("Short");
    ok = f.save();
  });
  report("(a) short field, fits into the padding", fits, ok);

  const Cost grows = measure([&] {
    MP4::File f(path.c_str(), false);
    f.tag()->setComment(String(std::string(8192, 'c')));
    ok = f.save();
  });
  report("(b) 8 KiB comment, list grows, media moves", grows, ok);

  const Cost again = measure([&] {
    MP4::File f(path.c_str(), false);
    f.tag()->setTitle("Again");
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

  std::remove(path.c_str());
  std::remove(copyPath.c_str());
  rmdir(dir.c_str());
  return ok ? 0 : 1;
}
