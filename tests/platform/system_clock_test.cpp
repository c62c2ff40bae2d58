#include "platform/system_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace lansuo {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

TEST(SystemClockTest, SleepsTheWholeWaitWithoutAStop) {
  SystemClock clock;
  std::stop_source never;
  uint64_t before = clock.UptimeMs();
  auto start = Steady::now();
  EXPECT_TRUE(clock.SleepFor(30, never.get_token()));
  EXPECT_GE(Steady::now() - start, 30ms);
  EXPECT_GE(clock.UptimeMs() - before, 30u);
  EXPECT_TRUE(clock.SleepFor(0, never.get_token()));
  EXPECT_TRUE(clock.SleepFor(-5, never.get_token()));
}

TEST(SystemClockTest, AStopEndsTheWaitAtOnce) {
  SystemClock clock;
  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(20ms);
    stop.request_stop();
  });
  auto start = Steady::now();
  EXPECT_FALSE(clock.SleepFor(60'000, stop.get_token()));
  EXPECT_LT(Steady::now() - start, 30s);  // woken by the stop, not by the minute passing
}

TEST(SystemClockTest, AStopAlreadyMadeMeansNoWait) {
  SystemClock clock;
  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(clock.SleepFor(60'000, stop.get_token()));
  EXPECT_FALSE(clock.SleepFor(0, stop.get_token()));
  // A wait longer than anyone waits does not overflow into no wait at all.
  std::stop_source other;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(20ms);
    other.request_stop();
  });
  EXPECT_FALSE(clock.SleepFor(INT64_MAX, other.get_token()));
}

}  // namespace
}  // namespace lansuo
