#include "platform/system_clock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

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

namespace {

bool WaitUntil(std::chrono::steady_clock::time_point deadline, const std::stop_token& stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The stop callback of the token notifies `wake`, so a stop ends the wait at once.
  wake.wait_until(lock, stop, deadline, [] { return false; });
  return !stop.stop_requested();
}

}  // namespace

bool SystemClock::SleepFor(int64_t ms, std::stop_token stop) {
  if (stop.stop_requested()) return false;
  if (ms <= 0) return true;
  // Longer than anyone waits, short enough that the deadline cannot overflow.
  constexpr int64_t kLongestMs = 1'000'000'000'000;
  if (ms > kLongestMs) ms = kLongestMs;
  return WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), stop);
}

bool SystemClock::SleepUntilUs(uint64_t uptime_us, std::stop_token stop) {
  if (stop.stop_requested()) return false;
  // The same bound as SleepFor's, from now.
  constexpr uint64_t kLongestUs = 1'000'000'000'000'000;
  const uint64_t now = UptimeUs();
  if (uptime_us <= now) return true;
  if (uptime_us - now > kLongestUs) uptime_us = now + kLongestUs;
  const std::chrono::steady_clock::time_point deadline{
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::microseconds(uptime_us))};
  return WaitUntil(deadline, stop);
}

}  // namespace lansuo
