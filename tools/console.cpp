/*
 * Lets several threads print to standard output and standard error without mixing their messages:
 * one mutex is held for each whole message. progress() remembers that its line is showing, and
 * messages for standard error erase that line first.
 */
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

// The caller must already hold the lock, because progressShown is read and changed here.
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
  // The lock is left to the overload called here, as std::mutex must not be locked twice by one
  // thread.
  error(printable(name) + ": " + reason);
}

void error(const std::string &message)
{
  std::lock_guard<std::mutex> guard(lock);
  clearProgress();
  // Output still buffered goes first, so that earlier lines precede this message when both streams
  // share a terminal.
  std::fflush(stdout);
  std::fprintf(stderr, "orvalo: %s\n", message.c_str());
}

void appendError(std::string &lines, const std::string &name, const std::string &reason)
{
  lines += "orvalo: ";
  lines += printable(name);
  lines += ": ";
  lines += reason;
  lines += '\n';
}

void write(const char *out, size_t outSize, const char *err, size_t errSize)
{
  if(!outSize && !errSize)
    return;
  std::lock_guard<std::mutex> guard(lock);
  if(outSize)
    std::fwrite(out, 1, outSize, stdout);
  if(errSize) {
    clearProgress();
    std::fflush(stdout);
    std::fwrite(err, 1, errSize, stderr);
  }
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
