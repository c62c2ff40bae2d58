#include "platform/win32/hook_translation.h"

#include <cstdint>

namespace lansuo::win32 {

RawMouseEvent TranslateMouseHook(WPARAM message, const MSLLHOOKSTRUCT& hook, HWND window) {
  RawMouseEvent event;
  // Mouse messages are small numbers; anything wider is no message this
  // system knows and is reported as 0, "another message".
  event.message = message <= UINT32_MAX ? static_cast<uint32_t>(message) : 0;
  event.x = hook.pt.x;
  event.y = hook.pt.y;
  event.mouse_data = hook.mouseData;
  event.flags = hook.flags;
  event.time = hook.time;
  // A handle is an unsigned number: no sign from a 32-bit pointer.
  event.window = reinterpret_cast<uintptr_t>(window);
  return event;
}

RawKeyEvent TranslateKeyboardHook(const KBDLLHOOKSTRUCT& hook) {
  RawKeyEvent event;
  event.vk_code = hook.vkCode;
  event.scan_code = hook.scanCode;
  event.flags = hook.flags;
  event.time = hook.time;
  return event;
}

}  // namespace lansuo::win32
