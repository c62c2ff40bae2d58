/*
 * Measures uptime from the steady clock and bounds each sleep before handing a deadline to
 * WaitUntil, which each platform defines. If a stop was requested already, false comes back before
 * any wait.
 */
#include "platform/system_clock.h"

#include <chrono>

namespace lansuo {

uint64_t SystemClock::UptimeMs() {
  // The steady clock counts from the system's start on the platforms we build for.
  auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

uint64_t SystemClock::UptimeUs() {
  auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(since_start).count());
}

bool SystemClock::SleepFor(int64_t ms, std::stop_token stop) {
  if (stop.stop_requested()) return false;
  if (ms <= 0) return true;
  // Clamped so that now plus the wait cannot overflow the steady clock's time point.
  if (ms > kLongestSleepMs) ms = kLongestSleepMs;
  return WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), stop);
}

bool SystemClock::SleepUntilUs(uint64_t uptime_us, std::stop_token stop) {
  if (stop.stop_requested()) return false;
  // The same bound as SleepFor's, from now.
  constexpr uint64_t kLongestUs = static_cast<uint64_t>(kLongestSleepMs) * 1000;
  const uint64_t now = UptimeUs();
  if (uptime_us <= now) return true;
  if (uptime_us - now > kLongestUs) uptime_us = now + kLongestUs;
  // The deadline is rebuilt from the microsecond uptime as a steady-clock time point, which lines
  // up with now() because UptimeUs counts from the same epoch.
  const std::chrono::steady_clock::time_point deadline{
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::microseconds(uptime_us))};
  return WaitUntil(deadline, stop);
}

}  // namespace lansuo
