#include "app/clicker.h"

#include <gtest/gtest.h>

#include "fakes/fake_clock.h"
#include "fakes/fake_input_sink.h"

namespace lansuo::app {
namespace {

TEST(ReadClickInterval, WholeMillisecondsFromTheBox) {
  const struct {
    const char* text;
    int32_t ms;
  } cases[] = {
      {"0.1", 0}, {"", 0},      {"abc", 0},   {"1.9", 1},          {" 25", 25},
      {"25ms", 25}, {"３０", 30}, {"－５", -5}, {"\xE3\x80\x80" "7", 7}, {"99999999999", INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadClickInterval(c.text), c.ms) << c.text;
}

}  // namespace
}  // namespace lansuo::app

namespace lansuo::app {
namespace {

TEST(ClickerLoop, OnePressAndReleaseRecordPerIntervalUntilStopped) {
  testing::FakeClock clock(1000);
  testing::FakeInputSink sink(&clock);
  std::stop_source stop;
  sink.StopAfter(3, stop);
  ClickerLoop(sink, clock, 25, stop.get_token());
  EXPECT_EQ(sink.Lines(), (std::vector<std::string>{"1000 mouse 0 0 0 0x0006",
                                                    "1025 mouse 0 0 0 0x0006",
                                                    "1050 mouse 0 0 0 0x0006"}));
  EXPECT_EQ(clock.now(), 1050u) << "the stop ends the pause after the last click at once";

  // No pause at all for 0 and below: clicks as fast as the system takes them.
  testing::FakeInputSink fast(&clock);
  std::stop_source stop_fast;
  fast.StopAfter(5, stop_fast);
  ClickerLoop(fast, clock, -1, stop_fast.get_token());
  EXPECT_EQ(fast.sent().size(), 5u);
  EXPECT_EQ(clock.now(), 1050u);
}

}  // namespace
}  // namespace lansuo::app
