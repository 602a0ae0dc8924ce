#include "tools/console.h"

#include "tools/text.h"

#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace Tool {
namespace Console {

namespace {

std::mutex lock;
bool progressShown = false;

void clearProgress()
{
  if(progressShown) {
    std::fputs("\r\033[K", stderr);
    progressShown = false;
  }
}

} // namespace

void out(const std::string &line)
{
  std::lock_guard<std::mutex> guard(lock);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

void error(const std::string &name, const std::string &reason)
{
  error(printable(name) + ": " + reason);
}

void error(const std::string &message)
{
  std::lock_guard<std::mutex> guard(lock);
  clearProgress();
  std::fflush(stdout);
  std::fprintf(stderr, "orvalo: %s\n", message.c_str());
}

bool progressWanted() { return isatty(STDERR_FILENO) == 1; }

void progress(const std::string &text)
{
  std::lock_guard<std::mutex> guard(lock);
  std::fprintf(stderr, "\r%s\033[K", text.c_str());
  progressShown = true;
}

void finishProgress()
{
  std::lock_guard<std::mutex> guard(lock);
  if(progressShown)
    std::fputc('\n', stderr);
  progressShown = false;
}

} // namespace Console
} // namespace Tool
