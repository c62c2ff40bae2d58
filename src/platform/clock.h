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

  // The same uptime in microseconds, for schedules finer than a
  // millisecond; a clock that counts whole milliseconds only gives those.
  virtual uint64_t UptimeUs() { return UptimeMs() * 1000; }

  // Waits until the uptime reaches `uptime_us` (already there: no wait),
  // with SleepFor's answer. A clock without a finer wait sleeps whole
  // milliseconds, rounded up.
  virtual bool SleepUntilUs(uint64_t uptime_us, std::stop_token stop) {
    const uint64_t now = UptimeUs();
    const uint64_t left = uptime_us > now ? uptime_us - now : 0;
    return SleepFor(static_cast<int64_t>((left + 999) / 1000), std::move(stop));
  }
};

}  // namespace lansuo
