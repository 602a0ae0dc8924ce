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
  for(const std::string &path : files) {
    const int fd = open(path.c_str(), O_RDONLY);
    if(fd < 0)
      continue;
    unsigned char h[10];
    size_t tag = 0;
    if(read(fd, h, 10) == 10 && h[0] == 'I' && h[1] == 'D' && h[2] == '3')
      tag = (h[6] & 0x7f) << 21 | (h[7] & 0x7f) << 14 | (h[8] & 0x7f) << 7 | (h[9] & 0x7f);
    buffer.resize(tag + 4096);
    const ssize_t body = pread(fd, buffer.data(), buffer.size(), tag ? 10 : 0);
    const off_t size = lseek(fd, 0, SEEK_END);
    const ssize_t end = size >= 160 ? pread(fd, buffer.data(), 160, size - 160) : 0;
    total += 10 + (body > 0 ? body : 0) + (end > 0 ? end : 0);
    close(fd);
  }
  const double elapsed = Bench::seconds(start);
  const double n = static_cast<double>(files.size());
  std::printf("floor %s: %zu files in %.3f s, %.0f files/s; read %.0f bytes/file\n",
              cold ? "cold" : "warm", files.size(), elapsed, n / elapsed, total / n);
  return 0;
}
