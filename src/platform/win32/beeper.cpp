// The beep: Beep blocks for the tone's length, so each tone plays on the
// beeper's own thread, one after another; the caller never waits.

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/win32/win32_platform.h"

namespace lansuo {
namespace {

// Beep's range of pitches; a longer wait for a tone than this is refused.
constexpr int kLowestHz = 37;
constexpr int kHighestHz = 32767;
constexpr int kLongestMs = 10000;
// Tones asked for while this many wait are dropped.
constexpr size_t kMostWaiting = 4;

class Win32Beeper : public Beeper {
 public:
  ~Win32Beeper() override {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
      waiting_.clear();
    }
    wake_.notify_all();
    if (player_.joinable()) player_.join();
  }

  void Beep(int frequency_hz, int duration_ms) override {
    if (frequency_hz < kLowestHz || frequency_hz > kHighestHz || duration_ms <= 0) return;
    if (duration_ms > kLongestMs) duration_ms = kLongestMs;
    std::lock_guard lock(mutex_);
    if (waiting_.size() >= kMostWaiting) return;
    if (!player_.joinable()) {
      try {
        player_ = std::thread([this] { Play(); });
      } catch (const std::system_error&) {
        return;  // silence is never an error
      }
    }
    waiting_.emplace_back(frequency_hz, duration_ms);
    wake_.notify_all();
  }

 private:
  void Play() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return ending_ || !waiting_.empty(); });
      if (ending_) return;
      auto [frequency, duration] = waiting_.front();
      waiting_.pop_front();
      lock.unlock();
      ::Beep(static_cast<DWORD>(frequency), static_cast<DWORD>(duration));
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<int, int>> waiting_;
  bool ending_ = false;
  std::thread player_;
};

}  // namespace

std::unique_ptr<Beeper> MakeWin32Beeper() { return std::make_unique<Win32Beeper>(); }

}  // namespace lansuo
