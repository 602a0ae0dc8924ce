// Where each file's cost goes when a library is scanned: the floor reader,
// the library's open + tags + property map + audio properties, and the
// orvalo program's work per file in `scan` (open, description, JSON), side by
// side in one run over the same files.  For each, per file: time,
// instructions (when the processor's counter can be read; otherwise see
// run_scan_cost.sh, which counts them with callgrind), allocations (every
// operator new of this program), read system calls and bytes read (the
// kernel's count, /proc/self/io).  Single-threaded; each part takes the
// best of --rounds passes over all files (default 3), after one pass that
// fills the page cache.
//
// Usage: bench_scan_cost [library-dir] [--cold] [--limit N] [--rounds R]
// The library comes from bench/make_library.py.

#include "benchutil.h"

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/fileref.h"

#ifdef ORVALO_BENCH_TOOL
#include "tools/fileinfo.h"
#endif

#include <cstdint>
#include <linux/perf_event.h>
#include <new>
#include <sys/ioctl.h>
#include <sys/syscall.h>

namespace {

unsigned long long allocations = 0;

void *allocate(size_t size)
{
  ++allocations;
  if(void *p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}

} // namespace

// Every allocation of the program is counted here (single-threaded).
void *operator new(size_t size) { return allocate(size); }
void *operator new[](size_t size) { return allocate(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept
{
  ++allocations;
  return std::malloc(size ? size : 1);
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
  ++allocations;
  return std::malloc(size ? size : 1);
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
void operator delete[](void *p, size_t) noexcept { std::free(p); }

namespace {

// Instructions in user space through perf_event_open; -1 where the
// machine has no counter to give (many virtual machines).
class InstructionCounter
{
public:
  InstructionCounter()
  {
    perf_event_attr a{};
    a.size = sizeof a;
    a.type = PERF_TYPE_HARDWARE;
    a.config = PERF_COUNT_HW_INSTRUCTIONS;
    a.exclude_kernel = 1;
    a.exclude_hv = 1;
    m_fd = static_cast<int>(syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
  }
  ~InstructionCounter()
  {
    if(m_fd >= 0)
      close(m_fd);
  }
  long long read() const
  {
    uint64_t v = 0;
    return m_fd >= 0 && ::read(m_fd, &v, sizeof v) == sizeof v ? static_cast<long long>(v) : -1;
  }

private:
  int m_fd = -1;
};

// The read calls and bytes the kernel counted for this process.
struct IoCount
{
  unsigned long long calls = 0;
  unsigned long long bytes = 0;

  static IoCount now()
  {
    IoCount c;
    if(FILE *f = std::fopen("/proc/self/io", "r")) {
      char name[32];
      unsigned long long value;
      while(std::fscanf(f, "%31s %llu", name, &value) == 2) {
        if(std::strcmp(name, "rchar:") == 0)
          c.bytes = value;
        else if(std::strcmp(name, "syscr:") == 0)
          c.calls = value;
      }
      std::fclose(f);
    }
    return c;
  }
};

// What one part costs over all files.
struct Cost
{
  double seconds = 0;
  long long instructions = 0;
  unsigned long long allocations = 0;
  unsigned long long readCalls = 0;
  unsigned long long bytesRead = 0;
};

InstructionCounter counter;

// Measures \a part (called once per file) over all files, best of rounds
// by time; the counts are those of the last round.
template <typename Part>
Cost measure(const std::vector<std::string> &files, int rounds, Part part)
{
  Cost best;
  for(int round = 0; round < rounds; ++round) {
    const IoCount io = IoCount::now();
    const unsigned long long allocs = allocations;
    const long long instructions = counter.read();
    const auto start = std::chrono::steady_clock::now();
    for(const std::string &path : files)
      part(path);
    Cost c;
    c.seconds = Bench::seconds(start);
    const long long instructionsAfter = counter.read();
    c.allocations = allocations - allocs;
    // The reading of /proc/self/io is one call of its own.
    const IoCount after = IoCount::now();
    c.readCalls = after.calls - io.calls - 1;
    c.bytesRead = after.bytes - io.bytes;
    c.instructions = instructions >= 0 ? instructionsAfter - instructions : -1;
    if(round == 0 || c.seconds < best.seconds)
      best = c;
  }
  return best;
}

unsigned long long checksum = 0;
std::vector<unsigned char> floorBuffer;

// The parts are functions of their own, so that callgrind can count each
// one's instructions (--toggle-collect, see run_scan_cost.sh).
__attribute__((noinline)) void costFloor(const std::string &path)
{
  unsigned long long reads = 0;
  checksum += Bench::floorRead(path, floorBuffer, reads);
}

// As bench_scan does.
__attribute__((noinline)) void costLibrary(const std::string &path)
{
  using namespace Orvalo;
  FileStream stream(path.c_str(), true);
  FileRef f(&stream, true, AudioProperties::Average);
  const Tag *tag = f.tag();
  const AudioProperties *p = f.audioProperties();
  if(!tag || !p)
    return;
  checksum += tag->title().size() + tag->artist().size() + tag->album().size() +
              tag->comment().size() + tag->genre().size() + tag->year() + tag->track();
  const PropertyMap map = f.properties();
  for(auto it = map.begin(); it != map.end(); ++it)
    checksum += it->second.size();
  checksum += static_cast<unsigned>(p->lengthInMilliseconds() + p->bitrate() + p->sampleRate() +
                                    p->channels());
}

#ifdef ORVALO_BENCH_TOOL

// The program's work on one file in `scan`, in its steps, each timed and
// counted on its own: the library's open, the property map and pictures it
// asks the library for, then its own work: the description and the JSON.
struct Step
{
  double seconds = 0;
  unsigned long long allocations = 0;
};
Step programSteps[4];
std::string output;

__attribute__((noinline)) Tool::OpenedFile *programOpen(const std::string &path)
{
  return new Tool::OpenedFile(path, false, true);
}

__attribute__((noinline)) Orvalo::PropertyMap programProperties(Tool::OpenedFile &file,
                                                                Orvalo::PictureList &pictures)
{
  pictures = file.file()->pictures();
  return file.ref().properties();
}

__attribute__((noinline)) Tool::Report programDescribe(const std::string &path,
                                                       Tool::OpenedFile &file,
                                                       Orvalo::PropertyMap &properties,
                                                       Orvalo::PictureList &pictures)
{
  return Tool::describe(path, file, std::move(properties), std::move(pictures), -1, false);
}

__attribute__((noinline)) void programJson(const Tool::Report &report)
{
  Tool::writeJson(report, output);
  output += '\n';
}

void step(int index, std::chrono::steady_clock::time_point &since, unsigned long long &allocs)
{
  const auto now = std::chrono::steady_clock::now();
  programSteps[index].seconds += std::chrono::duration<double>(now - since).count();
  programSteps[index].allocations += allocations - allocs;
  since = now;
  allocs = allocations;
}

__attribute__((noinline)) void costProgram(const std::string &path)
{
  auto since = std::chrono::steady_clock::now();
  unsigned long long allocs = allocations;
  Tool::OpenedFile *file = programOpen(path);
  step(0, since, allocs);
  if(file->isOpen()) {
    Orvalo::PictureList pictures;
    Orvalo::PropertyMap properties = programProperties(*file, pictures);
    step(1, since, allocs);
    {
      const Tool::Report report = programDescribe(path, *file, properties, pictures);
      step(2, since, allocs);
      programJson(report);
      if(output.size() > (1 << 20))
        output.clear();
      step(3, since, allocs);
    }
    // The report's end frees the map and pictures: the library's part.
    step(1, since, allocs);
  }
  delete file;
  // Closing belongs to the open.
  step(0, since, allocs);
}

#endif

void row(const char *name, const Cost &c, double n)
{
  char instructions[32] = "-";
  if(c.instructions >= 0)
    std::snprintf(instructions, sizeof instructions, "%.0f", c.instructions / n);
  std::printf("%-26s %9.2f %12s %11.1f %11.1f %12.0f\n", name, c.seconds / n * 1e6, instructions,
              c.allocations / n, c.readCalls / n, c.bytesRead / n);
}

} // namespace

int main(int argc, char **argv)
{
  int rounds = 3;
  std::vector<char *> args;
  for(int i = 0; i < argc; ++i) {
    if(std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else
      args.push_back(argv[i]);
  }
  bool cold = false;
  const std::vector<std::string> files =
      Bench::libraryFromArguments(static_cast<int>(args.size()), args.data(), cold);
  if(files.empty())
    return 1;
  const double n = static_cast<double>(files.size());

  // Cold: the first part pays for the disk, so the floor reads first and
  // alone; warm: one pass fills the cache.
  if(!cold)
    measure(files, 1, costFloor);
  const Cost floor = measure(files, cold ? 1 : rounds, costFloor);
  const Cost library = measure(files, rounds, costLibrary);

  std::printf("scan cost %s: %zu files, per file:\n", cold ? "cold" : "warm", files.size());
  std::printf("%-26s %9s %12s %11s %11s %12s\n", "", "us", "instructions", "allocations",
              "read calls", "bytes read");
  row("floor", floor, n);
  row("library", library, n);
#ifdef ORVALO_BENCH_TOOL
  // The steps are added up over every round; the best round is the row.
  const Cost program = measure(files, rounds, costProgram);
  row("program (scan -j 1)", program, n);
  const char *const names[] = { "  open and close", "  property map, pictures", "  description",
                                "  JSON" };
  const double passes = n * rounds;
  for(int i = 0; i < 4; ++i)
    std::printf("%-26s %9.2f %12s %11.1f\n", names[i], programSteps[i].seconds / passes * 1e6, "",
                programSteps[i].allocations / passes);
  const double ownSeconds = programSteps[2].seconds + programSteps[3].seconds;
  std::printf("ratios: library/floor %.2fx, program/floor %.2fx, the program's own "
              "(description+JSON)/library %.2f (check %llu)\n",
              library.seconds / floor.seconds, program.seconds / floor.seconds,
              ownSeconds / rounds / library.seconds, checksum);
#else
  std::printf("ratios: library/floor %.2fx (check %llu)\n", library.seconds / floor.seconds,
              checksum);
#endif
  return 0;
}
