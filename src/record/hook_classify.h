#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/input_hooks.h"

namespace lansuo {

// Raw hook events in the terms of the Windows low-level hooks, turned into
// the three values the recording handlers take. Pure functions: every
// platform translates its own events into RawMouseEvent / RawKeyEvent first.

// kind: 0 motion or any other message, 1 left, 2 right, 3 middle button,
// 4 wheel, 5 second X button, 6 first X button.
// action: 0 none, 1 down, 2 up, 3 double click, 4 wheel forward (away from
// the user), 5 wheel backward.
struct MouseClass {
  int kind = 0;
  int action = 0;
  bool operator==(const MouseClass&) const = default;
};

MouseClass ClassifyMouse(uint32_t message, uint32_t mouse_data);

// The direction of a keyboard event by its flags, a plain comparison:
// below 35 a key going down (1), 128 or more a key going up (2), anything
// between (an injected key while Alt is held, for instance) none (0).
int KeyDirection(uint32_t flags);

// The code of the modifier key pressed most recently: the generic Shift,
// Ctrl or Alt code for either side's key, kVkLeftWindows for either Windows
// key; any modifier key going up sets it back to 0, even while another one is
// still held.
class ModifierState {
 public:
  int value() const { return value_; }
  // Follows one keyboard event (direction 1 down, 2 up).
  void Update(uint32_t vk, int direction);

 private:
  int value_ = 0;
};

// The text a mouse handler receives: the window under the point in decimal,
// "|", then x "," y. Built in `buffer`; the view points into it.
using EventTextBuffer = std::array<char, 64>;
std::string_view MouseEventText(const RawMouseEvent& event, EventTextBuffer& buffer);

}  // namespace lansuo
