// Shared pieces of the save programs: the bytes the process wrote (wchar of
// /proc/self/io), a timed step, a plain copy to set a save against, and the
// medians of a few rounds of steps.

#ifndef ORVALO_BENCH_SAVEUTIL_H
#define ORVALO_BENCH_SAVEUTIL_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SaveBench {

inline std::string readAll(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline unsigned long long bytesWritten()
{
  std::ifstream io("/proc/self/io");
  std::string key;
  unsigned long long value = 0;
  while(io >> key >> value)
    if(key == "wchar:")
      return value;
  return 0;
}

inline long long fileSize(const std::string &path)
{
  struct stat st = {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

struct Cost
{
  double seconds = 0;
  unsigned long long written = 0;
};

template <class F>
Cost measure(F &&f)
{
  const unsigned long long before = bytesWritten();
  const auto start = std::chrono::steady_clock::now();
  f();
  const auto end = std::chrono::steady_clock::now();
  return { std::chrono::duration<double>(end - start).count(), bytesWritten() - before };
}

// Reads and writes of 1 MiB, as cp does, into a new file left in the page
// cache like the saves.
inline bool plainCopy(const std::string &from, const std::string &to)
{
  const int in = open(from.c_str(), O_RDONLY);
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool ok = in >= 0 && out >= 0;
  std::vector<char> buffer(1 << 20);
  while(ok) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if(n <= 0) {
      ok = n == 0;
      break;
    }
    ok = write(out, buffer.data(), static_cast<size_t>(n)) == n;
  }
  if(in >= 0)
    close(in);
  if(out >= 0)
    close(out);
  return ok;
}

// A scratch directory in $TMPDIR (or /tmp); empty when none can be made.
inline std::string scratchDirectory()
{
  const char *tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvalo-bench-XXXXXX";
  return mkdtemp(&dir[0]) ? dir : std::string();
}

inline long peakRssKiB()
{
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

inline double median(std::vector<double> v)
{
  if(v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The steps of several rounds, in the order first seen: median time, the
// spread, and the bytes written (the same in every round, or the spread).
class Steps
{
public:
  void add(const std::string &step, const Cost &c, bool ok)
  {
    if(costs.find(step) == costs.end())
      order.push_back(step);
    costs[step].push_back(c);
    if(!ok)
      failed[step] = true;
  }

  double medianSeconds(const std::string &step) const
  {
    std::vector<double> s;
    const auto it = costs.find(step);
    if(it != costs.end())
      for(const Cost &c : it->second)
        s.push_back(c.seconds);
    return median(s);
  }

  void print() const
  {
    for(const std::string &step : order) {
      const std::vector<Cost> &list = costs.at(step);
      double lo = list[0].seconds, hi = lo;
      unsigned long long wlo = list[0].written, whi = wlo;
      for(const Cost &c : list) {
        lo = std::min(lo, c.seconds);
        hi = std::max(hi, c.seconds);
        wlo = std::min(wlo, c.written);
        whi = std::max(whi, c.written);
      }
      char written[64];
      if(wlo == whi)
        std::snprintf(written, sizeof written, "%llu", wlo);
      else
        std::snprintf(written, sizeof written, "%llu-%llu", wlo, whi);
      std::printf("  %-40s %9.2f ms (%.2f-%.2f) %22s bytes written%s\n", step.c_str(),
                  medianSeconds(step) * 1000.0, lo * 1000.0, hi * 1000.0, written,
                  failed.count(step) ? "  (FAILED)" : "");
    }
  }

  bool allOk() const { return failed.empty(); }

private:
  std::vector<std::string> order;
  std::map<std::string, std::vector<Cost>> costs;
  std::map<std::string, bool> failed;
};

} // namespace SaveBench

#endif
