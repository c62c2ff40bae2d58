/*
 * Reads and writes the replay speed as a whole number of thousandths, reads bounded whole numbers,
 * and turns a RunTiming into the waits and press offsets of one run. TimingShaper takes every
 * random draw from one SplitMix64 seeded from the run's seed, so the values a seed gives depend on
 * the order in which Wait, RecordingGap and PressOffset are called. RecordingGap also keeps
 * running sums, so each scaled gap depends on all the gaps before it.
 */
#include "exec/run_timing.h"

#include <limits>

#include "base/integers.h"

namespace lansuo {
namespace {

// Strips spaces and tabs at both ends; text of blanks alone gives an empty view.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The seed of the jitter is the run's seed stirred once, so its draws are not
// the ones the run's other random choices begin with.
constexpr uint64_t kJitterStream = 0x9E3779B97F4A7C15ull;

}  // namespace

// Reads, for example, "2.25" as 2 * 1000 + 2 * 100 + 5 * 10 = 2250. ".5" gives 500 and "5." gives
// 5000.
std::optional<int32_t> ParseSpeed(std::string_view text) {
  text = Trim(text);
  if (text == kInstantWord) return kInstantSpeed;
  // Digits, then optionally a point and up to three digits.
  int64_t whole = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // A seventh whole digit is refused here, before `whole` can grow large; any such value would
    // be above kMaxSpeed anyway.
    if (i >= 6) return std::nullopt;
    whole = whole * 10 + (text[i] - '0');
  }
  const size_t whole_digits = i;
  int64_t thousandths = whole * 1000;
  size_t places = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    int64_t scale = 100;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++places) {
      // A fourth digit after the point is refused rather than rounded.
      if (places >= 3) return std::nullopt;
      thousandths += (text[i] - '0') * scale;
      scale /= 10;
    }
    // A point with no digits on either side is refused.
    if (places == 0 && whole_digits == 0) return std::nullopt;
  }
  // Trailing characters, or text with no digits at all, are refused.
  if (i != text.size() || (whole_digits == 0 && places == 0)) return std::nullopt;
  // Zero can only come from the word, since 0 is below kMinSpeed.
  if (thousandths < kMinSpeed || thousandths > kMaxSpeed) return std::nullopt;
  return static_cast<int32_t>(thousandths);
}

std::string SpeedText(int32_t speed) {
  if (speed == kInstantSpeed) return std::string(kInstantWord);
  std::string text = std::to_string(speed / 1000);
  int32_t rest = speed % 1000;
  if (rest == 0) return text;
  // Adding 1000 keeps the leading zeros of the places: 50 gives "1050", so "050", then "05", so
  // "0.05".
  std::string places = std::to_string(1000 + rest).substr(1);
  while (places.back() == '0') places.pop_back();
  return text + "." + places;
}

// Values above the int32 maximum are refused before the cast, so the cast cannot wrap into the
// range.
std::optional<int32_t> ParseWholeInRange(std::string_view text, int32_t low, int32_t high) {
  const std::optional<uint64_t> digits = ReadUnsigned(Trim(text));
  if (!digits || *digits > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    return std::nullopt;
  }
  const auto value = static_cast<int32_t>(*digits);
  if (value < low || value > high) return std::nullopt;
  return value;
}

uint64_t SplitMix64::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int64_t SplitMix64::Between(int64_t low, int64_t high) {
  if (high <= low) return low;
  const uint64_t span = static_cast<uint64_t>(high - low) + 1;
  // The largest multiple of `span` that fits: draws at or above it are
  // thrown away, so every remainder is equally likely.
  const uint64_t limit = std::numeric_limits<uint64_t>::max() -
                         std::numeric_limits<uint64_t>::max() % span;
  uint64_t draw;
  do {
    draw = Next();
  } while (draw >= limit);
  return low + static_cast<int64_t>(draw % span);
}

TimingShaper::TimingShaper(const RunTiming& timing)
    : timing_(timing), draws_(timing.seed ^ kJitterStream) {}

int64_t TimingShaper::DrawWaitSteps() {
  const int64_t reach = static_cast<int64_t>(timing_.jitter_wait_percent) * kWaitSteps;
  return draws_.Between(-reach, reach);
}

// Non-positive waits and zero jitter return `ms` without a draw. Example: 500 ms at 10 % drawing
// 2500 steps gives change 1,250,000; (1,250,000 + 50,000) / 100,000 = 13, so 513. A full negative
// draw at 100 % is clamped to 0.
int64_t TimingShaper::Wait(int64_t ms) {
  if (ms <= 0 || timing_.jitter_wait_percent <= 0) return ms;
  // ms * (1 + steps / (100 * kWaitSteps)), rounded half away from zero.
  const int64_t steps = DrawWaitSteps();
  constexpr int64_t kWhole = 100 * kWaitSteps;
  const int64_t change = ms * steps;
  const int64_t rounded = (change >= 0 ? change + kWhole / 2 : change - kWhole / 2) / kWhole;
  const int64_t jittered = ms + rounded;
  return jittered < 0 ? 0 : jittered;
}

// Instant gives 0 and 1x goes straight to Wait; neither touches the sums. At 3x, gaps of 100, 100,
// 100 give 33, 34 and 33, which add up to exactly 100.
int64_t TimingShaper::RecordingGap(int64_t ms) {
  if (timing_.speed == kInstantSpeed) return 0;
  if (timing_.speed == kSpeedOne) return Wait(ms);
  if (ms <= 0) return ms;
  gaps_asked_ += ms;
  const int64_t speed = timing_.speed;
  const int64_t scaled_sum = (gaps_asked_ * 1000 + speed / 2) / speed;
  const int64_t scaled = scaled_sum - gaps_given_;
  gaps_given_ = scaled_sum;
  return Wait(scaled);
}

// Draws dx and then dy, each from -reach to reach; without pixel jitter nothing is drawn.
std::pair<int32_t, int32_t> TimingShaper::PressOffset() {
  if (timing_.jitter_pixels <= 0) return {0, 0};
  const int32_t reach = timing_.jitter_pixels;
  const auto dx = static_cast<int32_t>(draws_.Between(-reach, reach));
  const auto dy = static_cast<int32_t>(draws_.Between(-reach, reach));
  return {dx, dy};
}

}  // namespace lansuo
