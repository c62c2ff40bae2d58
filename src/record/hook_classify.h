#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/input_hooks.h"

namespace lansuo {

// Raw hook events in the terms of the Windows low-level hooks, turned into
// the three values the recording handlers take. Pure functions: every
// platform translates its own events into RawMouseEvent / RawKeyEvent first.

// Which button a mouse event is about; the numbers are the kinds the
// recording handlers are documented with.
enum class MouseKind : uint8_t {
  kMove = 0,  // motion, or any other message
  kLeft = 1,
  kRight = 2,
  kMiddle = 3,
  kWheel = 4,
  kSecondX = 5,
  kFirstX = 6,
};

// What happened to it.
enum class MouseAction : uint8_t {
  kNone = 0,
  kDown = 1,
  kUp = 2,
  kDoubleClick = 3,
  kWheelForward = 4,  // away from the user
  kWheelBackward = 5,
};

struct MouseClass {
  MouseKind kind = MouseKind::kMove;
  MouseAction action = MouseAction::kNone;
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
