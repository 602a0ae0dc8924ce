// The floor a tag scanner is measured against: open each file, read the
// ID3v2 header and body, the first few KiB of audio (the first frame and a
// Xing or VBRI header in it), the last 160 bytes (an ID3v1 tag and an APE
// footer), close.  No parsing beyond the ID3v2 size.
//
// Usage: bench_floor [library-dir] [--cold] [--limit N]

#include "benchutil.h"

int main(int argc, char **argv)
{
  bool cold = false;
  const std::vector<std::string> files = Bench::libraryFromArguments(argc, argv, cold);
  if(files.empty())
    return 1;

  std::vector<unsigned char> buffer;
  unsigned long long total = 0;
  const auto start = std::chrono::steady_clock::now();
  unsigned long long reads = 0;
  for(const std::string &path : files)
    total += Bench::floorRead(path, buffer, reads);
  const double elapsed = Bench::seconds(start);
  const double n = static_cast<double>(files.size());
  std::printf("floor %s: %zu files in %.3f s, %.0f files/s; read %.0f bytes/file\n",
              cold ? "cold" : "warm", files.size(), elapsed, n / elapsed, total / n);
  return 0;
}
