#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>

#include "platform/clock.h"

namespace lansuo {

// The time of a dry run: starts at 0, and a sleep advances it at once. With a
// stop time, the sleep that reaches it ends there and requests the stop, as
// F8 would.
class VirtualClock : public Clock {
 public:
  uint64_t UptimeMs() override { return now_; }
  bool SleepFor(int64_t ms, std::stop_token stop) override;

  void StopAt(uint64_t at_ms, std::stop_source& source) {
    stop_at_ = at_ms;
    stop_source_ = &source;
  }

 private:
  uint64_t now_ = 0;
  std::optional<uint64_t> stop_at_;
  std::stop_source* stop_source_ = nullptr;
};

}  // namespace lansuo
