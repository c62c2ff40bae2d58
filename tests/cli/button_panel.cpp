// A window of twelve buttons for the tests of anchored replay, plain Xlib.
// Each button has a colour and a label of its own, on a grey window; the
// buttons stand in a grid of as many columns as asked, so the same buttons
// can be laid out again in another window size.
//
//   button_panel [--at X Y] [--columns N] [--late SEED] [--show-after MS]
//
// --at puts the window's corner at the root point (X, Y), else the window
// stands in the middle of the screen. --late SEED: the buttons show late, as
// in a program that is still loading: at the start, and after one press in
// four, they go and come back after a time drawn between 0 and 2 s (seeded,
// so a run repeats). --show-after MS: the buttons show MS milliseconds after
// the start (nothing else is late).
//
// Standard output, a line each, flushed at once:
//   ready WINDOW    the window shows (WINDOW its id, in decimal)
//   shown           the buttons have come (only when they came late)
//   press LABEL     a left press on a button, LABEL its label ("B7")
//   press -         a left press anywhere else: the window without a
//                   button under it, or the bare desktop
//   end             the window got the client message "end" (sent after
//                   everything that is to be counted); the program ends
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

constexpr int kButtons = 12;
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 40;
constexpr int kGap = 24;  // between buttons and around them
constexpr int kLateMaxMs = 2000;

using Clock = std::chrono::steady_clock;

struct Options {
  bool at = false;
  int x = 0;
  int y = 0;
  int columns = 4;
  bool late = false;
  unsigned seed = 0;
  int show_after_ms = -1;
};

bool ReadOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--at" && i + 2 < argc) {
      options.at = true;
      options.x = std::atoi(argv[++i]);
      options.y = std::atoi(argv[++i]);
    } else if (word == "--columns" && i + 1 < argc) {
      options.columns = std::atoi(argv[++i]);
    } else if (word == "--late" && i + 1 < argc) {
      options.late = true;
      options.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (word == "--show-after" && i + 1 < argc) {
      options.show_after_ms = std::atoi(argv[++i]);
    } else {
      return false;
    }
  }
  return options.columns >= 1 && options.columns <= kButtons;
}

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

class Panel {
 public:
  Panel(Display* display, const Options& options) : display_(display), options_(options) {
    columns_ = options.columns;
    rows_ = (kButtons + columns_ - 1) / columns_;
    width_ = columns_ * kButtonWidth + (columns_ + 1) * kGap;
    height_ = rows_ * kButtonHeight + (rows_ + 1) * kGap;
  }

  int width() const { return width_; }
  int height() const { return height_; }

  // The button at the window's point, -1 for none.
  int ButtonAt(int x, int y) const {
    for (int i = 0; i < kButtons; ++i) {
      const int left = Left(i), top = Top(i);
      if (x >= left && x < left + kButtonWidth && y >= top && y < top + kButtonHeight) return i;
    }
    return -1;
  }

  void Draw(Window window, GC gc, bool buttons) {
    XClearWindow(display_, window);
    if (buttons) {
      for (int i = 0; i < kButtons; ++i) DrawButton(window, gc, i);
    }
    XSync(display_, False);
  }

 private:
  int Left(int i) const { return kGap + (i % columns_) * (kButtonWidth + kGap); }
  int Top(int i) const { return kGap + (i / columns_) * (kButtonHeight + kGap); }

  // A colour of its own for each button, far apart from the others'.
  static unsigned long Colour(int i) {
    static const unsigned long kColours[kButtons] = {
        0xd04040, 0x40a040, 0x4060d0, 0xd0a020, 0x9040c0, 0x20a0a0,
        0xe07020, 0x806040, 0x60d0e0, 0xe060b0, 0x90c030, 0x404080};
    return kColours[i];
  }

  void DrawButton(Window window, GC gc, int i) {
    const int left = Left(i), top = Top(i);
    XSetForeground(display_, gc, Colour(i));
    XFillRectangle(display_, window, gc, left, top, kButtonWidth, kButtonHeight);
    XSetForeground(display_, gc, 0x202020);
    XDrawRectangle(display_, window, gc, left, top, kButtonWidth - 1, kButtonHeight - 1);
    XSetForeground(display_, gc, 0xffffff);
    const std::string label = "B" + std::to_string(i + 1);
    XDrawString(display_, window, gc, left + 8, top + kButtonHeight / 2 + 5, label.c_str(),
                static_cast<int>(label.size()));
    // A mark of its own at the right, as an icon.
    XFillRectangle(display_, window, gc, left + kButtonWidth - 20, top + 8 + (i % 4) * 5, 10,
                   10 + (i % 3) * 4);
  }

  Display* display_;
  Options options_;
  int columns_ = 4;
  int rows_ = 3;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ReadOptions(argc, argv, options)) {
    std::fputs(
        "usage: button_panel [--at X Y] [--columns N] [--late SEED] [--show-after MS]\n",
        stderr);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("button_panel: cannot open the display\n", stderr);
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  Panel panel(display, options);
  int x = options.x, y = options.y;
  if (!options.at) {
    x = (DisplayWidth(display, screen) - panel.width()) / 2;
    y = (DisplayHeight(display, screen) - panel.height()) / 2;
  }

  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0xc0c0c0;
  attributes.event_mask = ExposureMask | ButtonPressMask;
  const Window window =
      XCreateWindow(display, root, x, y, static_cast<unsigned>(panel.width()),
                    static_cast<unsigned>(panel.height()), 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  XClassHint hint{const_cast<char*>("button_panel"), const_cast<char*>("ButtonPanel")};
  XSetClassHint(display, window, &hint);
  XStoreName(display, window, "Button panel");
  // Without a window manager the window stays where it was put.
  XSizeHints size{};
  size.flags = USPosition | USSize;
  size.x = x;
  size.y = y;
  size.width = panel.width();
  size.height = panel.height();
  XSetWMNormalHints(display, window, &size);
  // Presses on the bare desktop are counted too.
  XSelectInput(display, root, ButtonPressMask);
  const Atom end = XInternAtom(display, "end", False);
  GC gc = XCreateGC(display, window, 0, nullptr);
  XMapRaised(display, window);

  std::mt19937 random(options.seed);
  std::uniform_int_distribution<int> late_ms(0, kLateMaxMs);
  std::uniform_int_distribution<int> one_in_four(0, 3);
  bool shown = true;
  Clock::time_point show_at{};
  auto hide_for = [&](int ms) {
    shown = false;
    show_at = Clock::now() + std::chrono::milliseconds(ms);
  };
  if (options.late) hide_for(late_ms(random));
  if (options.show_after_ms >= 0) hide_for(options.show_after_ms);

  bool ready = false;
  for (;;) {
    if (!shown && Clock::now() >= show_at) {
      shown = true;
      panel.Draw(window, gc, true);
      Say("shown");
    }
    if (XPending(display) == 0) {
      int timeout = -1;
      if (!shown) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(show_at - Clock::now()).count();
        timeout = static_cast<int>(left < 0 ? 0 : left + 1);
      }
      pollfd p{ConnectionNumber(display), POLLIN, 0};
      if (poll(&p, 1, timeout) < 0) continue;
      if (p.revents & (POLLHUP | POLLERR)) return 1;
      if (XPending(display) == 0) continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
      case Expose:
        if (event.xexpose.count == 0) {
          panel.Draw(window, gc, shown);
          if (!ready) {
            ready = true;
            Say("ready " + std::to_string(window));
          }
        }
        break;
      case ButtonPress: {
        if (event.xbutton.button != Button1) break;
        const int button = event.xbutton.window == window && shown
                               ? panel.ButtonAt(event.xbutton.x, event.xbutton.y)
                               : -1;
        Say(button < 0 ? "press -" : "press B" + std::to_string(button + 1));
        if (button >= 0 && options.late && one_in_four(random) == 0) {
          hide_for(late_ms(random));
          panel.Draw(window, gc, false);
        }
        break;
      }
      case ClientMessage:
        if (event.xclient.message_type == end) {
          Say("end");
          XFreeGC(display, gc);
          XCloseDisplay(display);
          return 0;
        }
        break;
      default:
        break;
    }
  }
}
