#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/beeper.h"
#include "platform/hotkey.h"
#include "platform/input_hooks.h"
#include "platform/input_sink.h"
#include "platform/screen.h"
#include "platform/top_windows.h"
#include "platform/user_input.h"

namespace lansuo {

// The pieces of "this desktop", whatever system the program was built for:
// each front end names these and no platform. One backend implements them
// (platform/x11/desktop_x11.cpp, platform/win32/desktop_win32.cpp); CMake
// picks it. A piece that cannot be had gives null and one line in `error`
// saying why.

std::unique_ptr<InputSink> OpenDesktopInputSink(std::string* error);
std::unique_ptr<InputHooks> OpenDesktopInputHooks(std::string* error);
std::unique_ptr<Hotkey> OpenDesktopHotkey(std::string* error);
std::unique_ptr<Screen> OpenDesktopScreen(std::string* error);
std::unique_ptr<TopWindows> OpenDesktopTopWindows(std::string* error);
// The user's input told apart from injected input: on X11 by the device it
// came from (XTEST's devices, whoever drives them, count as injected), on
// Windows by the hooks' injected flags.
std::unique_ptr<UserInputWatch> OpenDesktopUserInput(std::string* error);

// The beep never fails, so it needs nothing to be made.
std::unique_ptr<Beeper> MakeDesktopBeeper();

// Whether the desktop can be used at all; when not, one line in `error`
// naming what is missing. For a front end that cannot run without it, before
// anything else touches it.
bool CheckDesktop(std::string* error);

// The desktop going away while pieces are in use (an X server ending; never
// on Windows): `on_lost` runs on the thread that found it and may only
// request something. Replaces the earlier handler; empty: none.
void OnDesktopLost(std::function<void()> on_lost);
bool DesktopLost();
// The line that says so, e.g. for the CLI's message after a stopped run.
std::string DesktopLostMessage();

// The desktop as messages name it: "the X display :0" on X11 ("the X
// display" when DISPLAY is not set), "the desktop" on Windows.
std::string DesktopName();

}  // namespace lansuo
