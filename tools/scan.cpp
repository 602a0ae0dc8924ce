#include "tools/commands.h"
#include "tools/console.h"
#include "tools/fileinfo.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sched.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace Tool {

unsigned int defaultJobs()
{
  // The processors this process may run on (taskset, cgroups' cpusets),
  // else those of the machine.
  cpu_set_t set;
  CPU_ZERO(&set);
  int count = 0;
  if(sched_getaffinity(0, sizeof set, &set) == 0)
    count = CPU_COUNT(&set);
  if(count <= 0)
    count = static_cast<int>(std::thread::hardware_concurrency());
  return static_cast<unsigned int>(std::min(std::max(count, 1), 256));
}

namespace {

// A few files of one directory, in the order of the walk, and what scanning
// them printed.  The walker hands batches to the workers; each worker
// writes a batch's records into its own buffers, and the batches are
// printed in the order of the walk.  A batch without files carries an
// error of the walk itself.
struct Batch
{
  unsigned long long sequence = 0;
  std::vector<std::string> paths;
  std::string out;
  std::string err;
  // Where each file's records end in out and err.
  std::vector<std::pair<size_t, size_t>> ends;
  bool failed = false;

  void clear()
  {
    paths.clear();
    out.clear();
    err.clear();
    ends.clear();
    failed = false;
  }
};

class Progress
{
public:
  Progress() : m_enabled(Console::progressWanted()), m_start(Clock::now()), m_last(m_start) {}

  void filesDone(unsigned long files)
  {
    const unsigned long done = m_done += files;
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

// The batches between the walker and the printing: handed out in order,
// printed in order.  At most `capacity` are under way at once (waiting,
// being scanned, or scanned and waiting for an earlier one), so a huge tree
// or one slow file does not pile up records in memory.
class Pipeline
{
public:
  explicit Pipeline(unsigned int jobs) : m_capacity(4 * jobs + 16) {}

  // A batch to fill, from those already printed when there are any.
  std::unique_ptr<Batch> fresh()
  {
    std::unique_lock<std::mutex> guard(m_lock);
    m_roomLeft.wait(guard, [this] { return m_underWay < m_capacity; });
    ++m_underWay;
    std::unique_ptr<Batch> batch;
    if(m_spare.empty())
      batch = std::make_unique<Batch>();
    else {
      batch = std::move(m_spare.back());
      m_spare.pop_back();
      batch->clear();
    }
    batch->sequence = m_nextSequence++;
    return batch;
  }

  void push(std::unique_ptr<Batch> batch)
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_waiting.push_back(std::move(batch));
    m_notEmpty.notify_one();
  }

  // Null once the pipeline is closed and drained.
  std::unique_ptr<Batch> pop()
  {
    std::unique_lock<std::mutex> guard(m_lock);
    m_notEmpty.wait(guard, [this] { return !m_waiting.empty() || m_closed; });
    if(m_waiting.empty())
      return nullptr;
    std::unique_ptr<Batch> batch = std::move(m_waiting.front());
    m_waiting.pop_front();
    return batch;
  }

  void close()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_closed = true;
    m_notEmpty.notify_all();
  }

  // Takes a scanned batch and prints every batch that is now next in line.
  // One thread prints at a time; the others leave their batches to it.
  void done(std::unique_ptr<Batch> batch)
  {
    std::unique_lock<std::mutex> guard(m_lock);
    const size_t slot = batch->sequence - m_nextToPrint;
    if(m_scanned.size() <= slot)
      m_scanned.resize(slot + 1);
    m_scanned[slot] = std::move(batch);
    if(m_printing)
      return;
    m_printing = true;
    while(!m_scanned.empty() && m_scanned.front()) {
      std::unique_ptr<Batch> next = std::move(m_scanned.front());
      m_scanned.pop_front();
      ++m_nextToPrint;
      guard.unlock();
      print(*next);
      guard.lock();
      m_spare.push_back(std::move(next));
      --m_underWay;
      m_roomLeft.notify_one();
    }
    m_printing = false;
  }

  bool failed() const { return m_failed; }

private:
  void print(const Batch &batch)
  {
    if(batch.failed)
      m_failed = true;
    // Standard output in as few pieces as the errors between records allow.
    size_t out = 0, err = 0;
    for(size_t i = 0; i <= batch.ends.size(); ++i) {
      const size_t outEnd = i < batch.ends.size() ? batch.ends[i].first : batch.out.size();
      const size_t errEnd = i < batch.ends.size() ? batch.ends[i].second : batch.err.size();
      if(errEnd > err || i == batch.ends.size()) {
        Console::write(batch.out.data() + out, outEnd - out, batch.err.data() + err, errEnd - err);
        out = outEnd;
        err = errEnd;
      }
    }
  }

  const unsigned int m_capacity;
  std::mutex m_lock;
  std::condition_variable m_notEmpty;
  std::condition_variable m_roomLeft;
  std::deque<std::unique_ptr<Batch>> m_waiting;
  // Scanned batches from the next one to print on; null where one is still
  // being scanned.
  std::deque<std::unique_ptr<Batch>> m_scanned;
  std::vector<std::unique_ptr<Batch>> m_spare;
  unsigned long long m_nextSequence = 0;
  unsigned long long m_nextToPrint = 0;
  unsigned int m_underWay = 0;
  bool m_printing = false;
  bool m_closed = false;
  std::atomic<bool> m_failed{ false };
};

// A file a safe save writes before it renames it over the real one
// (".NAME.orvalo-save" beside it): one left behind by a killed save is no
// file of the library.
std::string systemError(int error)
{
  return std::error_code(error, std::system_category()).message();
}

bool isSaveTemporary(const char *name)
{
  static const std::string suffix = ".orvalo-save";
  const size_t n = std::strlen(name);
  return n > suffix.size() + 1 && name[0] == '.' &&
         suffix.compare(0, suffix.size(), name + n - suffix.size()) == 0;
}

struct Scanner
{
  Scanner(const ScanOptions &o, unsigned int jobs) : options(o), jobs(jobs), pipeline(jobs) {}

  const ScanOptions &options;
  const unsigned int jobs;
  Pipeline pipeline;
  Progress progress;

  void scanFile(const std::string &path, Batch &batch)
  {
    OpenedFile file(path, false, true);
    if(file.isOpen()) {
      const Report report = describe(path, file, -1, false);
      writeJson(report, batch.out);
      batch.out += '\n';
      if(!report.problem.empty()) {
        Console::appendError(batch.err, path, report.problem);
        batch.failed = true;
      }
    }
    else {
      if(!file.isUnsupported()) {
        Console::appendError(batch.err, path, file.error());
        batch.failed = true;
      }
      if(options.all) {
        writeErrorJson(path, file.error(), batch.out);
        batch.out += '\n';
      }
    }
    batch.ends.emplace_back(batch.out.size(), batch.err.size());
  }

  void work()
  {
    while(std::unique_ptr<Batch> batch = pipeline.pop()) {
      for(const std::string &path : batch->paths)
        scanFile(path, *batch);
      progress.filesDone(static_cast<unsigned long>(batch->paths.size()));
      pipeline.done(std::move(batch));
    }
  }

  // An error of the walk, printed in its place among the records.
  void walkError(const std::string &name, const std::string &reason)
  {
    std::unique_ptr<Batch> batch = pipeline.fresh();
    Console::appendError(batch->err, name, reason);
    batch->failed = true;
    pipeline.push(std::move(batch));
  }

  // The files of one directory in batches: small enough that a folder of
  // a few dozen files still keeps every worker busy, large enough that
  // handing them over costs little.
  void queueFiles(std::vector<std::string> &files)
  {
    const size_t size = std::max<size_t>(1, std::min<size_t>(32, files.size() / (4 * jobs)));
    for(size_t i = 0; i < files.size(); i += size) {
      std::unique_ptr<Batch> batch = pipeline.fresh();
      for(size_t j = i; j < files.size() && j < i + size; ++j)
        batch->paths.push_back(std::move(files[j]));
      pipeline.push(std::move(batch));
    }
  }

  // Depth first, each directory in name order.  Symbolic links to files are
  // read, links to directories are not followed (no loops); devices, FIFOs
  // and sockets are never opened, since reading them may block.  The
  // listing tells each entry's type on most file systems: only a link (or a
  // file system that does not tell) costs a stat, which the walker would
  // otherwise pay for every file while the workers wait.
  void walk(const std::string &root)
  {
    std::vector<std::string> pending{ root };
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    while(!pending.empty()) {
      const std::string dir = pending.back();
      pending.pop_back();
      DIR *listing = opendir(dir.c_str());
      if(!listing) {
        walkError(dir, systemError(errno));
        continue;
      }
      files.clear();
      dirs.clear();
      // The names of a directory's entries, as a path joins them.
      const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + '/';
      errno = 0;
      while(const dirent *e = readdir(listing)) {
        const char *name = e->d_name;
        if(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
          continue;
        std::string path = prefix + name;
        unsigned char type = e->d_type;
        struct stat st;
        if(type == DT_UNKNOWN)
          type = lstat(path.c_str(), &st) != 0 ? DT_UNKNOWN
                 : S_ISDIR(st.st_mode)         ? DT_DIR
                 : S_ISREG(st.st_mode)         ? DT_REG
                 : S_ISLNK(st.st_mode)         ? DT_LNK
                                               : DT_UNKNOWN;
        if(type == DT_LNK)
          type = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        if(type == DT_DIR)
          dirs.push_back(std::move(path));
        else if(type == DT_REG && !isSaveTemporary(name))
          files.push_back(std::move(path));
        errno = 0;
      }
      if(errno != 0)
        walkError(dir, systemError(errno));
      closedir(listing);
      // The entries share their directory, so comparing the whole names
      // orders them as comparing their paths would.
      std::sort(files.begin(), files.end());
      std::sort(dirs.begin(), dirs.end());
      queueFiles(files);
      pending.insert(pending.end(), std::make_move_iterator(dirs.rbegin()),
                     std::make_move_iterator(dirs.rend()));
    }
  }

  void walkArgument(const std::string &path)
  {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if(ec || !fs::exists(st)) {
      const std::string why = fileSystemError(path);
      walkError(path, why.empty() ? ec.message() : why);
    }
    else if(fs::is_directory(st))
      walk(path);
    else if(!fs::is_regular_file(st))
      walkError(path, "not a regular file");
    else {
      std::vector<std::string> one{ path };
      queueFiles(one);
    }
  }
};

} // namespace

int runScan(const ScanOptions &options)
{
  const unsigned int jobs = options.jobs ? options.jobs : defaultJobs();
  Scanner scanner(options, jobs);
  std::vector<std::thread> workers;
  for(unsigned int i = 0; i < jobs; ++i)
    workers.emplace_back([&scanner] { scanner.work(); });
  for(const std::string &path : options.paths)
    scanner.walkArgument(path);
  scanner.pipeline.close();
  for(std::thread &t : workers)
    t.join();
  scanner.progress.finish();
  std::fflush(stdout);
  return scanner.pipeline.failed() ? FileFailed : Success;
}

} // namespace Tool
