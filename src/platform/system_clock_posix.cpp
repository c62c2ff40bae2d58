#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/system_clock.h"

namespace lansuo {

SystemClock::~SystemClock() = default;

bool SystemClock::SleepFor(int64_t ms, std::stop_token stop) {
  if (stop.stop_requested()) return false;
  if (ms <= 0) return true;
  if (ms > kLongestSleepMs) ms = kLongestSleepMs;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The stop callback of the token notifies `wake`, so a stop ends the wait at once.
  wake.wait_until(lock, stop, deadline, [] { return false; });
  return !stop.stop_requested();
}

}  // namespace lansuo
