#pragma once

#include <memory>
#include <string>

#include "platform/beeper.h"
#include "platform/hotkey.h"
#include "platform/input_hooks.h"
#include "platform/input_sink.h"
#include "platform/screen.h"
#include "platform/top_windows.h"

namespace lansuo {

// The platform on a Windows desktop. When a piece cannot be had, the factory
// gives null and one line in `error` saying why.

// Input injection through SendInput, one record at a time. The millisecond
// pauses between records are kept by the run's clock (SystemClock).
std::unique_ptr<InputSink> OpenWin32InputSink(std::string* error);

// The low-level mouse and keyboard hooks, on a thread of their own with a
// message loop.
std::unique_ptr<InputHooks> OpenWin32InputHooks(std::string* error);

// The hotkey through RegisterHotKey, on a thread of its own with a message loop.
std::unique_ptr<Hotkey> OpenWin32Hotkey(std::string* error);

// The display size of display device 0 and the GDI capture.
std::unique_ptr<Screen> OpenWin32Screen(std::string* error);

// The top-level windows through WindowFromPoint, GetAncestor and EnumWindows.
std::unique_ptr<TopWindows> OpenWin32TopWindows(std::string* error);

// The beep through Beep, played on a thread of its own.
std::unique_ptr<Beeper> MakeWin32Beeper();

}  // namespace lansuo
