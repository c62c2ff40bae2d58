#pragma once

// A plain X client of the test's own. Include after <gtest/gtest.h>: Xlib's
// macros break its headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/wait.h"

namespace lansuo::testing {

using namespace std::chrono_literals;

// A plain Xlib client of the test's own, to draw, to inject input the way
// other programs do, and to look at what the server did.
class XClient {
 public:
  explicit XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
  ~XClient() {
    if (display_) XCloseDisplay(display_);
  }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  Display* get() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }

  // The next event, keeping the keyboard map current; false when none comes
  // within `timeout`.
  bool NextEvent(XEvent* event, std::chrono::milliseconds timeout = 5s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      while (XPending(display_) > 0) {
        XNextEvent(display_, event);
        if (event->type == MappingNotify) {
          XRefreshKeyboardMapping(&event->xmapping);
          continue;
        }
        return true;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left.count()));
    }
  }

  // The next event of one of the given types.
  bool NextEventOf(std::initializer_list<int> types, XEvent* event,
                   std::chrono::milliseconds timeout = 5s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !NextEvent(event, left)) return false;
      for (int type : types) {
        if (event->type == type) return true;
      }
    }
  }

  struct Point {
    int x = -1;
    int y = -1;
    bool operator==(const Point&) const = default;
  };
  Point Pointer() {
    Window root_return, child;
    Point p;
    int wx, wy;
    unsigned int mask;
    XQueryPointer(display_, root(), &root_return, &child, &p.x, &p.y, &wx, &wy, &mask);
    return p;
  }

  // An unmanaged window at (x, y), mapped and given the keyboard focus,
  // that selects `events`; returns once it shows.
  Window OpenWindow(int x, int y, int width, int height, long events) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
    attributes.event_mask = events | ExposureMask;
    Window window = XCreateWindow(
        display_, root(), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
        CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display_, window);
    XEvent event;
    NextEventOf({Expose}, &event);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
    return window;
  }

  // The keysym at the first level of a keycode, as the server has it now.
  KeySym FirstLevel(unsigned int keycode) {
    int per = 0;
    KeySym* syms = XGetKeyboardMapping(display_, static_cast<KeyCode>(keycode), 1, &per);
    KeySym first = syms && per > 0 ? syms[0] : NoSymbol;
    if (syms) XFree(syms);
    return first;
  }

 private:
  Display* display_;
};

}  // namespace lansuo::testing
