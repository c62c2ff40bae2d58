#include "exec/clicker_loop.h"

#include <limits>
#include <thread>

#include "exec/held_input.h"
#include "exec/key_mouse.h"
#include "exec/pacer.h"
#include "exec/random_source.h"

namespace lansuo {
namespace {

struct ButtonFlags {
  uint32_t down;
  uint32_t up;
};

ButtonFlags FlagsOf(ClickButton button) {
  switch (button) {
    case ClickButton::kRight: return {kMouseRightDown, kMouseRightUp};
    case ClickButton::kMiddle: return {kMouseMiddleDown, kMouseMiddleUp};
    case ClickButton::kLeft: break;
  }
  return {kMouseLeftDown, kMouseLeftUp};
}

std::optional<int32_t> ReadCoordinate(std::string_view text) {
  return ParseWholeInRange(text, 0, std::numeric_limits<int32_t>::max());
}

}  // namespace

std::optional<ClickButton> ParseClickButton(std::string_view text) {
  for (ClickButton button : {ClickButton::kLeft, ClickButton::kRight, ClickButton::kMiddle}) {
    if (text == ClickButtonWord(button)) return button;
  }
  return std::nullopt;
}

std::string_view ClickButtonWord(ClickButton button) {
  switch (button) {
    case ClickButton::kRight: return "right";
    case ClickButton::kMiddle: return "middle";
    case ClickButton::kLeft: break;
  }
  return "left";
}

std::optional<ClickPoint> ParseClickPoint(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto x = ReadCoordinate(text.substr(0, comma));
  const auto y = ReadCoordinate(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return ClickPoint{*x, *y};
}

void RunClicker(InputSink& sink, Clock& clock, Screen& screen, int32_t interval_ms,
                const ClickerChoices& choices, const RunTiming& timing, std::stop_token stop) {
  HeldInputSink held(sink);
  TimingShaper shaper(timing);
  // The moves to a fixed point go as a script's moves do, over the desktop.
  Pacer pacer(clock, stop);
  SeededRandom no_holds(0);  // KeyMouse only moves here: nothing is drawn from it
  KeyMouse mover(held, screen, pacer, no_holds);
  const ButtonFlags flags = FlagsOf(choices.button);
  auto send = [&](uint32_t button_flags) {
    if (stop.stop_requested()) return false;
    InputRecord record{};
    record.type = kInputMouse;
    record.mouse.flags = button_flags;
    record.mouse.time = static_cast<uint32_t>(clock.UptimeMs());
    held.Send(record);
    return true;
  };
  auto click = [&] {
    if (choices.hold_ms <= 0) return send(flags.down | flags.up);
    // A stop during the hold leaves the release to the end of the run.
    if (!send(flags.down) || !clock.SleepFor(choices.hold_ms, stop)) return false;
    return send(flags.up);
  };
  for (uint64_t done = 0; !stop.stop_requested() && (choices.count == 0 || done < choices.count);) {
    if (choices.at) {
      const auto [dx, dy] = shaper.PressOffset();
      mover.MoveTo(static_cast<int32_t>(std::min<int64_t>(
                       std::max<int64_t>(int64_t{choices.at->x} + dx, 0),
                       std::numeric_limits<int32_t>::max())),
                   static_cast<int32_t>(std::min<int64_t>(
                       std::max<int64_t>(int64_t{choices.at->y} + dy, 0),
                       std::numeric_limits<int32_t>::max())));
    }
    if (!click()) break;
    if (choices.double_click && !click()) break;
    if (choices.count != 0 && ++done >= choices.count) break;
    if (interval_ms > 0) {
      clock.SleepFor(shaper.Wait(interval_ms), stop);
    } else {
      std::this_thread::yield();
    }
  }
  held.ReleaseAll();
}

}  // namespace lansuo
