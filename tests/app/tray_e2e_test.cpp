// The real program with a notification area on its own X server (trayer,
// an XEmbed tray): the icon docks, turns red while a replay runs, and its
// menu's "停止" stops the replay and brings the window back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/folders.h"
#include "script/script_file.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"
// Last: Xlib's macros would break the headers above.
#include "support/desktop.h"

namespace lansuo {
namespace {

using testing::WaitFor;
using namespace std::chrono_literals;

constexpr auto kDeadline = 30s;

// The status line of the pages (see app_e2e_test.cpp).
constexpr int kStatusX = 50 + 7, kStatusY = 50 + 299, kStatusWidth = 417, kStatusHeight = 24;

// A program on the PATH, "" when there is none.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

struct Area {
  Window window = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

class TrayEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_.running()) << xvfb_.error();
    ASSERT_NE(desktop_.get(), nullptr);
    // Without a session bus Qt docks into the XEmbed tray, not a D-Bus one.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string trayer = OnPath("trayer");
    ASSERT_FALSE(trayer.empty()) << "trayer is not installed (scripts/deps installs it)";
    trayer_ = testing::Program(trayer,
                               {"--edge", "top", "--align", "right", "--SetDockType", "false",
                                "--expand", "false", "--widthtype", "pixel", "--width", "100"},
                               {{"DISPLAY", xvfb_.display()}});
    const Atom selection = XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False);
    ASSERT_TRUE(WaitFor([&] { return XGetSelectionOwner(display_, selection) != None; },
                        kDeadline))
        << "trayer did not take the tray selection";
    data_root_ = dir_ / "data";
  }

  void StartApp() {
    app_ = testing::Program(LANSUO_APP, {"--accept-disclaimer", "--data-root", data_root_},
                            {{"DISPLAY", xvfb_.display()}, {"QT_QPA_PLATFORM", "xcb"}});
    ASSERT_TRUE(WaitFor([&] { return MainWindow() != 0; }, kDeadline))
        << "the window did not appear";
    main_ = MainWindow();
  }

  Window MainWindow() { return desktop_.TopLevel(432, 328).window; }

  // The WM_CLASS class of a window.
  std::string ClassOf(Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display_, window, &hint)) return {};
    std::string found = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return found;
  }

  std::vector<Window> Children(Window window) {
    std::vector<Window> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, window, &root, &parent, &children, &count)) {
      found.assign(children, children + count);
      if (children) XFree(children);
    }
    return found;
  }

  bool Viewable(Window window, Area* area) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, window, &a) || a.map_state != IsViewable) return false;
    Window child = 0;
    area->window = window;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &area->x,
                          &area->y, &child);
    area->width = a.width;
    area->height = a.height;
    return true;
  }

  // The program's icon: a window of the program's class docked inside
  // trayer's window.
  Area TrayIcon() {
    for (Window top : Children(DefaultRootWindow(display_))) {
      if (ClassOf(top) != "trayer") continue;
      std::vector<Window> pending = Children(top);
      while (!pending.empty()) {
        const Window window = pending.back();
        pending.pop_back();
        Area area;
        if (ClassOf(window) == "lansuo" && Viewable(window, &area)) return area;
        for (Window child : Children(window)) pending.push_back(child);
      }
    }
    return {};
  }

  // Whether the window is a tip (the icon's tip shows while the pointer
  // rests on it).
  bool IsTip(Window window) {
    const Atom tip = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False),
                           0, 16, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
      const auto* types = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count; ++i) found = found || types[i] == tip;
      XFree(data);
    }
    return found;
  }

  // The icon's menu, when it is shown: the program's popup that is no tip.
  Area Menu() {
    for (Window top : Children(DefaultRootWindow(display_))) {
      XWindowAttributes a;
      Area area;
      if (XGetWindowAttributes(display_, top, &a) && a.override_redirect &&
          ClassOf(top) == "lansuo" && !IsTip(top) && Viewable(top, &area)) {
        return area;
      }
    }
    return {};
  }

  // How many pixels of the area are near the colour.
  int PixelsNear(const Area& area, int red, int green, int blue) {
    return desktop_.CountPixels(area.x, area.y, area.width, area.height,
                                [&](int r, int g, int b) {
                                  return std::abs(r - red) < 60 && std::abs(g - green) < 60 &&
                                         std::abs(b - blue) < 60;
                                });
  }
  bool IconIsRed() {
    const Area icon = TrayIcon();
    return icon.window && PixelsNear(icon, 230, 20, 20) > icon.width * icon.height / 4;
  }
  bool IconIsBlue() {
    const Area icon = TrayIcon();
    return icon.window && PixelsNear(icon, 25, 100, 160) > icon.width * icon.height / 4;
  }
  bool StatusIn(int red, int green, int blue) {
    return desktop_.CountPixels(kStatusX, kStatusY, kStatusWidth, kStatusHeight,
                                [&](int r, int g, int b) {
                                  return std::abs(r - red) < 40 && std::abs(g - green) < 40 &&
                                         std::abs(b - blue) < 40;
                                }) > 0;
  }

  testing::Xvfb xvfb_{testing::Xvfb::Screen(1024, 768)};
  testing::Desktop desktop_{xvfb_.display()};
  Display* display_ = desktop_.get();
  testing::TempDir dir_;
  std::string data_root_;
  testing::Program trayer_;
  testing::Program app_;
  Window main_ = 0;
};

TEST_F(TrayEndToEnd, TheIconShowsTheRunAndItsMenuStopsAReplay) {
  // A replay that moves at once, then waits for a minute: nothing it sends
  // can cross the clicks on the icon.
  ASSERT_TRUE(CreateFolderPath(RecordingsFolder(data_root_)));
  ASSERT_TRUE(WriteScriptFile(RecordingsFolder(data_root_) + "/rec1.l",
                              "124,300,200|160,0|160,60000"));
  StartApp();
  ASSERT_TRUE(WaitFor([&] { return TrayIcon().window != 0; }, kDeadline))
      << "the icon did not dock into the tray";
  EXPECT_TRUE(WaitFor([&] { return IconIsBlue(); }, kDeadline)) << "the idle icon is not blue";

  // The recorder page, the recording ticked: F8 replays it.
  desktop_.Click(50 + 95, 50 + 11);
  ASSERT_TRUE(desktop_.Settled(main_)) << "the program did not take the tab click in";
  desktop_.Click(50 + 12, 50 + 52);
  ASSERT_TRUE(desktop_.Settled(main_)) << "the program did not take the tick in";
  ASSERT_TRUE(WaitFor([&] { return StatusIn(0, 0, 255); }, kDeadline))
      << "the status did not turn blue for the ticked recording";
  desktop_.Key(XK_F8);
  ASSERT_TRUE(WaitFor([&] { return MainWindow() == 0; }, kDeadline)) << "the replay did not start";
  ASSERT_TRUE(WaitFor([&] { return desktop_.Pointer() == std::make_pair(300, 200); }, kDeadline))
      << "the replay did not move the pointer";
  EXPECT_TRUE(WaitFor([&] { return IconIsRed(); }, kDeadline))
      << "the icon did not turn red while the replay runs";

  // The icon's menu, its first item "停止".
  const Area icon = TrayIcon();
  desktop_.Click(icon.x + icon.width / 2, icon.y + icon.height / 2);
  ASSERT_TRUE(WaitFor([&] { return Menu().window != 0; }, kDeadline))
      << "clicking the icon did not open its menu";
  ASSERT_TRUE(desktop_.Settled(main_)) << "the program did not finish opening the menu";
  const Area menu = Menu();
  desktop_.Click(menu.x + menu.width / 2, menu.y + menu.height / 4);
  ASSERT_TRUE(WaitFor([&] { return MainWindow() != 0; }, kDeadline))
      << "停止 from the tray did not bring the window back";
  EXPECT_TRUE(WaitFor([&] { return StatusIn(0, 0, 255); }, kDeadline))
      << "the recorder page is not ready again";
  EXPECT_TRUE(WaitFor([&] { return IconIsBlue(); }, kDeadline))
      << "the icon did not turn back from red";
}

}  // namespace
}  // namespace lansuo
