// The two ways to save a large MP3: a tag that grows past its padding, saved
// in place (the audio moves inside the file) and the safe way (a new file
// beside the old one, synced and renamed over it), against a plain copy of
// the file with and without a sync; and a small edit that fits into the
// padding, both ways, where only the tag may be written.  The figures are
// wall time and the bytes the process wrote (wchar of /proc/self/io; the
// safe save's kernel copy counts there too).  Each growing save starts from
// the same file, rewritten first and synced, so the page cache is warm for
// all of them; each figure is the best of three runs.
//
// With a third argument N, the growing safe save is then killed (SIGKILL) in
// a child process at N points spread over the bytes it writes, and each time
// the file must be exactly the old one or exactly the new one.
//
// Usage: bench_safe_save [fixture-dir] [size-in-MiB] [kill-points]

#include "saveutil.h"

#include "orvalo/core/safesave_p.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/mpeg/mpegfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using namespace Orvalo;

using SaveBench::bytesWritten;
using SaveBench::Cost;
using SaveBench::readAll;

namespace {

// The best of a few runs, each after prepare() and with nothing left for the
// system to write back from earlier steps.
template <class P, class F>
Cost measure(P &&prepare, F &&f)
{
  Cost best = { 1e9, 0 };
  for(int run = 0; run < 3; ++run) {
    prepare();
    sync();
    const unsigned long long before = bytesWritten();
    const auto start = std::chrono::steady_clock::now();
    f();
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    if(seconds < best.seconds)
      best = { seconds, bytesWritten() - before };
  }
  return best;
}

// The ID3v2 tag of id3v24.mp3 (with its padding) followed by the frames of
// cbr.mp3 repeated.
std::string largeFile(const std::string &dir, unsigned long long size)
{
  const std::string tagged = readAll(dir + "/id3v24.mp3");
  const std::string audio = readAll(dir + "/cbr.mp3");
  if(tagged.size() < 10 || audio.empty())
    return std::string();
  auto b = [&](size_t i) {
    return static_cast<unsigned int>(static_cast<unsigned char>(tagged[i]));
  };
  const size_t tagSize = 10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9));
  std::string bytes = tagged.substr(0, tagSize);
  bytes.reserve(size + audio.size());
  while(bytes.size() < size)
    bytes += audio;
  return bytes;
}

bool writeSynced(const std::string &path, const std::string &bytes)
{
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if(fd < 0)
    return false;
  bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ok = fsync(fd) == 0 && ok;
  return close(fd) == 0 && ok;
}

// What cp does: read and write in large blocks; optionally synced.
void plainCopy(const std::string &from, const std::string &to, bool sync)
{
  const int in = open(from.c_str(), O_RDONLY);
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if(in >= 0 && out >= 0) {
    std::string buffer(1 << 20, '\0');
    ssize_t n;
    while((n = read(in, &buffer[0], buffer.size())) > 0)
      if(write(out, buffer.data(), static_cast<size_t>(n)) != n)
        break;
    if(sync)
      fsync(out);
  }
  if(in >= 0)
    close(in);
  if(out >= 0)
    close(out);
}

bool save(const std::string &path, File::SaveMode mode, const String &comment)
{
  MPEG::File f(path.c_str(), false);
  f.setSaveMode(mode);
  f.ID3v2Tag()->setComment(comment);
  return f.saveWithMode([&] {
    return f.save(MPEG::File::ID3v2, File::StripNone, ID3v2::Version4, File::DoNotDuplicate);
  });
}

// When the safe save began to write, to sync the new file, to rename it.
std::chrono::steady_clock::time_point writeStart, syncStart, syncEnd;
bool writing = false;

bool timeSteps(const char *step, long long)
{
  const std::string s = step;
  if(s == "write" && !writing) {
    writing = true;
    writeStart = std::chrono::steady_clock::now();
  }
  else if(s == "sync")
    syncStart = std::chrono::steady_clock::now();
  else if(s == "rename")
    syncEnd = std::chrono::steady_clock::now();
  return true;
}

double between(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
  return std::chrono::duration<double>(b - a).count();
}

// The child's save dies once it has written this many bytes, or (with -1)
// after the rename, before the directory's sync.
long long killAt = -1;

bool killHook(const char *step, long long written)
{
  if(killAt >= 0 ? written >= killAt : std::string(step) == "directory")
    kill(getpid(), SIGKILL);
  return true;
}

// Kills the growing safe save at points spread over its bytes; the number
// of results that were neither the old file nor the new one.
int killedSaves(const std::string &path, const std::string &original, int points,
                const String &comment)
{
  if(!writeSynced(path, original) || !save(path, File::Safe, comment))
    return -1;
  const std::string saved = readAll(path);
  int damaged = 0, old = 0;
  for(int i = 0; i < points; ++i) {
    writeSynced(path, original);
    const pid_t pid = fork();
    if(pid == 0) {
      killAt = i + 1 < points ? static_cast<long long>(saved.size()) * i / (points - 1) : -1;
      SafeSave::setHook(killHook);
      save(path, File::Safe, comment);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string now = readAll(path);
    if(now == original)
      ++old;
    else if(now != saved)
      ++damaged;
  }
  std::printf("killed at %d points: %d old file, %d new file, %d neither\n", points, old,
              points - old - damaged, damaged);
  return damaged;
}

void report(const char *what, const Cost &c, bool ok)
{
  std::printf("%-44s %9.1f ms %12llu bytes written%s\n", what, c.seconds * 1000.0, c.written,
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
  const std::string original = largeFile(fixtures, mib << 20);
  if(original.empty() || !writeSynced(path, original)) {
    std::fprintf(stderr, "cannot build the test file from %s\n", fixtures.c_str());
    return 1;
  }
  std::printf("file: %zu bytes\n", original.size());

  const String grown(std::string(100 * 1024, 'c'));
  bool ok = true;

  auto nothing = [] {};
  auto removeCopy = [&] { std::remove(copyPath.c_str()); };
  auto restore = [&] { writeSynced(path, original); };
  const Cost copy = measure(removeCopy, [&] { plainCopy(path, copyPath, false); });
  report("plain copy", copy, true);
  const Cost syncedCopy = measure(removeCopy, [&] { plainCopy(path, copyPath, true); });
  report("plain copy, synced", syncedCopy, true);
  removeCopy();

  const Cost inPlace = measure(restore, [&] { ok = save(path, File::InPlace, grown) && ok; });
  report("tag grows by 100 KiB, in place", inPlace, ok);
  SafeSave::setHook(timeSteps);
  double best = 1e9, copying = 0, syncing = 0;
  const Cost safe = measure(restore, [&] {
    writing = false;
    const auto start = std::chrono::steady_clock::now();
    ok = save(path, File::Safe, grown) && ok;
    const double seconds = between(start, std::chrono::steady_clock::now());
    if(seconds < best) {
      best = seconds;
      copying = between(writeStart, syncStart);
      syncing = between(syncStart, syncEnd);
    }
  });
  SafeSave::setHook(nullptr);
  report("tag grows by 100 KiB, safe", safe, ok);
  std::printf("  of which the copy into the new file %9.1f ms\n", copying * 1000.0);
  std::printf("  of which its sync                   %9.1f ms\n", syncing * 1000.0);
  std::printf("  the rest: open, rename, old file freed, directory synced\n");

  // The grown tag has padding now: a small edit fits, both ways.
  const Cost fitsInPlace =
      measure(nothing, [&] { ok = save(path, File::InPlace, String("Short")) && ok; });
  report("short edit that fits, in place", fitsInPlace, ok);
  const Cost fitsSafe =
      measure(nothing, [&] { ok = save(path, File::Safe, String("Shorter")) && ok; });
  report("short edit that fits, safe", fitsSafe, ok);

  std::printf("safe growing save against the plain copy: %.2fx the time (%.2fx the synced copy)\n",
              copy.seconds > 0 ? safe.seconds / copy.seconds : 0.0,
              syncedCopy.seconds > 0 ? safe.seconds / syncedCopy.seconds : 0.0);
  std::printf("the safe save's copy against the plain copy: %.2fx the time\n",
              copy.seconds > 0 ? copying / copy.seconds : 0.0);
  std::printf("in-place growing save against the plain copy: %.2fx the time\n",
              copy.seconds > 0 ? inPlace.seconds / copy.seconds : 0.0);

  int damaged = 0;
  if(argc > 3)
    damaged = killedSaves(path, original, std::atoi(argv[3]), grown);

  std::remove(path.c_str());
  std::remove(SafeSave::shadowPath(path).c_str());
  rmdir(dir.c_str());
  return damaged == 0 ? 0 : 1;
}
