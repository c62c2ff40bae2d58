// The desktop on Windows: there is always one, and it never goes away.

#include <string>
#include <utility>

#include "platform/desktop.h"
#include "platform/hooks_user_input.h"
#include "platform/win32/win32_platform.h"

namespace lansuo {

std::unique_ptr<InputSink> OpenDesktopInputSink(std::string* error) {
  return OpenWin32InputSink(error);
}

std::unique_ptr<InputHooks> OpenDesktopInputHooks(std::string* error) {
  return OpenWin32InputHooks(error);
}

std::unique_ptr<Hotkey> OpenDesktopHotkey(std::string* error) { return OpenWin32Hotkey(error); }

std::unique_ptr<Screen> OpenDesktopScreen(std::string* error) { return OpenWin32Screen(error); }

std::unique_ptr<TopWindows> OpenDesktopTopWindows(std::string* error) {
  return OpenWin32TopWindows(error);
}

// Hooks of its own, so that a run's watch never meets a recording's hooks.
std::unique_ptr<UserInputWatch> OpenDesktopUserInput(std::string* error) {
  auto hooks = OpenWin32InputHooks(error);
  if (!hooks) return nullptr;
  return std::make_unique<HooksUserInput>(std::move(hooks));
}

std::unique_ptr<Beeper> MakeDesktopBeeper() { return MakeWin32Beeper(); }

bool CheckDesktop(std::string* /*error*/) { return true; }

void OnDesktopLost(std::function<void()> /*on_lost*/) {}

bool DesktopLost() { return false; }

std::string DesktopLostMessage() { return "lost " + DesktopName(); }

std::string DesktopName() { return "the desktop"; }

}  // namespace lansuo
