// Saving tags into a large MP3: what a small edit costs when the ID3v2 tag
// still fits into its padding, and when it must grow and move the audio;
// then what writing and editing the APE tag and ID3v1 block at its end cost.
// A 100 MiB file is built in a temporary directory from the fixtures; the
// figures are wall time and the bytes the process wrote (wchar of
// /proc/self/io), set against a plain copy of a file of the same size.
// Peak resident memory of the saves must not depend on the file's size.
// Then the time to open files of the same size that hold no audio at all:
// zeros, random bytes, and a header pattern that makes every fourth byte a
// candidate frame.  It must grow with the size, nothing more.
//
// Usage: bench_mpeg_save [fixture-dir] [size-in-MiB]

#include "saveutil.h"

#include "orvalo/ape/apetag.h"
#include "orvalo/id3v1/id3v1tag.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/mpeg/mpegfile.h"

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

// The ID3v2 tag of id3v24.mp3 (with its padding) followed by the frames of
// cbr.mp3 repeated: one consistent CBR stream of about the given size.
bool makeLargeFile(const std::string &dir, const std::string &path, unsigned long long size)
{
  const std::string tagged = readAll(dir + "/id3v24.mp3");
  const std::string audio = readAll(dir + "/cbr.mp3");
  if(tagged.size() < 10 || audio.empty())
    return false;
  auto b = [&](size_t i) {
    return static_cast<unsigned int>(static_cast<unsigned char>(tagged[i]));
  };
  const size_t tagSize = 10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9));

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(tagged.data(), static_cast<std::streamsize>(tagSize));
  for(unsigned long long written = tagSize; written < size; written += audio.size())
    out.write(audio.data(), static_cast<std::streamsize>(audio.size()));
  return static_cast<bool>(out);
}

bool writeGarbage(const std::string &path, unsigned long long size, int kind)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block(1 << 16, '\0');
  unsigned int state = 12345;
  for(unsigned long long written = 0; written < size; written += block.size()) {
    for(size_t i = 0; i < block.size(); ++i) {
      if(kind == 1) {
        state = state * 1103515245u + 12345u;
        block[i] = static_cast<char>(state >> 24);
      }
      else if(kind == 2)
        block[i] = "\xFF\xFB\x90\x64"[i % 4];
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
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
  const std::string fixtures = argc > 1 ? argv[1] : "tests/data/mpeg";
  const unsigned long long mib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100;

  const std::string dir = SaveBench::scratchDirectory();
  if(dir.empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string path = dir + "/large.mp3";
  const std::string copyPath = dir + "/copy.mp3";
  if(!makeLargeFile(fixtures, path, mib << 20)) {
    std::fprintf(stderr, "cannot build the test file from %s\n", fixtures.c_str());
    return 1;
  }
  struct stat st = {};
  const long long size = stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  std::printf("file: %lld bytes\n", size);

  bool ok = true;
  // (a) A short field: the tag keeps its size, only its bytes are rewritten.
  const Cost fits = measure([&] {
    MPEG::File f(path.c_str(), false);
    f.ID3v2Tag()->setAlbum("Short");
    ok = f.save(MPEG::File::ID3v2, File::StripNone, ID3v2::Version4, File::DoNotDuplicate);
  });
  report("(a) short field, fits into the padding", fits, ok);

  // (b) A field larger than the padding: the audio behind the tag moves.
  const Cost grows = measure([&] {
    MPEG::File f(path.c_str(), false);
    f.ID3v2Tag()->setComment(String(std::string(8192, 'c')));
    ok = f.save(MPEG::File::ID3v2, File::StripNone, ID3v2::Version4, File::DoNotDuplicate);
  });
  report("(b) 8 KiB comment, tag grows, audio moves", grows, ok);

  // (c) The grown tag now has padding again: a further small edit fits.
  const Cost again = measure([&] {
    MPEG::File f(path.c_str(), false);
    f.ID3v2Tag()->setTitle("Again");
    ok = f.save(MPEG::File::ID3v2, File::StripNone, ID3v2::Version4, File::DoNotDuplicate);
  });
  report("(c) short edit after growing, fits again", again, ok);

  // (d) The tag grows by 100 KiB more: one pass over the file's tail.
  const Cost large = measure([&] {
    MPEG::File f(path.c_str(), false);
    f.ID3v2Tag()->setComment(String(std::string(8192 + 100 * 1024, 'c')));
    ok = f.save(MPEG::File::ID3v2, File::StripNone, ID3v2::Version4, File::DoNotDuplicate);
  });
  report("(d) tag grows by 100 KiB, audio moves", large, ok);
  // The end tags: an APE tag and an ID3v1 block behind the audio, written
  // first, then edited; nothing lies behind them, so nothing should move.
  const int endTags = MPEG::File::APE | MPEG::File::ID3v1;
  const Cost firstEnd = measure([&] {
    MPEG::File f(path.c_str(), false);
    f.APETag(true)->setTitle("APE title");
    f.ID3v1Tag(true)->setTitle("ID3v1 title");
    ok = f.save(endTags, File::StripNone, ID3v2::Version4, File::DoNotDuplicate);
  });
  report("(e) new APE tag and ID3v1 block", firstEnd, ok);

  const Cost shortEnd = measure([&] {
    MPEG::File f(path.c_str(), false);
    f.APETag()->setTitle("Short");
    f.ID3v1Tag()->setTitle("Short");
    ok = f.save(endTags, File::StripNone, ID3v2::Version4, File::DoNotDuplicate);
  });
  report("(f) short edit of both end tags", shortEnd, ok);

  const Cost growEnd = measure([&] {
    MPEG::File f(path.c_str(), false);
    f.APETag()->setComment(String(std::string(8192, 'c')));
    ok = f.save(endTags, File::StripNone, ID3v2::Version4, File::DoNotDuplicate);
  });
  report("(g) 8 KiB comment into the APE tag", growEnd, ok);

  const Cost apeOnly = measure([&] {
    MPEG::File f(path.c_str(), false);
    f.APETag()->setTitle("APE alone");
    ok = f.save(MPEG::File::APE, File::StripNone, ID3v2::Version4, File::DoNotDuplicate);
  });
  report("(h) APE tag alone, ID3v1 block kept", apeOnly, ok);

  const Cost all = measure([&] {
    MPEG::File f(path.c_str(), false);
    f.tag()->setTitle("All three");
    ok = f.save();
  });
  report("(i) title into all three tags", all, ok);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);

  const Cost copy = measure([&] { plainCopy(path, copyPath); });
  report("plain copy of the same file", copy, true);
  std::printf("(d) against the copy: %.2fx the time, %.2fx the bytes written\n",
              copy.seconds > 0 ? large.seconds / copy.seconds : 0.0,
              copy.written ? static_cast<double>(large.written) / copy.written : 0.0);
  std::printf("peak RSS of the saves: %ld KiB\n", usage.ru_maxrss);

  const char *const kinds[] = { "zeros", "random bytes", "FF FB 90 64 repeated" };
  for(int kind = 0; kind < 3; ++kind) {
    std::remove(copyPath.c_str());
    if(!writeGarbage(copyPath, mib << 20, kind))
      continue;
    int lengthMs = -1;
    const Cost open = measure([&] {
      MPEG::File f(copyPath.c_str(), true);
      lengthMs = f.audioProperties() ? f.audioProperties()->lengthInMilliseconds() : -1;
    });
    char what[80];
    std::snprintf(what, sizeof(what), "open %s (length %d ms)", kinds[kind], lengthMs);
    report(what, open, true);
  }

  std::remove(copyPath.c_str());
  std::remove(path.c_str());
  rmdir(dir.c_str());
  return 0;
}
