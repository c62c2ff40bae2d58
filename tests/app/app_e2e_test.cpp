// The real program on its own X server, driven from outside with XTest: F8
// records, a tick and F8 replay, F8 stops at once and the window returns.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool, ...) would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "base/files.h"
#include "base/folders.h"
#include "script/lines.h"
#include "script/script_file.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace lansuo {
namespace {

using namespace std::chrono_literals;

// Waits up to `limit` for `done`, polling.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

class AppEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_.running()) << xvfb_.error();
    display_ = XOpenDisplay(xvfb_.display().c_str());
    ASSERT_NE(display_, nullptr);
    data_root_ = dir_ / "data";
  }
  void TearDown() override {
    if (app_ > 0) {
      kill(app_, SIGTERM);
      waitpid(app_, nullptr, 0);
    }
    if (display_) XCloseDisplay(display_);
  }

  void StartApp() {
    app_ = fork();
    if (app_ == 0) {
      setenv("DISPLAY", xvfb_.display().c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      execl(LANSUO_APP, LANSUO_APP, "--accept-disclaimer", "--data-root", data_root_.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_TRUE(WaitFor([&] { return MainWindow() != 0; })) << "the window did not appear";
  }

  // The program's top-level window, 0 while it is not shown.
  Window MainWindow() {
    Window root_return, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children,
                   &count)) {
      for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
            a.width == 432 && a.height == 328) {
          found = children[i];
        }
      }
      XFree(children);
    }
    return found;
  }

  void Key(KeySym keysym) {
    KeyCode code = XKeysymToKeycode(display_, keysym);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
  }
  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(display_, 0, x, y, CurrentTime);
    XFlush(display_);
  }
  void Click(int x, int y) {
    MoveTo(x, y);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
  }
  std::pair<int, int> Pointer() {
    Window root, child;
    int x = -1, y = -1, wx, wy;
    unsigned mask;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
  }
  std::vector<std::string> Recordings() { return ListScriptFiles(RecordingsFolder(data_root_)); }

  testing::Xvfb xvfb_{testing::Xvfb::Screen(1024, 768)};
  testing::TempDir dir_;
  std::string data_root_;
  Display* display_ = nullptr;
  pid_t app_ = -1;
};

TEST_F(AppEndToEnd, RecordReplayAndStopWithF8) {
  StartApp();
  EXPECT_TRUE(IsFolder(RecordingsFolder(data_root_)));
  EXPECT_TRUE(IsFolder(MacrosFolder(data_root_)));

  // The window stands at (50, 50); the second tab is right of the first.
  Click(50 + 95, 50 + 11);
  std::this_thread::sleep_for(200ms);

  Key(XK_F8);  // start recording: the window hides
  ASSERT_TRUE(WaitFor([&] { return MainWindow() == 0; }));
  std::this_thread::sleep_for(100ms);
  MoveTo(300, 300);
  std::this_thread::sleep_for(100ms);
  MoveTo(400, 350);
  std::this_thread::sleep_for(50ms);
  Click(400, 350);
  std::this_thread::sleep_for(100ms);
  Key(XK_F8);  // stop: the file is written and the window returns
  ASSERT_TRUE(WaitFor([&] { return MainWindow() != 0; }));
  ASSERT_TRUE(WaitFor([&] { return Recordings().size() == 1; }));

  std::string plaintext =
      ReadScriptFile(RecordingsFolder(data_root_) + "/" + Recordings()[0]);
  std::vector<std::string_view> lines = SplitLines(plaintext);
  ASSERT_GE(lines.size(), 8u) << plaintext;
  EXPECT_EQ(lines.size() % 2, 0u);
  for (size_t i = 1; i < lines.size(); i += 2) EXPECT_EQ(SplitLine(lines[i]).code, "160");
  auto has = [&](std::string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("124,300,300")) << plaintext;
  EXPECT_TRUE(has("124,400,350")) << plaintext;
  EXPECT_TRUE(has("125")) << plaintext;
  EXPECT_TRUE(has("126")) << plaintext;
  EXPECT_EQ(plaintext.find("101,119"), std::string::npos) << "F8 itself is not recorded";

  // Tick the new recording (the check box of row 0), then F8 replays it.
  Click(50 + 12, 50 + 52);
  std::this_thread::sleep_for(200ms);
  MoveTo(10, 10);
  Key(XK_F8);
  ASSERT_TRUE(WaitFor([&] { return MainWindow() == 0; })) << "the replay did not start";
  EXPECT_TRUE(WaitFor([&] { return Pointer() == std::make_pair(300, 300); }, 5s));
  EXPECT_TRUE(WaitFor([&] { return Pointer() == std::make_pair(400, 350); }, 5s))
      << plaintext << " at " << Pointer().first << "," << Pointer().second;

  // F8 stops at once: the window is back and the pointer stays still.
  auto pressed = std::chrono::steady_clock::now();
  Key(XK_F8);
  ASSERT_TRUE(WaitFor([&] { return MainWindow() != 0; }, 5s));
  auto latency = std::chrono::steady_clock::now() - pressed;
  std::printf("F8 to the window shown again: %lld ms\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(latency).count()));
  MoveTo(20, 20);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(Pointer(), std::make_pair(20, 20)) << "nothing is sent after the stop";
}

}  // namespace
}  // namespace lansuo
