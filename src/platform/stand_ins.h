#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/hotkey.h"
#include "platform/input_hooks.h"
#include "platform/input_sink.h"
#include "platform/screen.h"

namespace lansuo {

// Stand-ins for the pieces of the desktop that could not be opened: the
// program still works, and what needs the missing piece does nothing.

class NoInput : public InputSink {
 public:
  void Send(const InputRecord&) override {}
  uint16_t ScanCode(uint8_t) override { return 0; }
};

class NoHooks : public InputHooks {
 public:
  bool InstallMouse(MouseCallback) override { return false; }
  bool InstallKeyboard(KeyCallback) override { return false; }
  bool RemoveMouse() override { return false; }
  bool RemoveKeyboard() override { return false; }
};

class NoHotkey : public Hotkey {
 public:
  using Hotkey::Register;
  HotkeyRegistration Register(const HotkeyChord&, std::function<void()>) override {
    return {HotkeyRegistration::Refusal::kUnavailable};
  }
  void Unregister() override {}
  void SetAnyModifiers(bool) override {}
};

class NoScreen : public Screen {
 public:
  ScreenSize GetDisplaySize() override { return {}; }
  std::string CaptureScreen(int32_t, int32_t) override { return {}; }
};

}  // namespace lansuo
