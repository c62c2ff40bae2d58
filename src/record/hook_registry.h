#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/input_hooks.h"
#include "record/hook_classify.h"

namespace lansuo {

// What the hooks hand to the recorder: (kind, action, event text) as
// ClassifyMouse and MouseEventText make them, the text valid only during the
// call; and (ModifierState, virtual-key code,
// direction 1 down / 2 up). The timed forms add the event's time as the
// platform gave it (RawMouseEvent::time, RawKeyEvent::time; 0 when none).
using MouseHandler =
    std::function<void(MouseKind kind, MouseAction action, std::string_view event_text)>;
using KeyboardHandler = std::function<void(int modifier, int code, int direction)>;
using TimedMouseHandler =
    std::function<void(MouseKind kind, MouseAction action, std::string_view event_text,
                       uint32_t event_time)>;
using TimedKeyboardHandler =
    std::function<void(int modifier, int code, int direction, uint32_t event_time)>;

// The two hook registrations over the platform's global hooks, with the
// rules the recorder relies on:
// - installing while installed does nothing at all, the first handler stays;
// - a failed install leaves the hook not installed, the next install tries again;
// - the mouse hook counts as removed only when its removal worked (after a
//   failed removal a later install does nothing); the keyboard hook counts as
//   removed whether or not its removal worked;
// - removing a hook that is not installed is a failed removal.
// Install and remove on one thread; the handlers run on the hooks' thread,
// which alone touches the ModifierState. The registry outlives its hooks.
class HookRegistry {
 public:
  explicit HookRegistry(InputHooks& hooks) : hooks_(hooks) {}
  HookRegistry(const HookRegistry&) = delete;
  HookRegistry& operator=(const HookRegistry&) = delete;

  // True when this call installed the hook.
  bool InstallMouseHook(MouseHandler handler);
  bool InstallKeyboardHook(KeyboardHandler handler);
  bool InstallMouseHook(TimedMouseHandler handler);
  bool InstallKeyboardHook(TimedKeyboardHandler handler);

  // Whether the removal worked.
  bool RemoveMouseHook();
  bool RemoveKeyboardHook();

  bool mouse_installed() const { return mouse_installed_; }
  bool keyboard_installed() const { return keyboard_installed_; }
  int modifier_state() const { return modifier_state_.value(); }

 private:
  InputHooks& hooks_;
  bool mouse_installed_ = false;
  bool keyboard_installed_ = false;
  ModifierState modifier_state_;
};

}  // namespace lansuo
