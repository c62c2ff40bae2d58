// The clicker's choices on the fake platform and virtual time.
#include "exec/clicker_loop.h"

#include <gtest/gtest.h>

#include "fakes/fake_clock.h"
#include "fakes/fake_input_sink.h"
#include "fakes/fake_screen.h"

namespace lansuo {
namespace {

using testing::FakeClock;
using testing::FakeInputSink;
using testing::FakeScreen;
using Lines = std::vector<std::string>;

// The outcome of one run: the lines the fake sink recorded and the virtual time when the run
// returned.
struct Clicked {
  Lines lines;
  uint64_t end_ms;
};

// The clicks of a run that stops after `stop_after` records (0: never).
Clicked Click(int32_t interval_ms, const ClickerChoices& choices, size_t stop_after = 0,
              const RunTiming& timing = {}) {
  // The clock starts at 1000, which is why every expected line below is stamped from 1000.
  FakeClock clock(1000);
  FakeInputSink sink(&clock);
  FakeScreen screen;
  std::stop_source stop;
  // With stop_after at zero nothing is armed, so only a count in the choices ends the run.
  if (stop_after) sink.StopAfter(stop_after, stop);
  RunClicker(sink, clock, screen, interval_ms, choices, timing, stop.get_token());
  return {sink.Lines(), clock.now()};
}

TEST(ClickerChoicesTest, EachChoiceGivesItsRecords) {
  struct Case {
    const char* what;
    ClickerChoices choices;
    size_t stop_after;
    Lines lines;
  };
  // Each case runs at a 25 ms interval. In the hold case the release is at 1040, and the next
  // press is at 1065, 25 ms after that release, so the interval runs from the release and not from
  // the press.
  const Case cases[] = {
      {"the default: the left button, one record a click, until stopped",
       {}, 3, {"1000 mouse 0 0 0 0x0006", "1025 mouse 0 0 0 0x0006", "1050 mouse 0 0 0 0x0006"}},
      {"right", {.button = ClickButton::kRight}, 2,
       {"1000 mouse 0 0 0 0x0018", "1025 mouse 0 0 0 0x0018"}},
      {"middle", {.button = ClickButton::kMiddle}, 1, {"1000 mouse 0 0 0 0x0060"}},
      {"double: two clicks, then the interval", {.double_click = true}, 4,
       {"1000 mouse 0 0 0 0x0006", "1000 mouse 0 0 0 0x0006", "1025 mouse 0 0 0 0x0006",
        "1025 mouse 0 0 0 0x0006"}},
      {"a count ends the run after the last click, without its interval", {.count = 3}, 0,
       {"1000 mouse 0 0 0 0x0006", "1025 mouse 0 0 0 0x0006", "1050 mouse 0 0 0 0x0006"}},
      {"hold: down, the hold, up", {.count = 2, .hold_ms = 40}, 0,
       {"1000 mouse 0 0 0 0x0002", "1040 mouse 0 0 0 0x0004", "1065 mouse 0 0 0 0x0002",
        "1105 mouse 0 0 0 0x0004"}},
      {"double with hold", {.button = ClickButton::kRight, .double_click = true, .count = 1,
                            .hold_ms = 10}, 0,
       {"1000 mouse 0 0 0 0x0008", "1010 mouse 0 0 0 0x0010", "1010 mouse 0 0 0 0x0008",
        "1020 mouse 0 0 0 0x0010"}},
      {"at a point: moved there before each click",
       {.at = ClickPoint{640, 360}, .count = 2}, 0,
       {"1000 mouse 21857 21866 0 0x8001", "1000 mouse 0 0 0 0x0006",
        "1025 mouse 21857 21866 0 0x8001", "1025 mouse 0 0 0 0x0006"}},
  };
  for (const Case& c : cases) {
    Clicked clicked = Click(25, c.choices, c.stop_after);
    EXPECT_EQ(clicked.lines, c.lines) << c.what;
  }
  // A count of 3 ends at 1000 + 2 × 25 = 1050, because no interval follows the last click.
  EXPECT_EQ(Click(25, {.count = 3}).end_ms, 1050u);
}

TEST(ClickerChoicesTest, AStopDuringTheHoldReleasesTheButton) {
  for (ClickButton button : {ClickButton::kLeft, ClickButton::kRight, ClickButton::kMiddle}) {
    FakeClock clock(0);
    FakeInputSink sink(&clock);
    FakeScreen screen;
    std::stop_source stop;
    // The stop at 30 falls inside the 100 ms hold that began at 0.
    clock.StopAt(30, stop);
    RunClicker(sink, clock, screen, 25, {.button = button, .hold_ms = 100}, {}, stop.get_token());
    ASSERT_EQ(sink.sent().size(), 2u) << ClickButtonWord(button);
    const uint32_t down = sink.sent()[0].record.mouse.flags;
    // Each button's up flag is taken to be its down flag shifted left by one bit.
    EXPECT_EQ(sink.sent()[1].record.mouse.flags, down << 1) << "its own up";
    // The clock is still at the stop time, so the rest of the hold was not waited out.
    EXPECT_EQ(clock.now(), 30u);
  }
}

TEST(ClickerChoicesTest, JitterMovesAFixedPointAndStretchesTheInterval) {
  // A fixed seed makes the drawn jitter the same on every run.
  const RunTiming timing{.jitter_wait_percent = 20, .jitter_pixels = 5, .seed = 4};
  const Clicked a = Click(1000, {.at = ClickPoint{100, 100}, .count = 50}, 0, timing);
  // Two runs with equal timing must give identical lines.
  EXPECT_EQ(a.lines, Click(1000, {.at = ClickPoint{100, 100}, .count = 50}, 0, timing).lines);
  EXPECT_NE(a.end_ms, 1000u + 49 * 1000) << "the intervals are drawn";
  // Fifty clicks leave 49 intervals, each within 20% of 1000 ms, so the total lies between 49 ×
  // 800 and 49 × 1200 after the start.
  EXPECT_GE(a.end_ms, 1000u + 49 * 800);
  EXPECT_LE(a.end_ms, 1000u + 49 * 1200);
  std::set<std::string> moves;
  // With a fixed point and single clicks, each click is a move followed by a click, so the even
  // indices hold the moves.
  for (size_t i = 0; i < a.lines.size(); i += 2) moves.insert(a.lines[i]);
  EXPECT_GT(moves.size(), 10u) << "the points are drawn";
}

TEST(ClickerChoicesTest, ButtonsAndPointsAreReadStrictly) {
  EXPECT_EQ(ParseClickButton("middle"), ClickButton::kMiddle);
  EXPECT_EQ(ParseClickButton("Left"), std::nullopt);
  EXPECT_EQ(ParseClickPoint("10,20"), (ClickPoint{10, 20}));
  // Spaces around the numbers are accepted, but case matters for button words, and negatives,
  // extra fields and numbers that overflow are rejected.
  EXPECT_EQ(ParseClickPoint(" 0 , 7 "), (ClickPoint{0, 7}));
  for (const char* bad : {"", "10", "10,", ",5", "-1,5", "1,2,3", "x,y", "99999999999,1"}) {
    EXPECT_EQ(ParseClickPoint(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace lansuo
