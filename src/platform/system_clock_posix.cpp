#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/system_clock.h"

namespace lansuo {

SystemClock::~SystemClock() = default;

bool SystemClock::WaitUntil(std::chrono::steady_clock::time_point deadline,
                            const std::stop_token& stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The stop callback of the token notifies `wake`, so a stop ends the wait at once.
  wake.wait_until(lock, stop, deadline, [] { return false; });
  return !stop.stop_requested();
}

}  // namespace lansuo
