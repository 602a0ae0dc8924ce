// Time to open one file through FileRef, with and without audio properties:
// from disk (the page cache, after the first run) and from memory, which
// leaves only the parsing.  Repeated runs report the median.
//
// Usage: bench_open [file] [--benchmark_... options]
// Without a file: the first of the library made by bench/make_library.py in
// the temporary directory, else a committed fixture.

#include "benchutil.h"

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/fileref.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

using namespace Orvalo;

namespace {

std::string path;

void touch(benchmark::State &state, const FileRef &f)
{
  if(!f.tag())
    state.SkipWithError("the file did not open");
  benchmark::DoNotOptimize(f.tag() ? f.tag()->title().size() : 0);
  if(f.audioProperties())
    benchmark::DoNotOptimize(f.audioProperties()->lengthInMilliseconds());
}

void openFile(benchmark::State &state)
{
  const bool properties = state.range(0) != 0;
  for(auto _ : state) {
    FileRef f(path.c_str(), properties);
    touch(state, f);
  }
}

void openMemory(benchmark::State &state)
{
  const bool properties = state.range(0) != 0;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string s = bytes.str();
  const ByteVector data(s.data(), static_cast<unsigned int>(s.size()));
  for(auto _ : state) {
    ByteVectorStream stream(data);
    FileRef f(&stream, properties);
    touch(state, f);
  }
}

BENCHMARK(openFile)
    ->ArgName("properties")
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(openMemory)
    ->ArgName("properties")
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  if(argc > 1)
    path = argv[1];
  else {
    const std::vector<std::string> library = Bench::listFiles(Bench::defaultLibrary(), 1);
    path = library.empty() ? "tests/data/mpeg/id3v24.mp3" : library.front();
  }
  std::printf("file: %s\n", path.c_str());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
