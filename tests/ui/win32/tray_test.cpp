// The tray icon on Windows, inside the Wine virtual desktop (whose task bar
// is the notification area): the icon is added, takes a tip and the busy
// picture, and its menu, opened as the shell asks, hands the chosen item on.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/tray.h"
#include "support/wait.h"
#include "ui/win32/win32_toolkit.h"
#include "ui/win32/win32_tray.h"
#include "support/desktop_support.h"

namespace lansuo::ui {
namespace {

using namespace std::chrono_literals;
using lansuo::testing::PressOnDesktop;
using lansuo::testing::WaitFor;

TEST(Win32Tray, TipsAreCutToTheShellsRoomNeverInsideACharacter) {
  const std::string a126(126, 'a');
  struct Case {
    const char* what;
    std::string text;
    std::wstring tip;
  };
  const Case cases[] = {
      {"short", "热键 F8 停止执行", L"热键 F8 停止执行"},
      {"exactly the room", a126 + "b", std::wstring(126, L'a') + L"b"},
      {"one over", a126 + "bc", std::wstring(126, L'a') + L"b"},
      // U+1F600 takes two UTF-16 units, the second past the room.
      {"a pair across the end", a126 + "\xF0\x9F\x98\x80", std::wstring(126, L'a')},
      {"a pair just inside", std::string(125, 'a') + "\xF0\x9F\x98\x80",
       std::wstring(125, L'a') + L"\xD83D\xDE00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Win32TrayIcon::FitTip(c.text, 128), c.tip);
  }
}

TEST(Win32Tray, TheMenuHandsTheChosenItemOn) {
  Win32Toolkit toolkit;
  std::vector<std::string> chosen;
  std::unique_ptr<TrayIcon> tray = toolkit.MakeTrayIcon(
      {.picture = app::TrayPictureBmp(false),
       .busy_picture = app::TrayPictureBmp(true),
       .items = {app::kTrayStopItem, app::kTrayShowItem}},
      [&](const std::string& item) { chosen.push_back(item); });
  ASSERT_NE(tray, nullptr) << "the virtual desktop's task bar took no icon";
  tray->SetTip(std::string(300, 'x'));
  tray->SetBusy(true);
  tray->SetBusy(false);

  // The shell's message for a right click on the icon opens the menu; the
  // user picks the second item with the keyboard.
  HWND window = FindWindowW(L"LansuoTray", nullptr);
  ASSERT_NE(window, nullptr);
  std::atomic<bool> pressed{false};
  std::thread user([&] {
    if (WaitFor([] {
          HWND menu = FindWindowW(L"#32768", nullptr);
          return menu && IsWindowVisible(menu);
        }, 20s)) {
      pressed = PressOnDesktop(L"Down Down Return");
    }
  });
  PostMessageW(window, WM_APP + 2, 1, WM_RBUTTONUP);
  const bool handled = WaitFor(
      [&] {
        toolkit.ProcessEvents();
        return !chosen.empty();
      },
      30s);
  user.join();
  EXPECT_TRUE(pressed) << "the menu did not open";
  ASSERT_TRUE(handled) << "no item reached the handler";
  EXPECT_EQ(chosen, (std::vector<std::string>{app::kTrayShowItem}));
  tray.reset();
  EXPECT_EQ(FindWindowW(L"LansuoTray", nullptr), nullptr) << "the icon's window outlives it";
}

bool MenuShown() {
  HWND menu = FindWindowW(L"#32768", nullptr);
  return menu && IsWindowVisible(menu);
}

// A click the gate refuses opens no menu (a run's own click on the icon);
// an open menu is closed by CloseMenus, which the hotkey's work calls while
// the menu's loop runs, and then nothing is chosen.
TEST(Win32Tray, TheGateKeepsTheMenuShutAndCloseMenusEndsIt) {
  Win32Toolkit toolkit;
  std::vector<std::string> chosen;
  bool allowed = false;
  int asked = 0;
  std::unique_ptr<TrayIcon> tray = toolkit.MakeTrayIcon(
      {.picture = app::TrayPictureBmp(false),
       .busy_picture = app::TrayPictureBmp(true),
       .items = {app::kTrayStopItem, app::kTrayShowItem},
       .menu_allowed =
           [&] {
             ++asked;
             return allowed;
           }},
      [&](const std::string& item) { chosen.push_back(item); });
  ASSERT_NE(tray, nullptr) << "the virtual desktop's task bar took no icon";
  HWND window = FindWindowW(L"LansuoTray", nullptr);
  ASSERT_NE(window, nullptr);

  // Refused: the click is handled, and no menu opens.
  PostMessageW(window, WM_APP + 2, 1, WM_LBUTTONUP);
  bool after = false;
  toolkit.Post([&] { after = true; });
  ASSERT_TRUE(WaitFor(
      [&] {
        toolkit.ProcessEvents();
        return after;
      },
      30s));
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(MenuShown());

  // Allowed: the menu opens; work posted from another thread (as the
  // hotkey's is) runs inside the menu's loop and closes it.
  allowed = true;
  bool closed = false;
  std::thread hotkey([&] {
    if (WaitFor(MenuShown, 20s)) {
      toolkit.Post([&] {
        toolkit.CloseMenus();
        closed = true;
      });
    }
  });
  PostMessageW(window, WM_APP + 2, 1, WM_RBUTTONUP);
  const bool ended = WaitFor(
      [&] {
        toolkit.ProcessEvents();
        return closed && !MenuShown();
      },
      30s);
  hotkey.join();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(ended) << (closed ? "the menu stayed open" : "the menu did not open");
  toolkit.ProcessEvents();
  EXPECT_TRUE(chosen.empty());
}

}  // namespace
}  // namespace lansuo::ui
