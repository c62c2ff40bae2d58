#include "platform/win32/hook_translation.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace lansuo::win32 {
namespace {

struct MouseCase {
  const char* name;
  WPARAM message;
  LONG x, y;
  DWORD mouse_data, flags, time;
  uintptr_t window;
  uint32_t want_message;
};

TEST(Win32HookTranslation, MouseFieldsAsTheHookGivesThem) {
  const MouseCase cases[] = {
      {"move", WM_MOUSEMOVE, 10, 20, 0, 0, 5, 0, kWmMouseMove},
      {"injected click", WM_LBUTTONDOWN, 1279, 0, 0, LLMHF_INJECTED, 7, 0x10010, kWmLButtonDown},
      {"left of the primary screen", WM_RBUTTONUP, -1920, -5, 0, 0, 9, 1, kWmRButtonUp},
      {"wheel back", WM_MOUSEWHEEL, 3, 4, 0xFF880000u, 0, 11, 0, kWmMouseWheel},
      {"second X button", WM_XBUTTONDOWN, 0, 0, 0x00020000u, LLMHF_INJECTED | 2, 0, 0,
       kWmXButtonDown},
      {"handle with the top bit", WM_MOUSEMOVE, 0, 0, 0, 0, 0xFFFFFFFFu, UINTPTR_MAX - 1,
       kWmMouseMove},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.name);
    MSLLHOOKSTRUCT hook{};
    hook.pt = {c.x, c.y};
    hook.mouseData = c.mouse_data;
    hook.flags = c.flags;
    hook.time = c.time;
    RawMouseEvent event = TranslateMouseHook(c.message, hook, reinterpret_cast<HWND>(c.window));
    EXPECT_EQ(event.message, c.want_message);
    EXPECT_EQ(event.x, c.x);
    EXPECT_EQ(event.y, c.y);
    EXPECT_EQ(event.mouse_data, c.mouse_data);
    EXPECT_EQ(event.flags, c.flags);
    EXPECT_EQ(event.time, c.time);
    EXPECT_EQ(event.window, static_cast<uint64_t>(c.window));  // never sign-extended
  }
}

#if defined(_WIN64)
TEST(Win32HookTranslation, AMessageWiderThan32BitsIsNoMessage) {
  MSLLHOOKSTRUCT hook{};
  EXPECT_EQ(TranslateMouseHook(WPARAM{1} << 32 | WM_LBUTTONDOWN, hook, nullptr).message, 0u);
}
#endif

TEST(Win32HookTranslation, KeyFlagsKeepUpExtendedAndInjected) {
  struct Case {
    const char* name;
    DWORD vk, scan, flags;
  } const cases[] = {
      {"A down", 'A', 0x1E, 0},
      {"A up", 'A', 0x1E, LLKHF_UP},
      {"injected right Ctrl up", VK_RCONTROL, 0x1D, LLKHF_UP | LLKHF_EXTENDED | LLKHF_INJECTED},
      {"injected while Alt is held", 'B', 0x30, LLKHF_INJECTED | LLKHF_ALTDOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KBDLLHOOKSTRUCT hook{};
    hook.vkCode = c.vk;
    hook.scanCode = c.scan;
    hook.flags = c.flags;
    hook.time = 1234;
    RawKeyEvent event = TranslateKeyboardHook(hook);
    EXPECT_EQ(event.vk_code, c.vk);
    EXPECT_EQ(event.scan_code, c.scan);
    EXPECT_EQ(event.flags, c.flags);
    EXPECT_EQ(event.time, 1234u);
  }
  // The record side reads these bits by the neutral names.
  EXPECT_EQ(uint32_t{LLKHF_UP}, kHookKeyUp);
  EXPECT_EQ(uint32_t{LLKHF_EXTENDED}, kHookKeyExtended);
}

}  // namespace
}  // namespace lansuo::win32
