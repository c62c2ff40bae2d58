/*
 * Turns raw low-level hook data into the numbers the recording handlers take. ClassifyMouse maps a
 * message and its mouseData to a kind and an action, KeyDirection reads a direction from flags,
 * ModifierState follows modifier presses across events, and MouseEventText writes the window and
 * point into the caller's fixed buffer.
 */
#include "record/hook_classify.h"

#include <charconv>

#include "base/virtual_keys.h"

namespace lansuo {
namespace {

// The signed high word of mouseData: the wheel delta, or the X button.
int32_t HighWord(uint32_t mouse_data) {
  // Narrowing to 16 bits before widening keeps the sign, so a high word of 0xFF88 gives -120
  // rather than 65416.
  return static_cast<int16_t>(static_cast<uint16_t>(mouse_data >> 16));
}

}  // namespace

MouseClass ClassifyMouse(uint32_t message, uint32_t mouse_data) {
  switch (message) {
    case kWmLButtonDown: return {1, 1};
    case kWmLButtonUp: return {1, 2};
    case kWmLButtonDblClk: return {1, 3};
    case kWmRButtonDown: return {2, 1};
    case kWmRButtonUp: return {2, 2};
    case kWmRButtonDblClk: return {2, 3};
    case kWmMButtonDown: return {3, 1};
    case kWmMButtonUp: return {3, 2};
    case kWmMButtonDblClk: return {3, 3};
    case kWmMouseWheel: {
      int32_t h = HighWord(mouse_data);
      if (h > 0) return {4, 4};
      if (h < 0) return {4, 5};
      // A zero delta turns neither way, so it classifies as no event.
      return {0, 0};
    }
    case kWmXButtonDown:
    case kWmXButtonUp: {
      int action = message == kWmXButtonDown ? 1 : 2;
      int32_t h = HighWord(mouse_data);
      if (h == 2) return {5, action};
      if (h == 1) return {6, action};
      return {0, 0};
    }
    default: return {0, 0};
  }
}

int KeyDirection(uint32_t flags) {
  if (flags < 35) return 1;
  if (flags >= kHookKeyUp) return 2;
  return 0;
}

void ModifierState::Update(uint32_t vk, int direction) {
  const uint32_t generic = GenericModifier(vk);
  const bool side_modifier = generic != vk;
  const bool windows = vk == kVkLeftWindows || vk == kVkRightWindows;
  // Only keys that GenericModifier maps to another code, and the two Windows keys, reach the
  // state; every other key leaves it unchanged.
  if (!side_modifier && !windows) return;
  if (direction == 2) {
    value_ = 0;
  } else if (direction == 1) {
    value_ = static_cast<int>(side_modifier ? generic : kVkLeftWindows);
  }
}

std::string_view MouseEventText(const RawMouseEvent& event, EventTextBuffer& buffer) {
  char* p = buffer.data();
  char* end = buffer.data() + buffer.size();
  p = std::to_chars(p, end, event.window).ptr;
  *p++ = '|';
  p = std::to_chars(p, end, event.x).ptr;
  *p++ = ',';
  p = std::to_chars(p, end, event.y).ptr;
  return std::string_view(buffer.data(), static_cast<size_t>(p - buffer.data()));
}

}  // namespace lansuo
