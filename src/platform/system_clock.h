#pragma once

#include "platform/clock.h"

namespace lansuo {

// The real clock: the monotonic clock for the uptime, and sleeps that a stop
// request ends at once. Standard library only, so every platform shares it.
class SystemClock : public Clock {
 public:
  uint64_t UptimeMs() override;
  bool SleepFor(int64_t ms, std::stop_token stop) override;
  uint64_t UptimeUs() override;
  bool SleepUntilUs(uint64_t uptime_us, std::stop_token stop) override;
};

}  // namespace lansuo
