// The desktop on X11: every piece on its own connection to $DISPLAY.
#include <cstdlib>

#include "platform/desktop.h"
#include "platform/x11/x11_platform.h"

namespace lansuo {
namespace {

// The X11 openers turn an empty name into a null name for XOpenDisplay, which then reads $DISPLAY.
constexpr const char* kDefaultDisplay = "";

}  // namespace

std::unique_ptr<InputSink> OpenDesktopInputSink(std::string* error) {
  return OpenX11InputSink(kDefaultDisplay, error);
}

std::unique_ptr<InputHooks> OpenDesktopInputHooks(std::string* error) {
  return OpenX11InputHooks(kDefaultDisplay, error);
}

std::unique_ptr<Hotkey> OpenDesktopHotkey(std::string* error) {
  return OpenX11Hotkey(kDefaultDisplay, error);
}

std::unique_ptr<Screen> OpenDesktopScreen(std::string* error) {
  return OpenX11Screen(kDefaultDisplay, error);
}

std::unique_ptr<TopWindows> OpenDesktopTopWindows(std::string* error) {
  return OpenX11TopWindows(kDefaultDisplay, error);
}

std::unique_ptr<UserInputWatch> OpenDesktopUserInput(std::string* error) {
  return OpenX11UserInput(kDefaultDisplay, error);
}

std::unique_ptr<Beeper> MakeDesktopBeeper() { return MakeX11Beeper(kDefaultDisplay); }

// This opens a plain connection and closes it at once, with none of our handlers installed.
bool CheckDesktop(std::string* error) { return CheckX11Display(kDefaultDisplay, error); }

// One handler is kept for the whole process, and a new call replaces the last. It runs outside the
// lock, on the thread that found the loss.
void OnDesktopLost(std::function<void()> on_lost) { OnX11DisplayLost(std::move(on_lost)); }

// This becomes true once any of our connections is lost, and stays true.
bool DesktopLost() { return X11DisplayLost(); }

std::string DesktopName() {
  // With DISPLAY=":0" the name is "the X display :0"; when DISPLAY is unset or empty it is just
  // "the X display".
  const char* display = std::getenv("DISPLAY");
  return std::string("the X display") + (display && *display ? " " : "") +
         (display ? display : "");
}

std::string DesktopLostMessage() { return "lost " + DesktopName(); }

}  // namespace lansuo
