// Input injection through XTEST: each record becomes the fake device events
// it stands for, flushed at once so that records take effect in order.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>
#include <list>
#include <mutex>
#include <set>
#include <vector>

#include "platform/input_hooks.h"
#include "platform/us_scan_codes.h"
#include "platform/x11/connection.h"
#include "platform/x11/keys.h"
#include "platform/x11/pointer_math.h"
#include "platform/x11/x11_platform.h"

namespace lansuo {
namespace {

constexpr int kMostWheelClicks = 100;

class X11InputSink : public InputSink {
 public:
  explicit X11InputSink(std::unique_ptr<x11::Connection> connection)
      : connection_(std::move(connection)), display_(connection_->display()) {
    XTestGrabControl(display_, True);  // keep injecting while another client grabs the server
    randr_event_base_ = x11::RandrEventBase(display_);
    if (randr_event_base_ >= 0) {
      XRRSelectInput(display_, connection_->root(),
                     RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    }
    XFlush(display_);
  }

  ~X11InputSink() override {
    std::lock_guard lock(mutex_);
    for (const Binding& b : bindings_) {
      KeySym none = NoSymbol;
      XChangeKeyboardMapping(display_, b.keycode, 1, &none, 1);
    }
    XSync(display_, False);
  }

  void Send(const InputRecord& record) override {
    std::lock_guard lock(mutex_);
    if (connection_->lost()) return;
    ReadEvents();
    if (record.type == kInputMouse) {
      SendMouse(record.mouse);
    } else if (record.type == kInputKeyboard) {
      SendKey(record.key);
    }
    XFlush(display_);
  }

  uint16_t ScanCode(uint8_t vk) override { return UsScanCode(vk); }

 private:
  struct Binding {
    KeySym keysym;
    KeyCode keycode;
  };

  // Takes in what the server told us: a changed keyboard map or screen
  // layout makes the cached copies stale.
  void ReadEvents() {
    while (XEventsQueued(display_, QueuedAfterReading) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
      } else if (randr_event_base_ >= 0 && event.type >= randr_event_base_ &&
                 event.type <= randr_event_base_ + RRNotify) {
        XRRUpdateConfiguration(&event);
        primary_valid_ = false;
      }
    }
  }

  x11::Rect Primary() {
    if (!primary_valid_) {
      primary_ = x11::PrimaryRect(display_);
      Window root;
      int x, y;
      unsigned w = 0, h = 0, border, depth;
      if (XGetGeometry(display_, connection_->root(), &root, &x, &y, &w, &h, &border, &depth)) {
        desktop_ = x11::Rect{0, 0, static_cast<int>(w), static_cast<int>(h)};
      }
      primary_valid_ = true;
    }
    return primary_;
  }

  // The whole virtual desktop: the root window.
  x11::Rect Desktop() {
    Primary();
    return desktop_;
  }

  void SendMouse(const MouseRecord& m) {
    if (m.flags & kMouseMove) {
      if (m.flags & kMouseAbsolute) {
        x11::Rect rect = (m.flags & kMouseVirtualDesk) ? Desktop() : Primary();
        int x = rect.x + x11::PixelFromAbsolute(m.dx, rect.width);
        int y = rect.y + x11::PixelFromAbsolute(m.dy, rect.height);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
      } else {
        XTestFakeRelativeMotionEvent(display_, m.dx, m.dy, CurrentTime);
      }
    }
    auto button = [&](uint32_t flag, unsigned int number, bool press) {
      if (m.flags & flag) XTestFakeButtonEvent(display_, number, press, CurrentTime);
    };
    button(kMouseLeftDown, 1, true);
    button(kMouseLeftUp, 1, false);
    button(kMouseRightDown, 3, true);
    button(kMouseRightUp, 3, false);
    button(kMouseMiddleDown, 2, true);
    button(kMouseMiddleUp, 2, false);
    // The X buttons name their button in the wheel-data field: 1 back, 2 forward.
    unsigned int x_button = m.wheel == static_cast<int32_t>(kXButton2) ? 9 : 8;
    button(kMouseXDown, x_button, true);
    button(kMouseXUp, x_button, false);
    if ((m.flags & kMouseWheel) && m.wheel != 0) {
      int64_t amount = std::abs(static_cast<int64_t>(m.wheel));
      int clicks = static_cast<int>(std::clamp<int64_t>(amount / kWheelDelta, 1, kMostWheelClicks));
      unsigned int number = m.wheel > 0 ? 4 : 5;
      for (int i = 0; i < clicks; ++i) {
        XTestFakeButtonEvent(display_, number, True, CurrentTime);
        XTestFakeButtonEvent(display_, number, False, CurrentTime);
      }
    }
  }

  void SendKey(const KeyRecord& k) {
    bool up = (k.flags & kKeyUp) != 0;
    KeySym keysym = x11::KeysymForKeyRecord(k.vk, k.scan, (k.flags & kKeyExtended) != 0);
    if (keysym == NoSymbol) return;
    KeyCode keycode = KeycodeFor(keysym);
    if (keycode == 0) return;
    XTestFakeKeyEvent(display_, keycode, up ? False : True, CurrentTime);
    if (up) {
      held_.erase(keycode);
    } else {
      held_.insert(keycode);
    }
  }

  // The key that gives `keysym` at its first level; a keysym that no key
  // gives that way is bound to a spare keycode, which keeps it for the life
  // of the sink (rebinding for every press would make every client reload
  // its keyboard map each time).
  KeyCode KeycodeFor(KeySym keysym) {
    for (auto it = bindings_.begin(); it != bindings_.end(); ++it) {
      if (it->keysym == keysym) {
        bindings_.splice(bindings_.end(), bindings_, it);  // most recently used last
        return it->keycode;
      }
    }
    KeyCode keycode = XKeysymToKeycode(display_, keysym);
    if (keycode != 0 && XkbKeycodeToKeysym(display_, keycode, 0, 0) == keysym) return keycode;
    return Bind(keysym);
  }

  KeyCode Bind(KeySym keysym) {
    KeyCode keycode = 0;
    while (keycode == 0 && NextSpare(&keycode)) {
      if (!IsUnused(keycode)) keycode = 0;  // another client took it meanwhile
    }
    if (keycode == 0) {
      // Every spare key is bound: take the least recently used one not held down.
      auto it = std::find_if(bindings_.begin(), bindings_.end(),
                             [&](const Binding& b) { return !held_.contains(b.keycode); });
      if (it == bindings_.end()) return 0;
      keycode = it->keycode;
      bindings_.erase(it);
    }
    XChangeKeyboardMapping(display_, keycode, 1, &keysym, 1);
    if (connection_->SyncAndTakeError() != 0) return 0;
    bindings_.push_back({keysym, keycode});
    return keycode;
  }

  bool NextSpare(KeyCode* keycode) {
    if (!spares_listed_) {
      spares_listed_ = true;
      int min = 0, max = 0;
      XDisplayKeycodes(display_, &min, &max);
      int per = 0;
      KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(min), max - min + 1, &per);
      if (map) {
        // From the top down: the low keycodes are the ones real keyboards use.
        for (int code = max; code >= min; --code) {
          const KeySym* syms = map + static_cast<size_t>(code - min) * per;
          if (std::all_of(syms, syms + per, [](KeySym s) { return s == NoSymbol; })) {
            spares_.push_back(static_cast<KeyCode>(code));
          }
        }
        XFree(map);
      }
      std::reverse(spares_.begin(), spares_.end());  // taken from the back
    }
    if (spares_.empty()) return false;
    *keycode = spares_.back();
    spares_.pop_back();
    return true;
  }

  bool IsUnused(KeyCode keycode) {
    int per = 0;
    KeySym* syms = XGetKeyboardMapping(display_, keycode, 1, &per);
    if (!syms) return false;
    bool unused = std::all_of(syms, syms + per, [](KeySym s) { return s == NoSymbol; });
    XFree(syms);
    return unused;
  }

  std::unique_ptr<x11::Connection> connection_;
  Display* display_;
  std::mutex mutex_;
  int randr_event_base_ = -1;
  bool primary_valid_ = false;
  x11::Rect primary_;
  x11::Rect desktop_;
  std::list<Binding> bindings_;
  std::set<KeyCode> held_;
  std::vector<KeyCode> spares_;
  bool spares_listed_ = false;
};

}  // namespace

std::unique_ptr<InputSink> OpenX11InputSink(const std::string& display_name, std::string* error) {
  auto connection = x11::Connection::Open(display_name, error);
  if (!connection) return nullptr;
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(connection->display(), &event_base, &error_base, &major, &minor)) {
    if (error) *error = "the X display " + x11::DisplayLabel(display_name) + " has no XTEST extension";
    return nullptr;
  }
  return std::make_unique<X11InputSink>(std::move(connection));
}

}  // namespace lansuo
