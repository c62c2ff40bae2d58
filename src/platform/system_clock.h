#pragma once

#include <atomic>
#include <chrono>

#include "platform/clock.h"

namespace lansuo {

// The real clock: the monotonic clock for the uptime, and sleeps that a stop
// request ends at once. The sleep is the system's own
// (system_clock_posix.cpp, system_clock_win32.cpp): on Windows a
// high-resolution waitable timer where the system has one, else the 1 ms
// system timer, raised at the first sleep and lowered with the clock, so for
// a run's clock the run's duration.
class SystemClock : public Clock {
 public:
  SystemClock() = default;
  ~SystemClock() override;
  SystemClock(const SystemClock&) = delete;
  SystemClock& operator=(const SystemClock&) = delete;

  uint64_t UptimeMs() override;
  bool SleepFor(int64_t ms, std::stop_token stop) override;
  uint64_t UptimeUs() override;
  bool SleepUntilUs(uint64_t uptime_us, std::stop_token stop) override;

 private:
  // Waits until `deadline` or a stop, with SleepFor's answer: the
  // system's own wait (system_clock_posix.cpp, system_clock_win32.cpp).
  bool WaitUntil(std::chrono::steady_clock::time_point deadline, const std::stop_token& stop);

  std::atomic<bool> fine_period_ = false;  // Windows: the 1 ms system timer is ours
};

// Longer than anyone waits, short enough that a deadline cannot overflow.
inline constexpr int64_t kLongestSleepMs = 1'000'000'000'000;

}  // namespace lansuo
