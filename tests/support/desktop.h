#pragma once

// Driving the real program on a test's own X server from outside, as a user
// would: keys, pointer moves and clicks through XTest, and looking at what is
// shown. Include after <gtest/gtest.h>: Xlib's macros break its headers.
// Before Xlib, whose macros (Status) would break it.
#include "support/child_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

class Desktop {
 public:
  // A mapped top-level window (no window manager runs, so its position is
  // the one the program gave it).
  struct Shown {
    Window window = 0;
    int x = 0, y = 0;
  };

  explicit Desktop(const std::string& display_name)
      : display_(XOpenDisplay(display_name.c_str())),
        replies_(XOpenDisplay(display_name.c_str())) {
    // A window can go between listing it and asking about it (a menu
    // closing): the call then fails, which the caller sees, instead of
    // Xlib's default handler ending the test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // The answers to pings come to the root window; this connection hears them.
    if (replies_) {
      XSelectInput(replies_, DefaultRootWindow(replies_), StructureNotifyMask);
      XSync(replies_, False);
    }
  }
  ~Desktop() {
    if (display_) XCloseDisplay(display_);
    if (replies_) XCloseDisplay(replies_);
  }
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  Display* get() const { return display_; }

  // The top-level window of this client size, if one is shown.
  Shown TopLevel(int width, int height) {
    Shown found;
    for (const Top& top : TopLevels()) {
      if (!top.override_redirect && top.width == width && top.height == height) found = top.shown;
    }
    return found;
  }

  // The shown top-level window titled `title`, if there is one.
  Shown TopLevelTitled(const std::string& title) {
    Shown found;
    for (const Top& top : TopLevels()) {
      if (!top.override_redirect && Title(top.shown.window) == title) found = top.shown;
    }
    return found;
  }

  // Whether a popup (a menu, a drop-down's list) is shown: a window that
  // bypasses the window manager, other than `except`.
  bool PopupShown(Window except = 0) {
    for (const Top& top : TopLevels()) {
      if (top.override_redirect && top.shown.window != except) return true;
    }
    return false;
  }

  // The title a window shows (_NET_WM_NAME, else WM_NAME), UTF-8.
  std::string Title(Window window) {
    std::string title;
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), 0,
                           1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data) {
      if (type == utf8 && format == 8) title.assign(reinterpret_cast<char*>(data), count);
      XFree(data);
      if (type == utf8) return title;
    }
    char* name = nullptr;
    if (XFetchName(display_, window, &name) && name) {
      title = name;
      XFree(name);
    }
    return title;
  }

  // Whether the keyboard focus is on `top` or inside it.
  bool HasFocus(Window top) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    while (focus != 0 && focus != PointerRoot) {
      if (focus == top) return true;
      Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display_, focus, &root, &parent, &children, &count)) return false;
      if (children) XFree(children);
      if (parent == root) return false;
      focus = parent;
    }
    return false;
  }

  // Waits until the program that owns `window` has handled every event
  // the server had for it when this was called (and so everything this
  // object sent before): a _NET_WM_PING is queued behind them, and the
  // program answers it only when its UI thread comes to it. Qt answers on
  // the UI thread, also for a hidden window, to the root window's
  // structure listeners.
  bool Settled(Window window, std::chrono::milliseconds limit = 30s) {
    if (!replies_ || window == 0) return false;
    const long serial = ++pings_;
    XEvent ping{};
    ping.xclient.type = ClientMessage;
    ping.xclient.window = window;
    ping.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    ping.xclient.format = 32;
    ping.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "_NET_WM_PING", False));
    ping.xclient.data.l[1] = serial;
    ping.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display_, window, False, NoEventMask, &ping);
    XFlush(display_);
    return WaitFor(
        [&] {
          while (XPending(replies_) > 0) {
            XEvent event;
            XNextEvent(replies_, &event);
            if (event.type == ClientMessage && event.xclient.data.l[1] == serial &&
                static_cast<Window>(event.xclient.data.l[2]) == window) {
              return true;
            }
          }
          return false;
        },
        limit);
  }

  // How many pixels of the screen rectangle satisfy `match` (r, g, b).
  int CountPixels(int x, int y, int width, int height,
                  const std::function<bool(int, int, int)>& match) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y,
                              static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return 0;
    int count = 0;
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        const unsigned long pixel = XGetPixel(image, column, row);
        if (match(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                  static_cast<int>(pixel & 0xFF))) {
          ++count;
        }
      }
    }
    XDestroyImage(image);
    return count;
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
  struct Top {
    Shown shown;
    int width = 0, height = 0;
    bool override_redirect = false;
  };

  // The shown children of the root window, bottom to top.
  std::vector<Top> TopLevels() {
    std::vector<Top> tops;
    Window root_return, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children,
                   &count)) {
      for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable) {
          tops.push_back({{children[i], a.x, a.y}, a.width, a.height, a.override_redirect != 0});
        }
      }
      if (children) XFree(children);
    }
    return tops;
  }

  Display* display_;
  Display* replies_;  // hears the answers to pings
  long pings_ = 0;
};

}  // namespace lansuo::testing
