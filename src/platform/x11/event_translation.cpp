#include "platform/x11/event_translation.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/us_scan_codes.h"
#include "platform/x11/keys.h"

namespace lansuo::x11 {
namespace {

uint32_t HighWord(int32_t value) { return static_cast<uint32_t>(value) << 16; }

HookEvent TranslateButton(int type, int button, RawMouseEvent mouse) {
  const bool press = type == ButtonPress;
  switch (button) {
    case 1: mouse.message = press ? kWmLButtonDown : kWmLButtonUp; break;
    case 2: mouse.message = press ? kWmMButtonDown : kWmMButtonUp; break;
    case 3: mouse.message = press ? kWmRButtonDown : kWmRButtonUp; break;
    // One wheel notch is one press (and a release that says nothing more).
    case 4:
    case 5:
      if (!press) return {};
      mouse.message = kWmMouseWheel;
      mouse.mouse_data = HighWord(button == 4 ? kWheelDelta : -kWheelDelta);
      break;
    case 6:
    case 7:
      if (!press) return {};
      mouse.message = kWmMouseHWheel;
      mouse.mouse_data = HighWord(button == 7 ? kWheelDelta : -kWheelDelta);
      break;
    case 8:
    case 9:
      mouse.message = press ? kWmXButtonDown : kWmXButtonUp;
      mouse.mouse_data = HighWord(static_cast<int32_t>(button == 8 ? kXButton1 : kXButton2));
      break;
    default:
      return {};
  }
  return mouse;
}

HookEvent TranslateKey(int keycode, bool release, uint32_t time, TranslationContext& context) {
  const auto code = static_cast<size_t>(keycode) % Keymap::kKeycodes;
  const KeySym first = context.keymap.first_level[code];
  const KeySym second = context.keymap.second_level[code];
  KeySym keysym = first;
  if (context.num_lock_on && IsKeypadKey(second)) keysym = second;
  if (first == XK_Num_Lock && !release) context.num_lock_on = !context.num_lock_on;
  const VirtualKey key = VkForKeysym(keysym);
  if (key.vk == 0) return {};
  RawKeyEvent raw;
  raw.vk_code = key.vk;
  raw.scan_code = UsScanCode(key.vk);
  raw.flags = (key.extended ? kHookKeyExtended : 0) | (release ? kHookKeyUp : 0);
  raw.time = time;
  return raw;
}

}  // namespace

HookEvent TranslateRecordedEvent(const xEvent& event, TranslationContext& context) {
  const int type = event.u.u.type & 0x7F;
  const auto time = static_cast<uint32_t>(event.u.keyButtonPointer.time);
  if (type == KeyPress || type == KeyRelease) {
    return TranslateKey(event.u.u.detail, type == KeyRelease, time, context);
  }
  RawMouseEvent mouse;
  mouse.x = event.u.keyButtonPointer.rootX - context.origin_x;
  mouse.y = event.u.keyButtonPointer.rootY - context.origin_y;
  mouse.time = time;
  if (type == MotionNotify) {
    mouse.message = kWmMouseMove;
    return mouse;
  }
  if (type == ButtonPress || type == ButtonRelease) {
    return TranslateButton(type, event.u.u.detail, mouse);
  }
  return {};
}

}  // namespace lansuo::x11
