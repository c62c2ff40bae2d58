#include "cli/stop_requests.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <mutex>

#include "platform/x11/x11_platform.h"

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

StopRequests::StopRequests(std::stop_source source) : source_(std::move(source)) {
  if (g_write_fd.load() >= 0) return;  // another one watches already
  if (pipe2(pipe_, O_CLOEXEC) != 0) return;
  // The handler must never block.
  fcntl(pipe_[1], F_SETFL, fcntl(pipe_[1], F_GETFL) | O_NONBLOCK);
  watcher_ = std::thread([this] { Watch(); });
  g_write_fd.store(pipe_[1]);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &g_previous[i]);
  watching_ = true;
}

StopRequests::~StopRequests() {
  if (watching_) {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_write_fd.store(-1);
  }
  if (watcher_.joinable()) {
    // The pipe stays open until the watcher is gone, so a handler still
    // running on another thread writes into it and nowhere else.
    char byte = kQuitByte;
    while (write(pipe_[1], &byte, 1) != 1 && (errno == EINTR || errno == EAGAIN)) {
      std::this_thread::yield();  // the watcher is emptying a full pipe
    }
    watcher_.join();
  }
  for (int fd : pipe_) {
    if (fd >= 0) close(fd);
  }
}

void StopRequests::Watch() {
  while (true) {
    char byte = 0;
    ssize_t n = read(pipe_[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1 || byte == kQuitByte) return;
    source_.request_stop();
  }
}

void StopRequests::Wait() {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The token's stop callback wakes the wait, whoever requests the stop.
  wake.wait(lock, source_.get_token(), [] { return false; });
}

std::unique_ptr<Hotkey> StopOnF8(std::stop_source source, std::string* error) {
  OnX11DisplayLost([source]() mutable { source.request_stop(); });
  auto hotkey = OpenX11Hotkey("", error);
  if (!hotkey) return nullptr;
  // A run that holds Ctrl, Shift or Alt must still stop on F8.
  hotkey->SetAnyModifiers(true);
  if (!hotkey->Register([source]() mutable { source.request_stop(); })) {
    if (error) *error = "cannot take the F8 key: another program holds it";
    return nullptr;
  }
  return hotkey;
}

std::string LostDisplayMessage() {
  const char* display = std::getenv("DISPLAY");
  return std::string("lost the X display") + (display && *display ? " " : "") +
         (display ? display : "");
}

}  // namespace lansuo::cli
