#pragma once

#include "platform/input_hooks.h"

namespace lansuo::testing {

// Global hooks that a test drives: Push delivers one raw event to the
// installed callback, as the platform's hook thread would. Installs and
// removals can be made to fail.
class FakeInputHooks : public InputHooks {
 public:
  bool InstallMouse(MouseCallback callback) override {
    ++mouse_installs;
    if (fail_install) return false;
    mouse_ = std::move(callback);
    return true;
  }
  bool InstallKeyboard(KeyCallback callback) override {
    ++keyboard_installs;
    if (fail_install) return false;
    keyboard_ = std::move(callback);
    return true;
  }
  bool RemoveMouse() override {
    ++mouse_removals;
    if (fail_remove) return false;
    mouse_ = nullptr;
    return true;
  }
  bool RemoveKeyboard() override {
    ++keyboard_removals;
    if (fail_remove) return false;
    keyboard_ = nullptr;
    return true;
  }

  // Whether a hook is in place to receive the event.
  bool Push(const RawMouseEvent& event) {
    if (!mouse_) return false;
    mouse_(event);
    return true;
  }
  bool Push(const RawKeyEvent& event) {
    if (!keyboard_) return false;
    keyboard_(event);
    return true;
  }

  bool mouse_hooked() const { return static_cast<bool>(mouse_); }
  bool keyboard_hooked() const { return static_cast<bool>(keyboard_); }

  bool fail_install = false;
  bool fail_remove = false;
  int mouse_installs = 0;
  int keyboard_installs = 0;
  int mouse_removals = 0;
  int keyboard_removals = 0;

 private:
  MouseCallback mouse_;
  KeyCallback keyboard_;
};

}  // namespace lansuo::testing
