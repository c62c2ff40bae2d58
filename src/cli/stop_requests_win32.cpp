// Ctrl-C, Ctrl-Break and closing the console as stop requests. Windows runs
// the console handler on a thread of its own, so it requests the stop
// itself; when the console is closing, the process ends as soon as the
// handler returns, so it waits (briefly) until the program has wound up.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "cli/stop_requests.h"

namespace lansuo::cli {

namespace {

// How long a closing console waits for the program to finish what a stop
// leaves to do (writing a recording); Windows ends it after about 5 s.
constexpr std::chrono::milliseconds kCloseWait{4000};

std::mutex g_mutex;
std::condition_variable g_gone;
std::stop_source* g_source = nullptr;  // guarded by g_mutex; null while no one watches

BOOL WINAPI OnConsoleEvent(DWORD event) {
  std::unique_lock lock(g_mutex);
  if (!g_source) return FALSE;  // the next handler (the default: end the process)
  g_source->request_stop();
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    g_gone.wait_for(lock, kCloseWait, [] { return g_source == nullptr; });
  }
  return TRUE;
}

}  // namespace

class StopRequests::Watcher {
 public:
  // Null when another one watches already or the handler cannot be set.
  static std::unique_ptr<Watcher> Start(std::stop_source& source) {
    {
      std::lock_guard lock(g_mutex);
      if (g_source) return nullptr;
      g_source = &source;
    }
    if (!SetConsoleCtrlHandler(OnConsoleEvent, TRUE)) {
      std::lock_guard lock(g_mutex);
      g_source = nullptr;
      return nullptr;
    }
    return std::unique_ptr<Watcher>(new Watcher);
  }

  ~Watcher() {
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    {
      std::lock_guard lock(g_mutex);
      g_source = nullptr;
    }
    g_gone.notify_all();
  }

 private:
  Watcher() = default;
};

StopRequests::StopRequests(std::stop_source source)
    : source_(std::move(source)), watcher_(Watcher::Start(source_)) {}

StopRequests::~StopRequests() = default;

}  // namespace lansuo::cli
