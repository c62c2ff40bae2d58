#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

#include "platform/clock.h"

namespace lansuo::testing {

// Virtual time: a sleep advances the clock at once. A sleep returns false,
// without advancing, when the stop is already requested. StopAt makes a stop
// arrive in the middle of the sleep that passes a given time: the clock
// stops there, the stop is requested and the sleep returns false at once.
class FakeClock : public Clock {
 public:
  explicit FakeClock(uint64_t start_ms = 0) : now_(start_ms) {}

  uint64_t UptimeMs() override { return now_; }

  bool SleepFor(int64_t ms, std::stop_token stop) override {
    if (stop.stop_requested()) return false;
    if (ms <= 0) return true;
    sleeps_.push_back(ms);
    uint64_t until = now_ + static_cast<uint64_t>(ms);
    if (stop_at_ && until >= *stop_at_) {
      now_ = *stop_at_ > now_ ? *stop_at_ : now_;
      stop_at_.reset();
      stop_source_->request_stop();
      return false;
    }
    now_ = until;
    return true;
  }

  void Advance(uint64_t ms) { now_ += ms; }
  uint64_t now() const { return now_; }
  const std::vector<int64_t>& sleeps() const { return sleeps_; }

  // The stop of `source` arrives when the virtual time reaches `at_ms`.
  void StopAt(uint64_t at_ms, std::stop_source& source) {
    stop_at_ = at_ms;
    stop_source_ = &source;
  }

 private:
  uint64_t now_;
  std::vector<int64_t> sleeps_;
  std::optional<uint64_t> stop_at_;
  std::stop_source* stop_source_ = nullptr;
};

}  // namespace lansuo::testing
