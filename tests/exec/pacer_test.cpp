#include "exec/pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace lansuo {
namespace {

// Time in microseconds, as the real clock tells it: waits end where they
// were asked to, plus the lateness of a woken thread.
class MicrosecondClock : public Clock {
 public:
  explicit MicrosecondClock(uint64_t start_us) : now_us_(start_us) {}
  uint64_t UptimeMs() override { return now_us_ / 1000; }
  uint64_t UptimeUs() override { return now_us_; }
  bool SleepFor(int64_t ms, std::stop_token) override {
    now_us_ += static_cast<uint64_t>(ms) * 1000 + kLateUs;
    wakes.push_back(now_us_);
    return true;
  }
  bool SleepUntilUs(uint64_t uptime_us, std::stop_token) override {
    now_us_ = std::max(now_us_, uptime_us) + kLateUs;
    wakes.push_back(now_us_);
    return true;
  }
  void Advance(uint64_t us) { now_us_ += us; }

  static constexpr uint64_t kLateUs = 80;
  std::vector<uint64_t> wakes;

 private:
  uint64_t now_us_;
};

// The pauses are kept to the microsecond against the schedule begun at the
// start, whatever fraction of a millisecond the start and the work between
// them take: each wait ends at the sum of the pauses so far, no later than a
// thread's wake-up makes it.
TEST(PacerTest, PausesEndOnTheScheduleToTheMicrosecond) {
  const uint64_t start = 5'000'300;
  MicrosecondClock clock(start);
  std::stop_source stop;
  Pacer pacer(clock, stop.get_token());
  const int64_t pauses[] = {10, 20, 5, 2, 33, 1};
  uint64_t scheduled = start;
  for (int64_t pause : pauses) {
    clock.Advance(700);  // sending a record, reading a line
    ASSERT_TRUE(pacer.Pause(pause));
    scheduled += static_cast<uint64_t>(pause) * 1000;
    EXPECT_EQ(clock.wakes.back(), scheduled + MicrosecondClock::kLateUs) << "after " << pause << " ms";
  }
  EXPECT_EQ(pacer.scheduled_ms(), 71u);
}

}  // namespace
}  // namespace lansuo
