#include "platform/system_clock.h"

#include <chrono>

namespace lansuo {

uint64_t SystemClock::UptimeMs() {
  // The steady clock counts from the system's start on the platforms we build for.
  auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

}  // namespace lansuo
