// The real program with a notification area on its own X server (trayer,
// an XEmbed tray): the icon docks, turns red while a replay runs, and its
// menu's "停止" stops the replay and brings the window back. The menu holds
// the keyboard while it is open, yet F8 still stops the run; the clicker's
// own clicks on the icon open no menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/settings_window.h"
#include "base/files.h"
#include "base/folders.h"
#include "script/script_file.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"
// Last: Xlib's macros would break the headers above.
#include "support/form_window.h"
#include <X11/extensions/XInput2.h>

namespace lansuo {
namespace {

using testing::WaitFor;
using namespace std::chrono_literals;

constexpr auto kDeadline = 30s;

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

// Counts the mouse buttons pressed on the whole server, by anyone, from its
// raw events.
class RawPresses {
 public:
  explicit RawPresses(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    int opcode = 0, event = 0, error = 0, major = 2, minor = 2;
    if (!display_ || !XQueryExtension(display_, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display_, &major, &minor) != Success) {
      return;
    }
    opcode_ = opcode;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    XSync(display_, False);
  }
  ~RawPresses() {
    if (display_) XCloseDisplay(display_);
  }
  RawPresses(const RawPresses&) = delete;
  RawPresses& operator=(const RawPresses&) = delete;

  bool ok() const { return opcode_ > 0; }
  int Count() {
    while (display_ && XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == GenericEvent && event.xcookie.extension == opcode_ &&
          event.xcookie.evtype == XI_RawButtonPress) {
        ++count_;
      }
    }
    return count_;
  }

 private:
  Display* display_;
  int opcode_ = 0;
  int count_ = 0;
};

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
    trayer_ = testing::ChildProcess(
        trayer,
        {"--edge", "top", "--align", "right", "--SetDockType", "false", "--expand", "false",
         "--widthtype", "pixel", "--width", "100"},
        {.env = {{"DISPLAY", xvfb_.display()}}});
    const Atom selection = XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False);
    ASSERT_TRUE(WaitFor([&] { return XGetSelectionOwner(display_, selection) != None; },
                        kDeadline))
        << "trayer did not take the tray selection";
    data_root_ = dir_ / "data";
  }

  void StartApp() {
    app_ = testing::ChildProcess(
        LANSUO_APP, {"--accept-disclaimer", "--data-root", data_root_},
        {.env = {{"DISPLAY", xvfb_.display()}, {"QT_QPA_PLATFORM", "xcb"}}});
    ASSERT_TRUE(main_.Appears(kDeadline)) << "the window did not appear";
  }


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
    return main_.ShowsColour(app::kRecorderStatus, red, green, blue);
  }

  // A replay that moves at once, then waits for a minute: nothing it sends
  // can cross the clicks on the icon. Started from the recorder page with F8;
  // returns once it runs with the icon red.
  void StartReplay() {
    ASSERT_TRUE(CreateFolderPath(RecordingsFolder(data_root_)));
    ASSERT_TRUE(WriteScriptFile(RecordingsFolder(data_root_) + "/rec1.l",
                                "124,300,200|160,0|160,60000"));
    StartApp();
    ASSERT_TRUE(WaitFor([&] { return TrayIcon().window != 0; }, kDeadline))
        << "the icon did not dock into the tray";
    EXPECT_TRUE(WaitFor([&] { return IconIsBlue(); }, kDeadline)) << "the idle icon is not blue";

    // The recorder page, the recording ticked: F8 replays it.
    main_.ClickTab(app::kTab, app::kRecorderPage);
    ASSERT_TRUE(desktop_.Settled(main_.window())) << "the program did not take the tab click in";
    main_.TickFirstRow(app::kRecordingsList);
    ASSERT_TRUE(desktop_.Settled(main_.window())) << "the program did not take the tick in";
    ASSERT_TRUE(WaitFor([&] { return StatusIn(0, 0, 255); }, kDeadline))
        << "the status did not turn blue for the ticked recording";
    desktop_.Key(XK_F8);
    ASSERT_TRUE(WaitFor([&] { return main_.Shown() == 0; }, kDeadline))
        << "the replay did not start";
    ASSERT_TRUE(
        WaitFor([&] { return desktop_.Pointer() == std::make_pair(300, 200); }, kDeadline))
        << "the replay did not move the pointer";
    EXPECT_TRUE(WaitFor([&] { return IconIsRed(); }, kDeadline))
        << "the icon did not turn red while the replay runs";
  }

  // Clicks the icon until its menu is open and stays open while the program
  // answers a round trip. On a busy machine the menu opened just after the
  // run hid the window can close again at once (the program taking in the
  // loss of its focus late); the user would click again, and so does this.
  Area OpenMenu() {
    Area menu;
    const bool open = WaitFor(
        [&] {
          const Area icon = TrayIcon();
          if (!icon.window) return false;
          desktop_.Click(icon.x + icon.width / 2, icon.y + icon.height / 2);
          if (!WaitFor([&] { return Menu().window != 0; }, 10s)) return false;
          if (!desktop_.Settled(main_.window())) return false;
          menu = Menu();
          return menu.window != 0;
        },
        kDeadline);
    if (!open) ADD_FAILURE() << "clicking the icon did not open its menu";
    return open ? menu : Area{};
  }

  testing::Xvfb xvfb_{testing::Xvfb::Screen(1024, 768)};
  testing::Desktop desktop_{xvfb_.display()};
  Display* display_ = desktop_.get();
  testing::TempDir dir_;
  std::string data_root_;
  testing::ChildProcess trayer_;
  testing::ChildProcess app_;
  testing::FormWindow main_{desktop_, app::MainForm()};
};

TEST_F(TrayEndToEnd, TheIconShowsTheRunAndItsMenuStopsAReplay) {
  ASSERT_NO_FATAL_FAILURE(StartReplay());
  // The icon's menu, its first item "停止".
  const Area menu = OpenMenu();
  ASSERT_NE(menu.window, 0u);
  desktop_.Click(menu.x + menu.width / 2, menu.y + menu.height / 4);
  ASSERT_TRUE(WaitFor([&] { return main_.Shown() != 0; }, kDeadline))
      << "停止 from the tray did not bring the window back";
  EXPECT_TRUE(WaitFor([&] { return StatusIn(0, 0, 255); }, kDeadline))
      << "the recorder page is not ready again";
  EXPECT_TRUE(WaitFor([&] { return IconIsBlue(); }, kDeadline))
      << "the icon did not turn back from red";
}

// The open menu holds the keyboard: F8 must reach the program all the same,
// close the menu and stop the run.
TEST_F(TrayEndToEnd, F8StopsAReplayWhileTheIconsMenuIsOpen) {
  ASSERT_NO_FATAL_FAILURE(StartReplay());
  ASSERT_NE(OpenMenu().window, 0u);
  desktop_.Key(XK_F8);
  ASSERT_TRUE(WaitFor([&] { return main_.Shown() != 0; }, kDeadline))
      << "F8 did not stop the replay while the icon's menu was open";
  EXPECT_TRUE(WaitFor([&] { return Menu().window == 0; }, kDeadline))
      << "the menu stayed open";
  EXPECT_TRUE(WaitFor([&] { return StatusIn(0, 0, 255); }, kDeadline))
      << "the recorder page is not ready again";
}

// The clicker left with the pointer on the icon clicks it again and again:
// none of its clicks opens the menu, and F8 stops it.
TEST_F(TrayEndToEnd, TheClickerOnTheIconOpensNoMenuAndF8StopsIt) {
  StartApp();
  ASSERT_TRUE(WaitFor([&] { return TrayIcon().window != 0; }, kDeadline))
      << "the icon did not dock into the tray";
  // A click every 20 ms.
  main_.ClickControl(app::kIntervalBox);
  desktop_.Key(XK_a, XK_Control_L);
  desktop_.Key(XK_2);
  desktop_.Key(XK_0);
  ASSERT_TRUE(desktop_.Settled(main_.window())) << "the program did not take the interval in";
  const Area icon = TrayIcon();
  ASSERT_NE(icon.window, 0u);
  desktop_.MoveTo(icon.x + icon.width / 2, icon.y + icon.height / 2);
  RawPresses presses(xvfb_.display());
  ASSERT_TRUE(presses.ok()) << "the server has no XInput 2";
  desktop_.Key(XK_F8);
  ASSERT_TRUE(WaitFor([&] { return main_.Shown() == 0; }, kDeadline))
      << "the clicker did not start";
  bool menu = false;
  ASSERT_TRUE(WaitFor(
      [&] {
        menu = menu || Menu().window != 0;
        return presses.Count() >= 25;
      },
      kDeadline))
      << "the clicker clicked " << presses.Count() << " times";
  EXPECT_FALSE(menu) << "the clicker's clicks opened the icon's menu";
  desktop_.Key(XK_F8);
  EXPECT_TRUE(WaitFor([&] { return main_.Shown() != 0; }, kDeadline))
      << "F8 did not stop the clicker";
  EXPECT_EQ(Menu().window, 0u) << "a menu is open";
}

}  // namespace
}  // namespace lansuo

namespace lansuo {
namespace {

// "设置" from the icon's menu changes the replay speed and remembers it; the
// recordings list's menu opens the same window, whose cancel keeps it.
TEST_F(TrayEndToEnd, SettingsFromTheIconAndTheListRememberTheSpeed) {
  ASSERT_TRUE(CreateFolderPath(RecordingsFolder(data_root_)));
  ASSERT_TRUE(WriteScriptFile(RecordingsFolder(data_root_) + "/rec1.l", "124,300,200|160,0"));
  StartApp();
  const std::string settings_ini = data_root_ + "/settings.ini";
  testing::FormWindow settings(desktop_, app::SettingsForm());

  // The icon's menu: 停止, 显示主窗口, 设置.
  const Area menu = OpenMenu();
  ASSERT_NE(menu.window, 0u);
  desktop_.Click(menu.x + menu.width / 2, menu.y + menu.height * 5 / 6);
  ASSERT_TRUE(settings.Appears(kDeadline)) << "设置 did not open from the icon's menu";
  EXPECT_EQ(desktop_.Title(settings.window()), "设置");
  settings.ClickControl(app::kSpeedBox);
  ASSERT_TRUE(desktop_.Settled(settings.window())) << "the program did not take the click in";
  desktop_.Key(XK_a, XK_Control_L);
  desktop_.Key(XK_2);
  ASSERT_TRUE(desktop_.Settled(settings.window())) << "the program did not take the typing in";
  settings.ClickControl(app::kSettingsOk);
  ASSERT_TRUE(WaitFor([&] { return settings.Shown() == 0; }, kDeadline))
      << "设置 did not close on OK";
  ASSERT_TRUE(WaitFor([&] {
    return ReadWholeFile(settings_ini).find("\nreplay_speed=2\n") != std::string::npos;
  }, kDeadline)) << "settings.ini does not hold the speed: " << ReadWholeFile(settings_ini);
  const std::string saved = ReadWholeFile(settings_ini);

  // The recordings list's menu (a double click on its row): 删除脚本, 设置.
  main_.ClickTab(app::kTab, app::kRecorderPage);
  ASSERT_TRUE(desktop_.Settled(main_.window())) << "the program did not take the tab click in";
  const testing::Place list = main_.Control(app::kRecordingsList);
  desktop_.Click(list.x + 150, list.y + 30, 2);
  ASSERT_TRUE(WaitFor([&] { return Menu().window != 0; }, kDeadline))
      << "the list's menu did not open";
  const Area list_menu = Menu();
  desktop_.Click(list_menu.x + list_menu.width / 2, list_menu.y + list_menu.height - 8);
  ASSERT_TRUE(settings.Appears(kDeadline)) << "设置 did not open from the list's menu";
  settings.ClickControl(app::kSettingsCancel);
  ASSERT_TRUE(WaitFor([&] { return settings.Shown() == 0; }, kDeadline))
      << "设置 did not close on cancel";
  EXPECT_EQ(ReadWholeFile(settings_ini), saved);
}

}  // namespace
}  // namespace lansuo
