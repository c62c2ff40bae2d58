#pragma once

#include <cstdint>
#include <stop_token>

namespace lansuo {

// Time for the executor and the recorder. Every wait goes through SleepFor,
// so a stop request ends any wait at once.
class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds since the system started.
  virtual uint64_t UptimeMs() = 0;

  // Waits `ms` milliseconds (0 or less: no wait). Returns false as soon as a
  // stop is requested on `stop`, true when the whole wait has passed.
  virtual bool SleepFor(int64_t ms, std::stop_token stop) = 0;
};

}  // namespace lansuo
