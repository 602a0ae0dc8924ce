#ifndef ORVALO_TESTS_RELIABILITY_WATCHDOG_H
#define ORVALO_TESTS_RELIABILITY_WATCHDOG_H

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace Reliability {

// Aborts the process, naming the case, when one case runs longer than the
// limit: a hang would otherwise only show as the test runner's timeout.  The
// limit is generous (it is no speed test) and holds under the sanitizers.
class Watchdog
{
public:
  explicit Watchdog(std::chrono::seconds limit = std::chrono::seconds(10)) :
    m_limit(limit), m_thread([this] { watch(); })
  {}

  ~Watchdog()
  {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_done = true;
    }
    m_wake.notify_all();
    m_thread.join();
  }

  Watchdog(const Watchdog &) = delete;
  Watchdog &operator=(const Watchdog &) = delete;

  void start(const std::string &what)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_case = what;
    m_started = std::chrono::steady_clock::now();
    m_running = true;
  }

  void stop()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
  }

private:
  void watch()
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    while(!m_done) {
      m_wake.wait_for(lock, std::chrono::milliseconds(200));
      if(m_running && std::chrono::steady_clock::now() - m_started > m_limit) {
        std::fprintf(stderr, "watchdog: case still running after %lld s: %s\n",
                     static_cast<long long>(m_limit.count()), m_case.c_str());
        std::abort();
      }
    }
  }

  const std::chrono::seconds m_limit;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::string m_case;
  std::chrono::steady_clock::time_point m_started;
  bool m_running = false;
  bool m_done = false;
  std::thread m_thread;
};

} // namespace Reliability

#endif
