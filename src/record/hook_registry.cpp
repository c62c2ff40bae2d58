/*
 * Wraps the platform hooks so that each installation gets a handler that classifies raw events
 * before calling the recorder's. The untimed forms wrap their handler in a timed one that drops
 * the time, so all flag and state handling lives in the timed forms; the installed flags gate
 * repeat installs and removals.
 */
#include "record/hook_registry.h"

#include <utility>

namespace lansuo {

bool HookRegistry::InstallMouseHook(MouseHandler handler) {
  return InstallMouseHook(TimedMouseHandler(
      [handler = std::move(handler)](MouseKind kind, MouseAction action, std::string_view text,
                                     uint32_t) {
        handler(kind, action, text);
      }));
}

bool HookRegistry::InstallKeyboardHook(KeyboardHandler handler) {
  return InstallKeyboardHook(TimedKeyboardHandler(
      [handler = std::move(handler)](int modifier, int code, int direction, uint32_t) {
        handler(modifier, code, direction);
      }));
}

bool HookRegistry::InstallMouseHook(TimedMouseHandler handler) {
  if (mouse_installed_) return false;
  // Each installation carries its own handler, so a hook still delivering
  // after a failed removal never sees a handler change under it.
  mouse_installed_ = hooks_.InstallMouse([handler = std::move(handler)](const RawMouseEvent& e) {
    MouseClass c = ClassifyMouse(e.message, e.mouse_data);
    EventTextBuffer buffer;
    handler(c.kind, c.action, MouseEventText(e, buffer), e.time);
  });
  return mouse_installed_;
}

bool HookRegistry::InstallKeyboardHook(TimedKeyboardHandler handler) {
  if (keyboard_installed_) return false;
  keyboard_installed_ =
      hooks_.InstallKeyboard([this, handler = std::move(handler)](const RawKeyEvent& e) {
        int direction = KeyDirection(e.flags);
        // Events between the down and up thresholds are dropped before they can touch the modifier
        // state.
        if (direction == 0) return;
        // The state is updated before the handler runs, so the value it receives already includes
        // this key.
        modifier_state_.Update(e.vk_code, direction);
        handler(modifier_state_.value(), static_cast<int>(e.vk_code), direction, e.time);
      });
  return keyboard_installed_;
}

bool HookRegistry::RemoveMouseHook() {
  if (!mouse_installed_) return false;
  bool removed = hooks_.RemoveMouse();
  if (removed) mouse_installed_ = false;
  return removed;
}

bool HookRegistry::RemoveKeyboardHook() {
  if (!keyboard_installed_) return false;
  bool removed = hooks_.RemoveKeyboard();
  keyboard_installed_ = false;
  return removed;
}

}  // namespace lansuo
