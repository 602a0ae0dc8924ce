// Saving tags into a large ASF file: the header object (properties, tags
// and, where the file has one, a padding object) lies in front of the data
// packets, so a tag that fits into the padding rewrites the header alone,
// and any other change of its size moves every packet.  A file of the given
// size is built in a temporary directory from a fixture by repeating its
// data packet: once from wmav2-mono-mutagen.wma (with mutagen's padding
// object) and once from wmav2-stereo.wma (ffmpeg's, without one).  The
// figures are wall time and the bytes the process wrote (wchar of
// /proc/self/io), set against a plain copy of a file of the same size; each
// round builds the file anew and the medians of the rounds are printed.
//
// Usage: bench_asf_save [fixture-dir] [size-in-MiB] [--rounds N]

#include "saveutil.h"

#include "orvalo/asf/asfattribute.h"
#include "orvalo/asf/asffile.h"
#include "orvalo/asf/asfpicture.h"
#include "orvalo/asf/asftag.h"

#include <cstring>

using namespace Orvalo;
using namespace SaveBench;

namespace {

// GUIDs as stored (the first three fields little-endian).
const char headerGuid[] = "\x30\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c";
const char dataGuid[] = "\x36\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c";
const char filePropertiesGuid[] =
    "\xa1\xdc\xab\x8c\x47\xa9\xcf\x11\x8e\xe4\x00\xc0\x0c\x20\x53\x65";
const char paddingGuid[] = "\x74\xd4\x06\x18\xdf\xca\x09\x45\xa4\xba\x9a\xab\xcb\x96\xaa\xe8";

// The data object's GUID, size, file id, packet count and reserved field.
const size_t dataObjectHeaderSize = 50;

unsigned long long u64(const std::string &b, size_t at)
{
  unsigned long long v = 0;
  for(int i = 7; i >= 0; --i)
    v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

void setU64(std::string &b, size_t at, unsigned long long v)
{
  for(int i = 0; i < 8; ++i)
    b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

struct Layout
{
  std::string bytes;
  size_t headerSize = 0;
  size_t padding = 0;
};

// The fixture's header object and its data object, whose packets are the
// rest; the file size and packet counts are made to match the large file.
bool makeLargeFile(const std::string &fixture, const std::string &path, unsigned long long size,
                   Layout &layout)
{
  std::string b = readAll(fixture);
  if(b.size() < 30 || b.compare(0, 16, headerGuid, 16) != 0)
    return false;
  const size_t header = static_cast<size_t>(u64(b, 16));
  if(header + dataObjectHeaderSize > b.size() || b.compare(header, 16, dataGuid, 16) != 0)
    return false;
  const size_t dataSize = static_cast<size_t>(u64(b, header + 16));
  const unsigned long long packets = u64(b, header + 40);
  if(packets == 0 || header + dataSize > b.size() || dataSize <= dataObjectHeaderSize)
    return false;
  const size_t packetBytes = dataSize - dataObjectHeaderSize;
  const size_t packetSize = static_cast<size_t>(packetBytes / packets);

  const size_t properties = b.find(std::string(filePropertiesGuid, 16));
  if(properties == std::string::npos || properties + 64 > header)
    return false;
  const size_t padding = b.find(std::string(paddingGuid, 16));
  layout.padding = padding < header ? static_cast<size_t>(u64(b, padding + 16)) : 0;

  // Whole packets, the data object and nothing behind it.
  const unsigned long long count = size > header + dataObjectHeaderSize
                                       ? (size - header - dataObjectHeaderSize) / packetSize
                                       : 1;
  const unsigned long long total = header + dataObjectHeaderSize + count * packetSize;
  setU64(b, properties + 40, total);
  setU64(b, properties + 56, count);
  setU64(b, header + 16, dataObjectHeaderSize + count * packetSize);
  setU64(b, header + 40, count);
  const std::string packet = b.substr(header + dataObjectHeaderSize, packetSize);
  std::string block;
  while(block.size() < (1u << 20))
    block += packet;
  const unsigned long long perBlock = block.size() / packetSize;

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(b.data(), static_cast<std::streamsize>(header + dataObjectHeaderSize));
  for(unsigned long long left = count; left > 0;) {
    const unsigned long long n = std::min(left, perBlock);
    out.write(block.data(), static_cast<std::streamsize>(n * packetSize));
    left -= n;
  }
  layout.headerSize = header;
  return static_cast<bool>(out);
}

// The header object's size as the file has it now.
unsigned long long headerSize(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::string b(24, '\0');
  in.read(&b[0], 24);
  return in ? u64(b, 16) : 0;
}

// The padding object's size in the header object, 0 without one.
unsigned long long paddingSize(const std::string &path)
{
  const unsigned long long size = headerSize(path);
  if(size < 30 || size > (64u << 20))
    return 0;
  std::ifstream in(path, std::ios::binary);
  std::string b(static_cast<size_t>(size), '\0');
  in.read(&b[0], static_cast<std::streamsize>(size));
  const size_t at = b.find(std::string(paddingGuid, 16));
  return in && at != std::string::npos && at + 24 <= b.size() ? u64(b, at + 16) : 0;
}

bool reopens(const std::string &path, const String &title)
{
  ASF::File f(path.c_str());
  return f.isValid() && f.tag()->title() == title &&
         static_cast<long long>(headerSize(path)) < fileSize(path);
}

// The five edits on a file built from \a fixture, \a rounds times.
bool run(const std::string &fixture, unsigned long long mib, int rounds)
{
  const std::string dir = scratchDirectory();
  if(dir.empty()) {
    std::perror("mkdtemp");
    return false;
  }
  const std::string path = dir + "/large.wma";
  const std::string copyPath = dir + "/copy.wma";

  Steps steps;
  long peak = 0;
  for(int round = 0; round < rounds; ++round) {
    Layout layout;
    if(!makeLargeFile(fixture, path, mib << 20, layout)) {
      std::fprintf(stderr, "cannot build the test file from %s\n", fixture.c_str());
      return false;
    }
    if(round == 0)
      std::printf("%s: %lld bytes, header object %zu bytes with %zu bytes of padding\n",
                  fixture.c_str(), fileSize(path), layout.headerSize, layout.padding);

    const auto save = [&](const std::string &step, const String &title, auto &&edit) {
      const unsigned long long before = headerSize(path);
      bool ok = false;
      const Cost c = measure([&] {
        ASF::File f(path.c_str());
        f.tag()->setTitle(title);
        edit(f);
        ok = f.save();
      });
      steps.add(step, c, ok && reopens(path, title));
      if(round == 0)
        std::printf("  %-40s header object now %llu bytes, padding %llu, data %s\n", step.c_str(),
                    headerSize(path), paddingSize(path),
                    headerSize(path) == before ? "stayed" : "moved");
    };
    // Titles of 100 characters and of 5 take turns: each step changes the
    // content description by 190 bytes, which a padding object can absorb.
    const String longTitle(std::string(100, 't'));
    const auto none = [](ASF::File &) {};
    save("(a) 100-character title", longTitle, none);
    save("(b) 8 KiB comment (4,096 characters)", "Grown",
         [](ASF::File &f) { f.tag()->setComment(String(std::string(4096, 'c'))); });
    save("(c) 100-character title again", longTitle, none);
    save("(d) 100 KiB WM/Picture more", "Cover", [](ASF::File &f) {
      ASF::Picture picture;
      picture.setMimeType("image/jpeg");
      picture.setType(ASF::Picture::FrontCover);
      picture.setPicture(ByteVector(100 * 1024, 'p'));
      f.tag()->addAttribute("WM/Picture", ASF::Attribute(picture));
    });
    save("(e) 100-character title with the cover", longTitle, none);
    peak = std::max(peak, peakRssKiB());

    bool copied = true;
    steps.add("plain copy of the same file", measure([&] { copied = plainCopy(path, copyPath); }),
              copied);
    std::remove(copyPath.c_str());
  }

  std::printf("medians of %d rounds (range):\n", rounds);
  steps.print();
  const double copy = steps.medianSeconds("plain copy of the same file");
  if(copy > 0)
    std::printf("growing against the copy: (b) %.2fx, (d) %.2fx the time\n",
                steps.medianSeconds("(b) 8 KiB comment (4,096 characters)") / copy,
                steps.medianSeconds("(d) 100 KiB WM/Picture more") / copy);
  std::printf("peak RSS of the saves: %ld KiB\n\n", peak);

  std::remove(path.c_str());
  rmdir(dir.c_str());
  return steps.allOk();
}

} // namespace

int main(int argc, char **argv)
{
  std::string fixtures = "tests/data/asf";
  unsigned long long mib = 100;
  int rounds = 3;
  std::vector<std::string> positional;
  for(int i = 1; i < argc; ++i) {
    if(std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else
      positional.push_back(argv[i]);
  }
  if(positional.size() > 0)
    fixtures = positional[0];
  if(positional.size() > 1)
    mib = std::strtoull(positional[1].c_str(), nullptr, 10);

  // mutagen leaves a padding object; ffmpeg's muxer writes none.
  bool ok = run(fixtures + "/wmav2-mono-mutagen.wma", mib, rounds);
  ok = run(fixtures + "/wmav2-stereo.wma", mib, rounds) && ok;
  return ok ? 0 : 1;
}
