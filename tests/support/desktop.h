#pragma once

// Driving the real program on a test's own X server from outside, as a user
// would: keys, pointer moves and clicks through XTest, and looking at what is
// shown. Include after <gtest/gtest.h>: Xlib's macros break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/wait.h"

namespace lansuo::testing {

using namespace std::chrono_literals;

// A program started on the display, ended (SIGTERM) with this object.
class Program {
 public:
  Program() = default;
  Program(const std::string& path, const std::vector<std::string>& args,
          const std::vector<std::pair<std::string, std::string>>& env) {
    pid_ = fork();
    if (pid_ == 0) {
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv = {const_cast<char*>(path.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
  }
  ~Program() { Stop(); }
  Program(Program&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
  Program& operator=(Program&& other) noexcept {
    Stop();
    pid_ = std::exchange(other.pid_, -1);
    return *this;
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

class Desktop {
 public:
  // A mapped top-level window (no window manager runs, so its position is
  // the one the program gave it).
  struct Shown {
    Window window = 0;
    int x = 0, y = 0;
  };

  explicit Desktop(const std::string& display_name)
      : display_(XOpenDisplay(display_name.c_str())) {}
  ~Desktop() {
    if (display_) XCloseDisplay(display_);
  }
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  Display* get() const { return display_; }

  // The top-level window of this client size, if one is shown.
  Shown TopLevel(int width, int height) {
    Window root_return, parent, *children = nullptr;
    unsigned count = 0;
    Shown found;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children,
                   &count)) {
      for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
            a.width == width && a.height == height) {
          found = {children[i], a.x, a.y};
        }
      }
      XFree(children);
    }
    return found;
  }

  // A key press and release, with a modifier held around it when given.
  void Key(KeySym keysym, KeySym modifier = 0) {
    KeyCode mod = modifier ? XKeysymToKeycode(display_, modifier) : 0;
    KeyCode code = XKeysymToKeycode(display_, keysym);
    if (mod) XTestFakeKeyEvent(display_, mod, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (mod) XTestFakeKeyEvent(display_, mod, False, CurrentTime);
    XFlush(display_);
  }
  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(display_, 0, x, y, CurrentTime);
    XFlush(display_);
  }
  void Click(int x, int y, int clicks = 1) {
    MoveTo(x, y);
    for (int i = 0; i < clicks; ++i) {
      XTestFakeButtonEvent(display_, 1, True, CurrentTime);
      XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    }
    XFlush(display_);
  }
  std::pair<int, int> Pointer() {
    Window root, child;
    int x = -1, y = -1, wx, wy;
    unsigned mask;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
  }

 private:
  Display* display_;
};

}  // namespace lansuo::testing
