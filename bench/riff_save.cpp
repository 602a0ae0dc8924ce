// Saving tags into a large WAV file: what an edit costs when the tag chunks
// lie behind the audio (where saves put them), and what the first save of a
// file with its INFO list in front of the audio costs (the list moves
// behind it, and the audio with it).  A file of about 100 MiB is built in a
// temporary directory; the figures are wall time and the bytes the process
// wrote (wchar of /proc/self/io), set against a plain copy of the file, and
// the peak resident memory of the saves.
//
// Usage: bench_riff_save [size-in-MiB]

#include "saveutil.h"

#include "orvalo/core/tag.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/riff/info/infotag.h"
#include "orvalo/riff/wav/wavfile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Orvalo;

using SaveBench::bytesWritten;
using SaveBench::Cost;
using SaveBench::measure;
using SaveBench::plainCopy;

namespace {

std::string le32(unsigned int v)
{
  return std::string{ static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                      static_cast<char>(v >> 24) };
}

// "fmt ", an INFO list as ffmpeg writes it, then "data" of the given size.
bool makeLargeFile(const std::string &path, unsigned long long dataSize)
{
  const std::string fmt =
      std::string("\1\0\2\0", 4) + le32(44100) + le32(176400) + std::string("\4\0\x10\0", 4);
  const std::string info =
      std::string("INFO") + "ISFT" + le32(14) + std::string("Lavf59.27.100\0", 14);
  const std::string head = "fmt " + le32(16) + fmt + "LIST" +
                           le32(static_cast<unsigned int>(info.size())) + info + "data" +
                           le32(static_cast<unsigned int>(dataSize));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "RIFF" << le32(static_cast<unsigned int>(4 + head.size() + dataSize)) << "WAVE" << head;
  std::string block(1 << 16, '\0');
  unsigned int state = 12345;
  for(unsigned long long written = 0; written < dataSize; written += block.size()) {
    for(char &c : block) {
      state = state * 1103515245u + 12345u;
      c = static_cast<char>(state >> 24);
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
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
  const unsigned long long mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
  const std::string dir = SaveBench::scratchDirectory();
  if(dir.empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string path = dir + "/large.wav";
  const std::string copy = dir + "/copy.wav";
  if(!makeLargeFile(path, mib << 20)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }

  bool ok = true;
  {
    RIFF::WAV::File f(path.c_str());
    f.tag()->setTitle("A first title");
    report("first save (INFO list moves behind the audio)", measure([&] { ok = f.save(); }), ok);
    f.tag()->setTitle("A second title");
    report("short edit, tags behind the audio", measure([&] { ok = f.save(); }), ok);
    f.ID3v2Tag()->setComment(String(std::string(100 * 1024, 'x')));
    report("ID3v2 tag grows by 100 KiB", measure([&] { ok = f.save(); }), ok);
    f.tag()->setTitle("A third title");
    report("short edit after that", measure([&] { ok = f.save(); }), ok);
  }
  {
    RIFF::WAV::File f(path.c_str());
    f.tag()->setArtist("Reopened");
    report("short edit of a reopened file", measure([&] { ok = f.save(); }), ok);
  }
  report("plain copy of the file", measure([&] { plainCopy(path, copy); }), true);

  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("peak RSS %ld KiB\n", u.ru_maxrss);
  std::remove(path.c_str());
  std::remove(copy.c_str());
  rmdir(dir.c_str());
  return 0;
}
