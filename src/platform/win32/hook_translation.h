#pragma once

#include <windows.h>

#include "platform/input_hooks.h"

namespace lansuo::win32 {

// What a low-level hook call carries, as the platform-neutral event. Pure:
// the fields are copied as the hooks give them, flags included, so the
// injected flags (LLMHF_INJECTED, LLKHF_INJECTED) reach the handlers.

// `message` is the hook's wParam; `window` the window under the point (null
// when not looked up).
RawMouseEvent TranslateMouseHook(WPARAM message, const MSLLHOOKSTRUCT& hook, HWND window);

RawKeyEvent TranslateKeyboardHook(const KBDLLHOOKSTRUCT& hook);

}  // namespace lansuo::win32
