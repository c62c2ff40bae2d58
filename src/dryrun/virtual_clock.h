#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>

#include "platform/clock.h"

namespace lansuo {

// Virtual time: starts at `start_ms` (a dry run's at 0), and a sleep advances
// it at once. A sleep returns false, without advancing, when the stop is
// already requested. With a stop time, the sleep that reaches it ends there
// and requests the stop, as F8 would.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(uint64_t start_ms = 0) : now_(start_ms) {}

  uint64_t UptimeMs() override { return now_; }
  bool SleepFor(int64_t ms, std::stop_token stop) override;

  // The stop of `source` arrives when the virtual time reaches `at_ms`.
  void StopAt(uint64_t at_ms, std::stop_source& source) {
    stop_at_ = at_ms;
    stop_source_ = &source;
  }

  // Time passing outside any sleep (as between two input events).
  void Advance(uint64_t ms) { now_ += ms; }
  uint64_t now() const { return now_; }

 private:
  uint64_t now_;
  std::optional<uint64_t> stop_at_;
  std::stop_source* stop_source_ = nullptr;
};

}  // namespace lansuo
