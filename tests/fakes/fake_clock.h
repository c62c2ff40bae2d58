#pragma once

#include <cstdint>
#include <stop_token>
#include <vector>

#include "dryrun/virtual_clock.h"

namespace lansuo::testing {

// The tests' virtual time is the dry run's (see VirtualClock: a sleep
// advances the clock at once, StopAt makes a stop arrive in the middle of a
// sleep); this one also keeps every sleep it was asked for that started.
class FakeClock : public VirtualClock {
 public:
  using VirtualClock::VirtualClock;

  bool SleepFor(int64_t ms, std::stop_token stop) override {
    if (!stop.stop_requested() && ms > 0) sleeps_.push_back(ms);
    return VirtualClock::SleepFor(ms, stop);
  }

  const std::vector<int64_t>& sleeps() const { return sleeps_; }

 private:
  std::vector<int64_t> sleeps_;
};

}  // namespace lansuo::testing
