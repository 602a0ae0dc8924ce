// Saving the comment of a large Ogg Vorbis file: an edit that keeps the
// comment packet's size (only its page is written), one that grows it by
// 100 KiB (more pages: the rest of the file moves and every later page is
// renumbered), and a short edit after that.  A 100 MiB file is built in a
// temporary directory from the fixture's header pages and its audio pages
// repeated, with sequence numbers, granule positions and CRCs continued; the
// figures are wall time and the bytes the process wrote (wchar of
// /proc/self/io), set against a plain copy of the file.
//
// Usage: bench_ogg_save [fixture-dir] [size-in-MiB] [--keep]
// --keep leaves the saved file behind for ogginfo and says where it is.

#include "saveutil.h"

#include "orvalo/core/tag.h"
#include "orvalo/ogg/vorbis/vorbisfile.h"
#include "orvalo/ogg/xiphcomment.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Orvalo;

using SaveBench::bytesWritten;
using SaveBench::Cost;
using SaveBench::measure;
using SaveBench::plainCopy;
using SaveBench::readAll;

namespace {

void putLe(std::string &s, size_t pos, unsigned long long v, int bytes)
{
  for(int k = 0; k < bytes; ++k)
    s[pos + k] = static_cast<char>(v >> (8 * k));
}

unsigned long long getLe(const std::string &s, size_t pos, int bytes)
{
  unsigned long long v = 0;
  for(int k = bytes - 1; k >= 0; --k)
    v = v << 8 | static_cast<unsigned char>(s[pos + k]);
  return v;
}

void setCrc(std::string &page)
{
  putLe(page, 22, 0, 4);
  putLe(page, 22, ByteVector(page.data(), static_cast<unsigned int>(page.size())).checksum(), 4);
}

// The pages of vorbis.ogg, its audio pages (granule position above 0)
// repeated to about the given size.
bool makeLargeFile(const std::string &dir, const std::string &path, unsigned long long size)
{
  const std::string ogg = readAll(dir + "/vorbis.ogg");
  std::vector<std::string> headers, audio;
  for(size_t p = 0; p + 27 <= ogg.size();) {
    const size_t segments = static_cast<unsigned char>(ogg[p + 26]);
    size_t body = 0;
    for(size_t k = 0; k < segments; ++k)
      body += static_cast<unsigned char>(ogg[p + 27 + k]);
    const std::string page = ogg.substr(p, 27 + segments + body);
    (getLe(page, 6, 8) == 0 && audio.empty() ? headers : audio).push_back(page);
    p += page.size();
  }
  if(headers.empty() || audio.empty())
    return false;
  const unsigned long long span = getLe(audio.back(), 6, 8);

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  unsigned long long written = 0;
  for(const std::string &h : headers) {
    out.write(h.data(), static_cast<std::streamsize>(h.size()));
    written += h.size();
  }
  unsigned int sequence = static_cast<unsigned int>(headers.size());
  for(unsigned long long round = 0; written < size; ++round) {
    for(size_t k = 0; k < audio.size(); ++k) {
      std::string page = audio[k];
      const bool last = written + page.size() >= size && k + 1 == audio.size();
      page[5] = static_cast<char>((page[5] & ~0x04) | (last ? 0x04 : 0));
      putLe(page, 6, getLe(page, 6, 8) + round * span, 8);
      putLe(page, 18, sequence++, 4);
      setCrc(page);
      out.write(page.data(), static_cast<std::streamsize>(page.size()));
      written += page.size();
    }
  }
  return static_cast<bool>(out);
}

void report(const char *what, const Cost &c, bool ok)
{
  std::printf("%-52s %8.1f ms %12llu bytes written%s\n", what, c.seconds * 1000.0, c.written,
              ok ? "" : "   (FAILED)");
}

} // namespace

int main(int argc, char **argv)
{
  const std::string fixtures = argc > 1 ? argv[1] : "tests/data/ogg";
  const unsigned long long mib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100;

  const std::string dir = SaveBench::scratchDirectory();
  if(dir.empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string path = dir + "/large.ogg";
  const std::string copyPath = dir + "/copy.ogg";
  if(!makeLargeFile(fixtures, path, mib << 20)) {
    std::fprintf(stderr, "cannot build the test file from %s\n", fixtures.c_str());
    return 1;
  }
  struct stat st = {};
  const long long size = stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  std::printf("file: %lld bytes\n", size);

  bool ok = true;
  const auto edit = [&](const char *what, const auto &change) {
    const Cost c = measure([&] {
      Vorbis::File f(path.c_str(), false);
      change(f.tag());
      ok = f.save();
    });
    report(what, c, ok);
    return c;
  };
  edit("(a) title of the same length, the page is rewritten",
       [](Ogg::XiphComment *c) { c->setTitle(c->title().isEmpty() ? "Same" : c->title()); });
  edit("(a') again: a field of the same size",
       [](Ogg::XiphComment *c) { c->addField("BENCH", "0000000000"); });
  edit("(a'') again: the field keeps its size",
       [](Ogg::XiphComment *c) { c->addField("BENCH", "1111111111"); });
  const Cost grows =
      edit("(b) 100 KiB more: pages added, the rest renumbered", [](Ogg::XiphComment *c) {
        c->addField("BENCHLARGE", String(std::string(100 * 1024, 'x')));
      });
  const Cost again = edit("(c) short edit after growing, page count kept",
                          [](Ogg::XiphComment *c) { c->addField("BENCH", "22"); });
  const Cost shrinks = edit("(d) the 100 KiB go again: pages removed",
                            [](Ogg::XiphComment *c) { c->removeFields("BENCHLARGE"); });
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);

  const Cost copy = measure([&] { plainCopy(path, copyPath); });
  report("plain copy of the same file", copy, true);
  std::printf("(b) against the copy: %.2fx the time, %.2fx the bytes written; (c) %.2fx; (d) "
              "%.2fx\n",
              copy.seconds > 0 ? grows.seconds / copy.seconds : 0.0,
              copy.written ? static_cast<double>(grows.written) / copy.written : 0.0,
              copy.seconds > 0 ? again.seconds / copy.seconds : 0.0,
              copy.seconds > 0 ? shrinks.seconds / copy.seconds : 0.0);
  std::printf("peak RSS of the saves: %ld KiB\n", usage.ru_maxrss);

  std::remove(copyPath.c_str());
  if(argc > 3 && std::string(argv[3]) == "--keep") {
    std::printf("saved file kept: %s\n", path.c_str());
    return 0;
  }
  std::remove(path.c_str());
  rmdir(dir.c_str());
  return 0;
}
