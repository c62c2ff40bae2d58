// The low-level hooks and the hotkey on a real desktop. Runs inside a Wine
// virtual desktop (in_virtual_desktop.sh), where global hooks and hotkeys
// work; the input comes from the program's own sink.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/input_record.h"
#include "platform/win32/win32_platform.h"
#include "support/hook_log.h"
#include "support/input_records.h"
#include "support/wait.h"
#include "support/desktop_support.h"

namespace lansuo {
namespace {

using lansuo::testing::AbsoluteMove;
using lansuo::testing::HookLog;
using lansuo::testing::KeyInput;
using lansuo::testing::MouseInput;
using lansuo::testing::PressOnDesktop;
using lansuo::testing::StartXdotool;
using lansuo::testing::WaitFor;
using namespace std::chrono_literals;

InputRecord Key(uint16_t vk, uint16_t scan, bool up) {
  return KeyInput(vk, scan, up ? kKeyUp : 0);
}

TEST(Win32Hooks, InjectedInputReachesTheHooksMarkedInjected) {
  auto hooks = OpenWin32InputHooks(nullptr);
  auto sink = OpenWin32InputSink(nullptr);
  ASSERT_TRUE(hooks && sink);
  HookLog log;
  ASSERT_TRUE(hooks->InstallMouse(log.MouseHandler()));
  ASSERT_TRUE(hooks->InstallKeyboard(log.KeyHandler()));
  // A second install keeps the first handler.
  EXPECT_FALSE(hooks->InstallMouse([](const RawMouseEvent&) {}));

  const uint16_t vk = 'Q';
  sink->Send(Key(vk, sink->ScanCode(vk), false));
  sink->Send(Key(vk, sink->ScanCode(vk), true));
  EXPECT_TRUE(WaitFor([&] {
    return log.SawKey([&](const RawKeyEvent& e) {
      return e.vk_code == vk && (e.flags & LLKHF_INJECTED) && !(e.flags & kHookKeyUp);
    }) && log.SawKey([&](const RawKeyEvent& e) {
      return e.vk_code == vk && (e.flags & LLKHF_INJECTED) && (e.flags & kHookKeyUp);
    });
  }, 20s)) << "the injected Q down and up never reached the keyboard hook";

  // A move (the pointer must really go there while the hook is in), then a
  // click where it stands.
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int x = 300, y = 200;
  sink->Send(AbsoluteMove(x, y, {width, height}));
  EXPECT_TRUE(WaitFor([&] {
    POINT point{};
    GetCursorPos(&point);
    return point.x == x && point.y == y;
  }, 20s)) << "the pointer did not reach " << x << "," << y << " with the mouse hook in";
  sink->Send(MouseInput(kMouseLeftDown));
  sink->Send(MouseInput(kMouseLeftUp));
  EXPECT_TRUE(WaitFor([&] {
    return log.SawMouse([&](const RawMouseEvent& e) {
      return e.message == kWmLButtonDown && (e.flags & LLMHF_INJECTED) && e.x == x && e.y == y;
    }) && log.SawMouse([&](const RawMouseEvent& e) {
      return e.message == kWmLButtonUp && (e.flags & LLMHF_INJECTED);
    });
  }, 20s)) << "the injected click at " << x << "," << y << " never reached the mouse hook";

  // Once removed, no handler runs: later input leaves the log as it is.
  EXPECT_TRUE(hooks->RemoveMouse());
  EXPECT_TRUE(hooks->RemoveKeyboard());
  EXPECT_FALSE(hooks->RemoveMouse());
  const size_t mice = log.MouseCount(), keys = log.KeyCount();
  sink->Send(Key(vk, sink->ScanCode(vk), false));
  sink->Send(Key(vk, sink->ScanCode(vk), true));
  sink->Send(MouseInput(kMouseLeftDown));
  sink->Send(MouseInput(kMouseLeftUp));
  EXPECT_EQ(log.MouseCount(), mice);
  EXPECT_EQ(log.KeyCount(), keys);
}

TEST(Win32Hooks, AHandlerMayRemoveItsOwnHook) {
  auto hooks = OpenWin32InputHooks(nullptr);
  auto sink = OpenWin32InputSink(nullptr);
  std::atomic<int> calls{0};
  ASSERT_TRUE(hooks->InstallKeyboard([&](const RawKeyEvent&) {
    ++calls;
    hooks->RemoveKeyboard();
  }));
  sink->Send(Key('W', sink->ScanCode('W'), false));
  sink->Send(Key('W', sink->ScanCode('W'), true));
  EXPECT_TRUE(WaitFor([&] { return calls.load() > 0; }, 20s)) << "no key reached the hook";
  EXPECT_FALSE(hooks->RemoveKeyboard());  // already gone
  EXPECT_EQ(calls.load(), 1);
}

TEST(Win32Hooks, InputFromOutsideReachesTheHooksUnmarked) {
  auto hooks = OpenWin32InputHooks(nullptr);
  HookLog log;
  ASSERT_TRUE(hooks->InstallMouse(log.MouseHandler()));
  ASSERT_TRUE(hooks->InstallKeyboard(log.KeyHandler()));
  // One command at a time, each once the last has been seen.
  ASSERT_TRUE(StartXdotool(L"mousemove 200 150"));
  EXPECT_TRUE(WaitFor([&] {
    return log.SawMouse([](const RawMouseEvent& e) {
      return e.message == kWmMouseMove && e.flags == 0;
    });
  }, 20s)) << "xdotool's move did not reach the mouse hook unmarked";
  ASSERT_TRUE(StartXdotool(L"click 1"));
  EXPECT_TRUE(WaitFor([&] {
    return log.SawMouse([](const RawMouseEvent& e) {
      return e.message == kWmLButtonDown && e.flags == 0;
    }) && log.SawMouse([](const RawMouseEvent& e) {
      return e.message == kWmLButtonUp && e.flags == 0;
    });
  }, 20s)) << "xdotool's click did not reach the mouse hook unmarked";
  ASSERT_TRUE(PressOnDesktop(L"x"));
  EXPECT_TRUE(WaitFor([&] {
    return log.SawKey([](const RawKeyEvent& e) { return e.vk_code == 'X' && e.flags == 0; }) &&
           log.SawKey([](const RawKeyEvent& e) {
             return e.vk_code == 'X' && e.flags == kHookKeyUp;
           });
  }, 20s)) << "xdotool's key x did not reach the keyboard hook unmarked";
}

TEST(Win32Hotkey, F8FromOutsideReachesTheHotkey) {
  auto hotkey = OpenWin32Hotkey(nullptr);
  std::atomic<int> presses{0};
  ASSERT_TRUE(hotkey->Register([&] { ++presses; }));
  ASSERT_TRUE(PressOnDesktop(L"F8"));
  EXPECT_TRUE(WaitFor([&] { return presses.load() == 1; }, 20s))
      << "xdotool's F8 never reached the hotkey";
}

TEST(Win32Hotkey, F8PressedReachesTheHotkey) {
  auto hotkey = OpenWin32Hotkey(nullptr);
  auto sink = OpenWin32InputSink(nullptr);
  ASSERT_TRUE(hotkey && sink);
  std::atomic<int> presses{0};
  ASSERT_TRUE(hotkey->Register([&] { ++presses; }));
  sink->Send(Key(VK_F8, sink->ScanCode(VK_F8), false));
  sink->Send(Key(VK_F8, sink->ScanCode(VK_F8), true));
  EXPECT_TRUE(WaitFor([&] { return presses.load() == 1; }, 20s)) << "F8 never reached the hotkey";

  // Ctrl+F8 only once any modifiers are taken.
  hotkey->SetAnyModifiers(true);
  sink->Send(Key(VK_CONTROL, sink->ScanCode(VK_CONTROL), false));
  sink->Send(Key(VK_F8, sink->ScanCode(VK_F8), false));
  sink->Send(Key(VK_F8, sink->ScanCode(VK_F8), true));
  sink->Send(Key(VK_CONTROL, sink->ScanCode(VK_CONTROL), true));
  EXPECT_TRUE(WaitFor([&] { return presses.load() == 2; }, 20s))
      << "Ctrl+F8 never reached the hotkey with any modifiers on";

  hotkey->Unregister();
  int before = presses.load();
  sink->Send(Key(VK_F8, sink->ScanCode(VK_F8), false));
  sink->Send(Key(VK_F8, sink->ScanCode(VK_F8), true));
  EXPECT_EQ(presses.load(), before);
}

}  // namespace
}  // namespace lansuo
