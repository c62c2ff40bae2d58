#pragma once

#include <functional>
#include <stop_token>
#include <thread>

namespace lansuo::app {

// The one worker thread of the clicker, a replay and a macro run. A stop is
// cooperative and immediate: every wait of a task wakes on the stop token
// and nothing is sent after it; nothing pressed is released.
class TaskThread {
 public:
  ~TaskThread() { Stop(); }

  // Starts `body` on a new thread; a task still running is stopped first.
  void Start(std::function<void(std::stop_token)> body) {
    Stop();
    thread_ = std::jthread(std::move(body));
  }

  // Asks the task to stop and waits until it has.
  void Stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
  }

  bool Running() const { return thread_.joinable(); }

 private:
  std::jthread thread_;
};

}  // namespace lansuo::app
