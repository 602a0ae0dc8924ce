// Inserting 4 KiB at the start of a 200 MiB file through FileStream::insert,
// against a plain copy of the same file (read and write every byte once),
// which is the least any in-place shift can cost.  Both run against the page
// cache; neither syncs to disk.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "orvalo/core/filestream.h"

using Orvalo::ByteVector;
using Orvalo::FileStream;

namespace {

// Must stay a multiple of copyBlock: writeSample() writes whole blocks only, here 200 of them, and
// the length check in main() expects exactly this size.
constexpr size_t fileSize = 200u * 1024 * 1024;
constexpr unsigned int insertSize = 4096;
constexpr int rounds = 5;
constexpr size_t copyBlock = 1024 * 1024;

double seconds(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The bytes come from a generator with a fixed seed, so every run works on the same content. A
// short write counts as failure and leaves a partial file for the caller to remove.
bool writeSample(const std::string &path)
{
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if(fd < 0)
    return false;
  std::vector<char> block(copyBlock);
  unsigned int x = 1;
  bool ok = true;
  for(size_t written = 0; ok && written < fileSize; written += block.size()) {
    for(char &c : block) {
      x = x * 1103515245u + 12345u;
      // The low bits of such a generator repeat after short periods, so the byte is taken from bit
      // 16 up.
      c = static_cast<char>(x >> 16);
    }
    ok = write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
  }
  return close(fd) == 0 && ok;
}

bool plainCopy(const std::string &from, const std::string &to)
{
  const int in = open(from.c_str(), O_RDONLY);
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  bool ok = in >= 0 && out >= 0;
  std::vector<char> block(copyBlock);
  while(ok) {
    const ssize_t n = read(in, block.data(), block.size());
    if(n <= 0) {
      // Zero is the end of the file, a negative result a read error.
      ok = n == 0;
      break;
    }
    ok = write(out, block.data(), static_cast<size_t>(n)) == n;
  }
  if(in >= 0)
    close(in);
  if(out >= 0 && close(out) != 0)
    ok = false;
  return ok;
}

// Needs at least one value; takes a copy because it sorts. With five values it returns v[2].
double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main()
{
  const char *tmp = std::getenv("TMPDIR");
  const std::string dir = tmp && *tmp ? tmp : "/tmp";
  const std::string source = dir + "/orvalo-bench-insert-" + std::to_string(getpid()) + ".bin";
  const std::string copy = source + ".copy";

  if(!writeSample(source)) {
    std::fprintf(stderr, "cannot write %s\n", source.c_str());
    std::remove(source.c_str());
    return 1;
  }

  const ByteVector tag(insertSize, 'T');
  std::vector<double> copyTimes;
  std::vector<double> insertTimes;
  bool ok = true;
  // The source is not restored between rounds, so it is 4 KiB longer after each, and the next copy
  // reads the grown file too.
  for(int i = 0; ok && i < rounds; ++i) {
    auto t = std::chrono::steady_clock::now();
    ok = plainCopy(source, copy);
    copyTimes.push_back(seconds(t));
    // Removed outside both timed spans, so each copy starts with a new file.
    std::remove(copy.c_str());

    t = std::chrono::steady_clock::now();
    {
      // The block ends the stream before the clock is read, so its destruction counts towards the
      // insert.
      FileStream stream(source.c_str());
      ok = ok && stream.insert(tag, 0, 0) &&
           stream.length() == static_cast<long>(fileSize + (i + 1) * insertSize);
    }
    insertTimes.push_back(seconds(t));
  }
  std::remove(source.c_str());
  std::remove(copy.c_str());
  if(!ok) {
    std::fprintf(stderr, "a copy or an insert failed\n");
    return 1;
  }

  const double copyTime = median(copyTimes);
  const double insertTime = median(insertTimes);
  std::printf("file size            %zu MiB\n", fileSize / (1024 * 1024));
  std::printf("plain copy           %.3f s (median of %d)\n", copyTime, rounds);
  std::printf("insert 4 KiB at 0    %.3f s (median of %d)\n", insertTime, rounds);
  std::printf("ratio insert / copy  %.2f\n", insertTime / copyTime);
  return 0;
}
