#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "exec/run_timing.h"
#include "platform/clock.h"
#include "platform/input_sink.h"
#include "platform/screen.h"

namespace lansuo {

enum class ClickButton { kLeft, kRight, kMiddle };

struct ClickPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const ClickPoint&) const = default;
};

inline constexpr int32_t kMaxClickHoldMs = 10000;
// The most clicks a count may ask for (the settings window and `click --count`).
inline constexpr int32_t kMaxClickCount = 999'999'999;

// What the clicker clicks and how often. The defaults are the clicker page's
// clicks: the left button, once, where the pointer is, until stopped.
struct ClickerChoices {
  ClickButton button = ClickButton::kLeft;
  bool double_click = false;
  std::optional<ClickPoint> at = std::nullopt;  // none: wherever the pointer is
  uint64_t count = 0;            // clicks before it ends by itself; 0: until stopped
  int32_t hold_ms = 0;           // between a button's down and up; 0: one record for both

  bool operator==(const ClickerChoices&) const = default;
};

// "left", "right", "middle"; nullopt for anything else.
std::optional<ClickButton> ParseClickButton(std::string_view text);
std::string_view ClickButtonWord(ClickButton button);
// "X,Y", each a whole number from 0 to 2^31 - 1; nullopt for anything else.
std::optional<ClickPoint> ParseClickPoint(std::string_view text);

// Clicks as `choices` say, waiting `interval_ms` after each click (each
// double click), jittered by `timing`, until `count` clicks are done or a stop
// is requested. With a fixed point the pointer is moved there (on `screen`'s
// desktop) before each click, pixel jitter drawn around it. A button held
// when the stop comes is released.
void RunClicker(InputSink& sink, Clock& clock, Screen& screen, int32_t interval_ms,
                const ClickerChoices& choices, const RunTiming& timing, std::stop_token stop);

}  // namespace lansuo
