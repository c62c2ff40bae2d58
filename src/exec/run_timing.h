#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace lansuo {

// The replay speed of recordings: every gap of a recording is divided by the
// factor (kept in thousandths, so the arithmetic is exact and the same on
// every platform), or, "instant", left out.
inline constexpr int32_t kSpeedOne = 1000;        // 1x
inline constexpr int32_t kMinSpeed = 100;         // 0.1x
inline constexpr int32_t kMaxSpeed = 10000;       // 10x
inline constexpr int32_t kInstantSpeed = 0;       // no waits at all
inline constexpr std::string_view kInstantWord = "instant";

// The largest jitter that can be asked for.
inline constexpr int32_t kMaxJitterWaitPercent = 100;
inline constexpr int32_t kMaxJitterPixels = 100;

// How a run shapes its time and its clicks. The defaults change nothing.
struct RunTiming {
  int32_t speed = kSpeedOne;       // thousandths, or kInstantSpeed
  int32_t jitter_wait_percent = 0;  // every wait: plus or minus this share of it
  int32_t jitter_pixels = 0;        // every press: plus or minus this many pixels on each axis
  uint64_t seed = 0;                // of the jitter's draws

  bool Jitters() const { return jitter_wait_percent > 0 || jitter_pixels > 0; }
};

// "instant", or a decimal from 0.1 to 10 (at most three places after the
// point count); nullopt for anything else.
std::optional<int32_t> ParseSpeed(std::string_view text);
// The text ParseSpeed reads back: "instant", "1", "0.5", "2.25".
std::string SpeedText(int32_t speed);

// A whole number from `low` to `high` written as digits alone (blanks around
// it are passed over); nullopt for anything else.
std::optional<int32_t> ParseWholeInRange(std::string_view text, int32_t low, int32_t high);

// SplitMix64: a small generator with a fixed published algorithm, so a seed
// gives the same draws on every platform and with every standard library.
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // A whole number from `low` to `high`, both included, every one equally
  // likely (draws that would favour some are thrown away).
  int64_t Between(int64_t low, int64_t high);

 private:
  uint64_t state_;
};

// The jitter of a wait is drawn in these steps of one percent: a draw is a
// whole number from -percent * kWaitSteps to +percent * kWaitSteps.
inline constexpr int64_t kWaitSteps = 1000;

// Applies a RunTiming to the waits and presses of one run, in the order they
// come. The sums of the scaled gaps are kept, so rounding does not add up
// over a long recording.
class TimingShaper {
 public:
  explicit TimingShaper(const RunTiming& timing);

  const RunTiming& timing() const { return timing_; }

  // A gap of a recording, in milliseconds: scaled by the speed, then jittered.
  int64_t RecordingGap(int64_t ms);
  // Any other wait: jittered only.
  int64_t Wait(int64_t ms);
  // The offset of the next press from where it was meant to go; (0, 0)
  // without pixel jitter.
  std::pair<int32_t, int32_t> PressOffset();

  // The raw draws, for checking their distribution.
  int64_t DrawWaitSteps();  // from -percent * kWaitSteps to +percent * kWaitSteps

 private:
  RunTiming timing_;
  SplitMix64 draws_;
  int64_t gaps_asked_ = 0;  // the gaps of the recording so far, as recorded
  int64_t gaps_given_ = 0;  // the same, scaled, as given out
};

}  // namespace lansuo
