#include "record/hook_classify.h"

#include <charconv>

#include "base/virtual_keys.h"

namespace lansuo {
namespace {

// The signed high word of mouseData: the wheel delta, or the X button.
int32_t HighWord(uint32_t mouse_data) {
  return static_cast<int16_t>(static_cast<uint16_t>(mouse_data >> 16));
}

}  // namespace

MouseClass ClassifyMouse(uint32_t message, uint32_t mouse_data) {
  using enum MouseKind;
  using enum MouseAction;
  switch (message) {
    case kWmLButtonDown: return {kLeft, kDown};
    case kWmLButtonUp: return {kLeft, kUp};
    case kWmLButtonDblClk: return {kLeft, kDoubleClick};
    case kWmRButtonDown: return {kRight, kDown};
    case kWmRButtonUp: return {kRight, kUp};
    case kWmRButtonDblClk: return {kRight, kDoubleClick};
    case kWmMButtonDown: return {kMiddle, kDown};
    case kWmMButtonUp: return {kMiddle, kUp};
    case kWmMButtonDblClk: return {kMiddle, kDoubleClick};
    case kWmMouseWheel: {
      int32_t h = HighWord(mouse_data);
      if (h > 0) return {kWheel, kWheelForward};
      if (h < 0) return {kWheel, kWheelBackward};
      return {};
    }
    case kWmXButtonDown:
    case kWmXButtonUp: {
      const MouseAction action = message == kWmXButtonDown ? kDown : kUp;
      int32_t h = HighWord(mouse_data);
      if (h == 2) return {kSecondX, action};
      if (h == 1) return {kFirstX, action};
      return {};
    }
    default: return {};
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
