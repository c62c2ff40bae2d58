#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace lansuo::app {

// The one worker thread of the clicker, a replay and a macro run. A stop is
// cooperative and immediate: every wait of a task wakes on the stop token
// and nothing is sent after it but the releases of what the task holds.
//
// The UI thread never waits on the worker for more than a moment: a task
// that takes longer to wind up finishes in the background, and is joined
// before the next task starts (or when the program ends).
class TaskThread {
 public:
  static constexpr std::chrono::milliseconds kStopWait{200};

  ~TaskThread() {
    Stop();
    if (stopping_.joinable()) stopping_.join();
  }

  // Starts `body` on a new thread; a task still running is stopped first.
  void Start(std::function<void(std::stop_token)> body) {
    Stop();
    if (stopping_.joinable()) stopping_.join();
    auto ended = std::make_shared<Ended>();
    ended_ = ended;
    thread_ = std::jthread([body = std::move(body), ended](std::stop_token stop) {
      body(stop);
      ended->Set();
    });
  }

  // Asks the task to stop; waits for it a moment at most.
  void Stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    if (ended_->WaitFor(kStopWait)) {
      thread_.join();
    } else {
      stopping_ = std::move(thread_);
    }
  }

 private:
  struct Ended {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;

    void Set() {
      std::lock_guard lock(mutex);
      ended = true;
      changed.notify_all();
    }
    bool WaitFor(std::chrono::milliseconds limit) {
      std::unique_lock lock(mutex);
      return changed.wait_for(lock, limit, [this] { return ended; });
    }
  };

  std::jthread thread_;
  std::jthread stopping_;  // a stopped task still winding up
  std::shared_ptr<Ended> ended_;
};

}  // namespace lansuo::app
