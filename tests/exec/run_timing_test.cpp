// Replay speed and human timing: the waits and presses a run shapes, on the
// fake platform and virtual time, and the distribution of the jitter's draws.
#include "exec/run_timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/folders.h"
#include "exec/executor.h"
#include "script/script_file.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_input_sink.h"
#include "fakes/fake_random.h"
#include "fakes/fake_screen.h"
#include "support/temp_dir.h"

namespace lansuo {
namespace {

using testing::FakeClock;
using testing::FakeInputSink;
using testing::FakeRandom;
using testing::FakeScreen;
using testing::TempDir;
using Lines = std::vector<std::string>;

TEST(RunTimingTest, SpeedsAreReadFromOneTenthToTenOrInstant) {
  struct Case {
    const char* text;
    std::optional<int32_t> speed;
  };
  const Case cases[] = {
      {"1", 1000},         {"0.5", 500},      {" 2 ", 2000},     {"10", 10000},
      {"0.1", 100},        {".25", 250},      {"3.", 3000},      {"1.125", 1125},
      {"instant", 0},      {"0.09", {}},      {"10.001", {}},    {"0", {}},
      {"-1", {}},          {"1.2345", {}},    {"abc", {}},       {"", {}},
      {".", {}},           {"1e1", {}},       {"2x", {}},        {"99999999999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSpeed(c.text), c.speed) << c.text;
  for (int32_t speed : {0, 100, 500, 1000, 1125, 2250, 10000}) {
    EXPECT_EQ(ParseSpeed(SpeedText(speed)), speed) << SpeedText(speed);
  }
  EXPECT_EQ(SpeedText(2250), "2.25");
  EXPECT_EQ(SpeedText(0), "instant");
}

class TimedRunTest : public ::testing::Test {
 protected:
  Lines Run(std::string_view plaintext, ScriptKind kind, const RunTiming& timing) {
    FakeClock clock;
    FakeInputSink sink{&clock};
    std::stop_source stop;
    RunSetup setup{.sink = sink, .clock = clock, .screen = screen, .random = random,
                   .data_root = dir.path(), .stop = stop.get_token()};
    setup.timing = timing;
    RunRepeatedly(setup, plaintext, dir.path(), kind, 1);
    return sink.Lines();
  }

  TempDir dir;
  FakeScreen screen;
  FakeRandom random;
};

// A move, a press after 1520 ms, its release 95 ms later, a key 110 ms later.
constexpr std::string_view kTake = "124,640,360|160,1520|125|160,95|126|160,110|101,65|160,7";

TEST_F(TimedRunTest, EveryGapOfARecordingIsDividedByTheSpeedInOrder) {
  EXPECT_EQ(Run(kTake, ScriptKind::kRecording, {}),
            (Lines{"1520 mouse 21857 21866 0 0x8001", "1615 mouse 640 360 0 0x0002",
                   "1725 mouse 640 360 0 0x0004", "1732 key 65 0x1e 0x0000",
                   "1732 key 65 0x1e 0x0002"}));
  EXPECT_EQ(Run(kTake, ScriptKind::kRecording, {.speed = 2000}),
            (Lines{"760 mouse 21857 21866 0 0x8001", "808 mouse 640 360 0 0x0002",
                   "863 mouse 640 360 0 0x0004", "866 key 65 0x1e 0x0000",
                   "866 key 65 0x1e 0x0002"}));
  EXPECT_EQ(Run(kTake, ScriptKind::kRecording, {.speed = 500}),
            (Lines{"3040 mouse 21857 21866 0 0x8001", "3230 mouse 640 360 0 0x0002",
                   "3450 mouse 640 360 0 0x0004", "3464 key 65 0x1e 0x0000",
                   "3464 key 65 0x1e 0x0002"}));
  EXPECT_EQ(Run(kTake, ScriptKind::kRecording, {.speed = kInstantSpeed}),
            (Lines{"0 mouse 21857 21866 0 0x8001", "0 mouse 640 360 0 0x0002",
                   "0 mouse 640 360 0 0x0004", "0 key 65 0x1e 0x0000",
                   "0 key 65 0x1e 0x0002"}));
}

TEST_F(TimedRunTest, ScaledGapsDoNotAddUpTheirRounding) {
  // Thirty gaps of 10 ms at 3x: 100 ms in all, not 30 * 3.
  std::string take;
  for (int i = 0; i < 30; ++i) take += "160,10|101,65|";
  const Lines sent = Run(take, ScriptKind::kRecording, {.speed = 3000});
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().substr(0, 4), "100 ");
}

TEST_F(TimedRunTest, AMacrosReplayLinesFollowTheSpeedAndItsOwnWaitsDoNot) {
  CreateFolderPath(RecordingsFolder(dir.path()));
  ASSERT_TRUE(WriteScriptFile(RecordingsFolder(dir.path()) + "/REC.l", "125|160,1500|126|160,10"));
  // Replayed once with 1 s after it, then a wait line of 2 s.
  const std::string_view macro = "777,REC,1,1,1|160,2,0|101,66";
  EXPECT_EQ(Run(macro, ScriptKind::kMacro, {.speed = 2000}),
            (Lines{"750 mouse 0 0 0 0x0002", "755 mouse 0 0 0 0x0004",
                   "3755 key 66 0x30 0x0000", "3755 key 66 0x30 0x0002"}));
  EXPECT_EQ(Run(macro, ScriptKind::kMacro, {.speed = kInstantSpeed}),
            (Lines{"0 mouse 0 0 0 0x0002", "0 mouse 0 0 0 0x0004",
                   "3000 key 66 0x30 0x0000", "3000 key 66 0x30 0x0002"}));
}

TEST_F(TimedRunTest, PixelJitterMovesEachPressNearItsPointAndTheSameSeedRepeatsIt) {
  const std::string_view take = "124,640,360|125|160,50|126|124,100,100|133";
  const RunTiming jitter{.jitter_pixels = 3, .seed = 7};
  const Lines first = Run(take, ScriptKind::kRecording, jitter);
  // move, aimed move, down, up, move, aimed move, down, up.
  ASSERT_EQ(first.size(), 8u);
  EXPECT_EQ(first, Run(take, ScriptKind::kRecording, jitter));
  EXPECT_NE(first, Run(take, ScriptKind::kRecording, {.jitter_pixels = 3, .seed = 8}));
  auto point = [](const std::string& line) {
    long long t, x, y, w;
    unsigned flags;
    EXPECT_EQ(std::sscanf(line.c_str(), "%lld mouse %lld %lld %lld %x", &t, &x, &y, &w, &flags), 5);
    return std::pair{x, y};
  };
  // The press and its release carry the aimed point, within 3 pixels.
  for (size_t press : {2u, 6u}) {
    const auto [x, y] = point(first[press]);
    const long long cx = press == 2 ? 640 : 100;
    const long long cy = press == 2 ? 360 : 100;
    EXPECT_LE(std::abs(x - cx), 3) << first[press];
    EXPECT_LE(std::abs(y - cy), 3) << first[press];
    EXPECT_EQ(point(first[press + 1]), point(first[press]));
  }
  // Without jitter the same take sends no aimed moves.
  EXPECT_EQ(Run(take, ScriptKind::kRecording, {}).size(), 6u);
}

// The Kolmogorov-Smirnov statistic of sorted samples against the
// distribution function `cdf`, evaluated at each distinct sample value:
// both functions are steps there for a discrete distribution, and the
// continuous case takes both sides of each step.
template <typename Cdf>
double KsStatistic(std::vector<double> samples, Cdf cdf, bool discrete) {
  std::sort(samples.begin(), samples.end());
  const double n = static_cast<double>(samples.size());
  double d = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    size_t j = i;
    while (j + 1 < samples.size() && samples[j + 1] == samples[i]) ++j;
    const double f = cdf(samples[i]);
    d = std::max(d, std::abs(static_cast<double>(j + 1) / n - f));
    if (!discrete) d = std::max(d, std::abs(f - static_cast<double>(i) / n));
    i = j;
  }
  return d;
}

// The critical value at alpha = 0.001: sqrt(-ln(alpha / 2) / 2) / sqrt(n).
double KsCritical(size_t n) {
  return std::sqrt(-std::log(0.001 / 2) / 2) / std::sqrt(static_cast<double>(n));
}

TEST(JitterDrawsTest, WaitJitterIsUniformOverPlusMinusThePercentage) {
  constexpr size_t kDraws = 10000;
  for (uint64_t seed : {1u, 2u, 12345u}) {
    for (int32_t percent : {5, 30, 100}) {
      TimingShaper shaper({.jitter_wait_percent = percent, .seed = seed});
      std::vector<double> shares;  // the change as a share of the percentage, -1 to 1
      for (size_t i = 0; i < kDraws; ++i) {
        shares.push_back(static_cast<double>(shaper.DrawWaitSteps()) / (percent * kWaitSteps));
      }
      const double d = KsStatistic(shares, [](double x) { return (x + 1) / 2; }, false);
      EXPECT_LT(d, KsCritical(kDraws)) << "seed " << seed << ", " << percent << "%";
      EXPECT_GE(*std::min_element(shares.begin(), shares.end()), -1.0);
      EXPECT_LE(*std::max_element(shares.begin(), shares.end()), 1.0);
    }
  }
  // A 1000 ms wait at 10 % lands from 900 to 1100 ms.
  TimingShaper shaper({.jitter_wait_percent = 10, .seed = 3});
  for (int i = 0; i < 1000; ++i) {
    const int64_t ms = shaper.Wait(1000);
    ASSERT_GE(ms, 900);
    ASSERT_LE(ms, 1100);
  }
}

TEST(JitterDrawsTest, PixelJitterIsUniformOverTheSquareOfWholePixels) {
  constexpr size_t kDraws = 10000;
  for (int32_t reach : {1, 3, 10}) {
    TimingShaper shaper({.jitter_pixels = reach, .seed = 99});
    const double side = 2.0 * reach + 1;
    std::vector<double> xs, ys, cells;
    for (size_t i = 0; i < kDraws; ++i) {
      const auto [dx, dy] = shaper.PressOffset();
      ASSERT_LE(std::abs(dx), reach);
      ASSERT_LE(std::abs(dy), reach);
      xs.push_back(dx);
      ys.push_back(dy);
      cells.push_back((dx + reach) * side + (dy + reach));  // the cell of the square
    }
    auto axis = [&](double v) { return (v + reach + 1) / side; };
    auto square = [&](double v) { return (v + 1) / (side * side); };
    EXPECT_LT(KsStatistic(xs, axis, true), KsCritical(kDraws)) << reach;
    EXPECT_LT(KsStatistic(ys, axis, true), KsCritical(kDraws)) << reach;
    EXPECT_LT(KsStatistic(cells, square, true), KsCritical(kDraws)) << reach;
  }
}

TEST(JitterDrawsTest, TheDrawsOfASeedAreFixedOnEveryPlatform) {
  // SplitMix64's published first outputs for seed 0.
  SplitMix64 draws(0);
  EXPECT_EQ(draws.Next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(draws.Next(), 0x6E789E6AA1B965F4ull);
  // Without jitter nothing is drawn and nothing changes.
  TimingShaper plain({});
  EXPECT_EQ(plain.Wait(1234), 1234);
  EXPECT_EQ(plain.RecordingGap(77), 77);
  EXPECT_EQ(plain.PressOffset(), (std::pair<int32_t, int32_t>{0, 0}));
}

}  // namespace
}  // namespace lansuo
