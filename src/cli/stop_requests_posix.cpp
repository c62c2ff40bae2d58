// SIGINT and SIGTERM as stop requests: the handler writes one byte to a pipe
// (async-signal-safe), a watcher thread reads it and requests the stop.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <iterator>
#include <thread>

#include "cli/stop_requests.h"

namespace lansuo::cli {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};
constexpr char kSignalByte = 's';
constexpr char kQuitByte = 'q';

// The pipe's write end, read by the handler; -1 while no one watches.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> g_write_fd{-1};
struct sigaction g_previous[std::size(kSignals)];

extern "C" void OnStopSignal(int) {
  const int saved_errno = errno;
  const int fd = g_write_fd.load();
  if (fd >= 0) {
    char byte = kSignalByte;
    ssize_t written = write(fd, &byte, 1);  // a full pipe already holds a request
    (void)written;
  }
  errno = saved_errno;
}

}  // namespace

class StopRequests::Watcher {
 public:
  // Null when another one watches already or the pipe cannot be made.
  static std::unique_ptr<Watcher> Start(std::stop_source source) {
    if (g_write_fd.load() >= 0) return nullptr;
    std::unique_ptr<Watcher> watcher(new Watcher(std::move(source)));
    if (pipe2(watcher->pipe_, O_CLOEXEC) != 0) return nullptr;
    // The handler must never block.
    fcntl(watcher->pipe_[1], F_SETFL, fcntl(watcher->pipe_[1], F_GETFL) | O_NONBLOCK);
    watcher->thread_ = std::thread([w = watcher.get()] { w->Watch(); });
    g_write_fd.store(watcher->pipe_[1]);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
      sigaction(kSignals[i], &action, &g_previous[i]);
    }
    watcher->handling_ = true;
    return watcher;
  }

  ~Watcher() {
    if (handling_) {
      for (size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &g_previous[i], nullptr);
      }
      g_write_fd.store(-1);
    }
    if (thread_.joinable()) {
      // The pipe stays open until the watcher is gone, so a handler still
      // running on another thread writes into it and nowhere else.
      char byte = kQuitByte;
      while (write(pipe_[1], &byte, 1) != 1 && (errno == EINTR || errno == EAGAIN)) {
        std::this_thread::yield();  // the watcher is emptying a full pipe
      }
      thread_.join();
    }
    for (int fd : pipe_) {
      if (fd >= 0) close(fd);
    }
  }

 private:
  explicit Watcher(std::stop_source source) : source_(std::move(source)) {}

  void Watch() {
    while (true) {
      char byte = 0;
      ssize_t n = read(pipe_[0], &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n != 1 || byte == kQuitByte) return;
      source_.request_stop();
    }
  }

  std::stop_source source_;
  int pipe_[2] = {-1, -1};
  bool handling_ = false;
  std::thread thread_;
};

StopRequests::StopRequests(std::stop_source source)
    : source_(std::move(source)), watcher_(Watcher::Start(source_)) {}

StopRequests::~StopRequests() = default;

}  // namespace lansuo::cli
