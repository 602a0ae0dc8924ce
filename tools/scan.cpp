#include "tools/commands.h"
#include "tools/console.h"
#include "tools/fileinfo.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace Tool {

namespace {

// Paths handed from the walker to the workers.  Bounded, so a huge tree
// does not pile up in memory ahead of the workers.
class WorkQueue
{
public:
  void push(std::string path)
  {
    std::unique_lock<std::mutex> guard(m_lock);
    m_notFull.wait(guard, [this] { return m_paths.size() < capacity; });
    m_paths.push_back(std::move(path));
    m_notEmpty.notify_one();
  }

  // False once the queue is closed and drained.
  bool pop(std::string &path)
  {
    std::unique_lock<std::mutex> guard(m_lock);
    m_notEmpty.wait(guard, [this] { return !m_paths.empty() || m_closed; });
    if(m_paths.empty())
      return false;
    path = std::move(m_paths.front());
    m_paths.pop_front();
    m_notFull.notify_one();
    return true;
  }

  void close()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_closed = true;
    m_notEmpty.notify_all();
  }

private:
  static constexpr size_t capacity = 4096;
  std::mutex m_lock;
  std::condition_variable m_notEmpty;
  std::condition_variable m_notFull;
  std::deque<std::string> m_paths;
  bool m_closed = false;
};

class Progress
{
public:
  Progress() : m_enabled(Console::progressWanted()), m_start(Clock::now()), m_last(m_start) {}

  void fileDone()
  {
    const unsigned long done = ++m_done;
    if(!m_enabled)
      return;
    std::unique_lock<std::mutex> guard(m_lock, std::try_to_lock);
    if(!guard.owns_lock())
      return;
    const Clock::time_point now = Clock::now();
    if(now - m_last < std::chrono::milliseconds(200))
      return;
    m_last = now;
    show(done, now);
  }

  void finish()
  {
    if(!m_enabled)
      return;
    show(m_done, Clock::now());
    Console::finishProgress();
  }

private:
  using Clock = std::chrono::steady_clock;

  void show(unsigned long done, Clock::time_point now)
  {
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    char text[96];
    std::snprintf(text, sizeof text, "%lu files, %.0f files/s", done,
                  seconds > 0 ? done / seconds : 0.0);
    Console::progress(text);
  }

  const bool m_enabled;
  const Clock::time_point m_start;
  std::atomic<unsigned long> m_done{ 0 };
  std::mutex m_lock;
  Clock::time_point m_last;
};

struct Scanner
{
  explicit Scanner(const ScanOptions &o) : options(o) {}

  const ScanOptions &options;
  WorkQueue queue;
  Progress progress;
  std::atomic<bool> failed{ false };

  void scanFile(const std::string &path)
  {
    OpenedFile file(path, false, true);
    if(file.isOpen()) {
      const Report report = describe(path, file);
      std::string json;
      writeJson(report, json);
      Console::out(json);
      if(!report.problem.empty()) {
        Console::error(path, report.problem);
        failed = true;
      }
    }
    else {
      if(!file.isUnsupported()) {
        Console::error(path, file.error());
        failed = true;
      }
      if(options.all) {
        std::string json;
        writeErrorJson(path, file.error(), json);
        Console::out(json);
      }
    }
    progress.fileDone();
  }

  void work()
  {
    std::string path;
    while(queue.pop(path))
      scanFile(path);
  }

  // Depth first, each directory in name order.  Symbolic links to files are
  // read, links to directories are not followed (no loops); devices, FIFOs
  // and sockets are never opened, since reading them may block.
  void walk(const fs::path &root)
  {
    std::vector<fs::path> pending{ root };
    while(!pending.empty()) {
      const fs::path dir = pending.back();
      pending.pop_back();
      std::error_code ec;
      fs::directory_iterator it(dir, ec);
      if(ec) {
        Console::error(dir.string(), ec.message());
        failed = true;
        continue;
      }
      std::vector<fs::path> files;
      std::vector<fs::path> dirs;
      for(const fs::directory_iterator end; it != end; it.increment(ec)) {
        std::error_code entryError;
        const fs::file_status link = it->symlink_status(entryError);
        if(entryError)
          continue;
        if(fs::is_directory(link))
          dirs.push_back(it->path());
        else if(fs::is_regular_file(link) ||
                (fs::is_symlink(link) && fs::is_regular_file(it->status(entryError))))
          files.push_back(it->path());
      }
      if(ec) {
        Console::error(dir.string(), ec.message());
        failed = true;
      }
      std::sort(files.begin(), files.end());
      std::sort(dirs.begin(), dirs.end());
      for(const fs::path &file : files)
        queue.push(file.string());
      pending.insert(pending.end(), dirs.rbegin(), dirs.rend());
    }
  }

  void walkArgument(const std::string &path)
  {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if(ec || !fs::exists(st)) {
      Console::error(path, fileSystemError(path).empty() ? ec.message() : fileSystemError(path));
      failed = true;
    }
    else if(fs::is_directory(st))
      walk(path);
    else if(!fs::is_regular_file(st)) {
      Console::error(path, "not a regular file");
      failed = true;
    }
    else
      queue.push(path);
  }
};

} // namespace

int runScan(const ScanOptions &options)
{
  Scanner scanner(options);
  std::vector<std::thread> workers;
  const unsigned int jobs = std::max(1u, options.jobs);
  for(unsigned int i = 0; i < jobs; ++i)
    workers.emplace_back([&scanner] { scanner.work(); });
  for(const std::string &path : options.paths)
    scanner.walkArgument(path);
  scanner.queue.close();
  for(std::thread &t : workers)
    t.join();
  scanner.progress.finish();
  std::fflush(stdout);
  return scanner.failed ? FileFailed : Success;
}

} // namespace Tool
