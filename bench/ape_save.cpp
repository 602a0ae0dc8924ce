// Saving tags into large WavPack, Musepack, Monkey's Audio and TrueAudio
// files.  The first three keep an APE tag and an ID3v1 block behind the
// audio, so any save rewrites those two and nothing in front of them moves;
// TrueAudio keeps an ID3v2 tag in front, so a tag that fits into its padding
// rewrites the tag alone and one that grows past it moves all the audio.
// Each file of the given size is built in a temporary directory from a
// tagged fixture: its leading tag, its audio repeated, its end tags.
// Nothing here decodes the audio, so the repeats need not go on where the
// audio ends.  The figures are wall time and the bytes the process wrote
// (wchar of /proc/self/io), set against a plain copy of a file of the same
// size; each round builds the file anew and the medians are printed.
//
// Usage: bench_ape_save [data-dir] [size-in-MiB] [--format all|wv|mpc|ape|tta]
//                       [--rounds N]

#include "saveutil.h"

#include "orvalo/ape/apefile.h"
#include "orvalo/core/picture.h"
#include "orvalo/core/tag.h"
#include "orvalo/mpc/mpcfile.h"
#include "orvalo/trueaudio/trueaudiofile.h"
#include "orvalo/wavpack/wavpackfile.h"

#include <cstring>
#include <functional>
#include <memory>

using namespace Orvalo;
using namespace SaveBench;

namespace {

struct Format
{
  const char *name;
  const char *fixture;
  const char *extension;
  std::function<std::unique_ptr<Orvalo::File>(const char *)> open;
};

const Format formats[] = {
  { "wv", "wavpack/mono.wv", ".wv",
    [](const char *p) { return std::unique_ptr<Orvalo::File>(new WavPack::File(p)); } },
  { "mpc", "mpc/tagged.mpc", ".mpc",
    [](const char *p) { return std::unique_ptr<Orvalo::File>(new MPC::File(p)); } },
  { "ape", "monkeysaudio/tagged.ape", ".ape",
    [](const char *p) { return std::unique_ptr<Orvalo::File>(new APE::File(p)); } },
  { "tta", "trueaudio/both.tta", ".tta",
    [](const char *p) { return std::unique_ptr<Orvalo::File>(new TrueAudio::File(p)); } },
};

unsigned int u32le(const std::string &b, size_t at)
{
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
         static_cast<unsigned char>(b[at + 2]) << 16 |
         static_cast<unsigned int>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Where the fixture's tags lie: a leading ID3v2 tag, then the audio, then
// an APE tag and an ID3v1 block.
struct Layout
{
  size_t front = 0;
  size_t audioEnd = 0;
};

Layout layoutOf(const std::string &b)
{
  Layout l;
  if(b.size() >= 10 && b.compare(0, 3, "ID3") == 0) {
    const auto s = [&](size_t i) { return static_cast<size_t>(b[i] & 0x7f); };
    l.front = 10 + (s(6) << 21 | s(7) << 14 | s(8) << 7 | s(9));
  }
  size_t end = b.size();
  if(end >= 128 && b.compare(end - 128, 3, "TAG") == 0)
    end -= 128;
  if(end >= 32 && b.compare(end - 32, 8, "APETAGEX") == 0) {
    const size_t size = u32le(b, end - 20) + ((u32le(b, end - 12) & 0x80000000u) ? 32 : 0);
    if(size <= end)
      end -= size;
  }
  l.audioEnd = end;
  return l;
}

bool makeLargeFile(const std::string &fixture, const std::string &path, unsigned long long size,
                   size_t &tagBytes)
{
  const std::string b = readAll(fixture);
  const Layout l = layoutOf(b);
  if(b.empty() || l.front >= l.audioEnd)
    return false;
  const std::string audio = b.substr(l.front, l.audioEnd - l.front);
  tagBytes = b.size() - audio.size();
  std::string block;
  while(block.size() < (1u << 20))
    block += audio;

  // Whole repeats of the audio, at least one, up to the size less the end
  // tags.
  const unsigned long long endTags = b.size() - l.audioEnd;
  const unsigned long long target = size > l.front + endTags ? size - endTags : 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(b.data(), static_cast<std::streamsize>(l.front));
  unsigned long long written = l.front;
  for(; written + block.size() <= target; written += block.size())
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  for(; written + audio.size() <= target || written == l.front; written += audio.size())
    out.write(audio.data(), static_cast<std::streamsize>(audio.size()));
  out.write(b.data() + l.audioEnd, static_cast<std::streamsize>(b.size() - l.audioEnd));
  return static_cast<bool>(out);
}

// The first 10 bytes of a file, where an ID3v2 header would be.
std::string readFront(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::string b(10, '\0');
  in.read(&b[0], 10);
  return in ? b : std::string();
}

// The bytes the tags take now: the file less its audio.
long long tagBytesOf(const std::string &path, long long audioBytes)
{
  return fileSize(path) - audioBytes;
}

bool run(const Format &format, const std::string &dataDir, unsigned long long mib, int rounds)
{
  const std::string dir = scratchDirectory();
  if(dir.empty()) {
    std::perror("mkdtemp");
    return false;
  }
  const std::string path = dir + "/large" + format.extension;
  const std::string copyPath = dir + "/copy" + format.extension;

  Steps steps;
  long peak = 0;
  for(int round = 0; round < rounds; ++round) {
    size_t fixtureTags = 0;
    if(!makeLargeFile(dataDir + "/" + format.fixture, path, mib << 20, fixtureTags)) {
      std::fprintf(stderr, "cannot build the test file from %s/%s\n", dataDir.c_str(),
                   format.fixture);
      return false;
    }
    const long long audioBytes = fileSize(path) - static_cast<long long>(fixtureTags);
    if(round == 0)
      std::printf("%s: %lld bytes from %s, %zu bytes of tags\n", format.name, fileSize(path),
                  format.fixture, fixtureTags);

    const auto save = [&](const std::string &step, const String &title, auto &&edit) {
      const size_t frontBefore = layoutOf(readFront(path)).front;
      bool ok = false;
      const Cost c = measure([&] {
        std::unique_ptr<Orvalo::File> f = format.open(path.c_str());
        f->tag()->setTitle(title);
        edit(*f);
        ok = f->save();
      });
      std::unique_ptr<Orvalo::File> again = format.open(path.c_str());
      steps.add(step, c, ok && again->isValid() && again->tag()->title() == title);
      if(round == 0)
        std::printf("  %-40s tags now %lld bytes, audio %s\n", step.c_str(),
                    tagBytesOf(path, audioBytes),
                    layoutOf(readFront(path)).front == frontBefore ? "stayed" : "moved");
    };
    // Titles of 100 characters and of 5 take turns, so each step changes
    // the tags' size.
    const auto none = [](Orvalo::File &) {};
    const String longTitle(std::string(100, 't'));
    save("(a) 100-character title", longTitle, none);
    save("(b) 8,192-character comment", "Grown",
         [](Orvalo::File &f) { f.tag()->setComment(String(std::string(8192, 'c'))); });
    save("(c) 100-character title again", longTitle, none);
    save("(d) 100 KiB cover more", "Cover", [](Orvalo::File &f) {
      PictureList pictures;
      pictures.append(Picture(ByteVector(100 * 1024, 'p'), "image/jpeg"));
      f.setPictures(pictures);
    });
    save("(e) 100-character title with the cover", longTitle, none);
    peak = std::max(peak, peakRssKiB());

    bool copied = true;
    steps.add("plain copy of the same file", measure([&] { copied = plainCopy(path, copyPath); }),
              copied);
    std::remove(copyPath.c_str());
  }

  std::printf("%s, medians of %d rounds (range):\n", format.name, rounds);
  steps.print();
  const double copy = steps.medianSeconds("plain copy of the same file");
  if(copy > 0)
    std::printf("growing against the copy: (b) %.3fx, (d) %.3fx the time\n",
                steps.medianSeconds("(b) 8,192-character comment") / copy,
                steps.medianSeconds("(d) 100 KiB cover more") / copy);
  std::printf("peak RSS of the saves: %ld KiB\n\n", peak);

  std::remove(path.c_str());
  rmdir(dir.c_str());
  return steps.allOk();
}

} // namespace

int main(int argc, char **argv)
{
  std::string dataDir = "tests/data";
  std::string which = "all";
  unsigned long long mib = 100;
  int rounds = 3;
  std::vector<std::string> positional;
  for(int i = 1; i < argc; ++i) {
    if(std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if(std::strcmp(argv[i], "--format") == 0 && i + 1 < argc)
      which = argv[++i];
    else
      positional.push_back(argv[i]);
  }
  if(positional.size() > 0)
    dataDir = positional[0];
  if(positional.size() > 1)
    mib = std::strtoull(positional[1].c_str(), nullptr, 10);

  bool any = false, ok = true;
  for(const Format &format : formats) {
    if(which == "all" || which == format.name) {
      ok = run(format, dataDir, mib, rounds) && ok;
      any = true;
    }
  }
  if(!any) {
    std::fprintf(stderr, "unknown format %s (all, wv, mpc, ape or tta)\n", which.c_str());
    return 1;
  }
  return ok ? 0 : 1;
}
