// Top-level windows on X11: the root's children are the top-level windows
// (or the window manager's frames around them); the client inside a frame is
// the window that carries WM_STATE, and its WM_CLASS and _NET_WM_NAME (or
// WM_NAME) name it.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/x11/connection.h"
#include "platform/x11/x11_platform.h"

namespace lansuo {
namespace {

// How far below a frame the client is looked for: window managers nest it
// one or two levels deep.
constexpr int kClientDepth = 3;

class X11TopWindows : public TopWindows {
 public:
  explicit X11TopWindows(std::unique_ptr<x11::Connection> connection)
      : connection_(std::move(connection)), display_(connection_->display()) {
    wm_state_ = XInternAtom(display_, "WM_STATE", False);
    net_wm_name_ = XInternAtom(display_, "_NET_WM_NAME", False);
    utf8_string_ = XInternAtom(display_, "UTF8_STRING", False);
  }

  std::optional<TopWindow> At(int32_t x, int32_t y) override {
    std::lock_guard lock(mutex_);
    if (connection_->lost()) return std::nullopt;
    const Window root = connection_->root();
    const x11::Rect primary = x11::PrimaryRect(display_);
    const int64_t root_x = int64_t{x} + primary.x;
    const int64_t root_y = int64_t{y} + primary.y;
    if (root_x < INT16_MIN || root_x > INT16_MAX || root_y < INT16_MIN || root_y > INT16_MAX) {
      return std::nullopt;  // no X window reaches there
    }
    int local_x = 0, local_y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display_, root, root, static_cast<int>(root_x),
                               static_cast<int>(root_y), &local_x, &local_y, &child) ||
        child == None) {
      connection_->SyncAndTakeError();
      return std::nullopt;
    }
    auto window = Describe(child, primary);
    connection_->SyncAndTakeError();
    return window;
  }

  std::optional<TopWindow> Find(std::string_view class_name, std::string_view title) override {
    std::lock_guard lock(mutex_);
    if (connection_->lost()) return std::nullopt;
    Window root_return = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<TopWindow> found;
    const x11::Rect primary = x11::PrimaryRect(display_);
    if (XQueryTree(display_, connection_->root(), &root_return, &parent, &children, &count)) {
      // Bottom to top: the last match is the topmost.
      for (unsigned i = count; i-- > 0 && !found;) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, children[i], &attributes) ||
            attributes.map_state != IsViewable) {
          continue;
        }
        auto window = Describe(children[i], primary);
        if (window && window->class_name == class_name && window->title == title) found = window;
      }
      if (children) XFree(children);
    }
    connection_->SyncAndTakeError();
    return found;
  }

 private:
  // The top-level `top` (a root child): its rectangle in screen coordinates
  // (`primary` the primary monitor on the root), and the names of its client
  // window (itself when no descendant carries WM_STATE).
  std::optional<TopWindow> Describe(Window top, const x11::Rect& primary) {
    Window root = None;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display_, top, &root, &x, &y, &width, &height, &border, &depth)) {
      return std::nullopt;
    }
    TopWindow window;
    window.x = x - primary.x;
    window.y = y - primary.y;
    window.width = static_cast<int32_t>(width + 2 * border);
    window.height = static_cast<int32_t>(height + 2 * border);
    const Window client = ClientOf(top);
    XClassHint hint{};
    if (XGetClassHint(display_, client, &hint)) {
      if (hint.res_class) window.class_name = hint.res_class;
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
    window.title = TitleOf(client);
    return window;
  }

  bool HasWmState(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display_, window, wm_state_, 0, 0, False,
                                          AnyPropertyType, &type, &format, &items, &after, &data);
    if (data) XFree(data);
    return status == Success && type != None;
  }

  // Breadth first, so the client nearest the frame wins.
  Window ClientOf(Window top) {
    std::deque<std::pair<Window, int>> queue{{top, 0}};
    while (!queue.empty()) {
      const auto [window, depth] = queue.front();
      queue.pop_front();
      if (HasWmState(window)) return window;
      if (depth >= kClientDepth) continue;
      Window root = None, parent = None;
      Window* children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display_, window, &root, &parent, &children, &count)) continue;
      for (unsigned i = 0; i < count; ++i) queue.emplace_back(children[i], depth + 1);
      if (children) XFree(children);
    }
    return top;
  }

  std::string TitleOf(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display_, window, net_wm_name_, 0, 1024, False, utf8_string_, &type,
                           &format, &items, &after, &data) == Success &&
        type == utf8_string_ && format == 8 && data) {
      title.assign(reinterpret_cast<const char*>(data), items);
    }
    if (data) XFree(data);
    if (!title.empty()) return title;
    char* name = nullptr;
    if (XFetchName(display_, window, &name) && name) {
      title = name;
      XFree(name);
    }
    return title;
  }

  std::unique_ptr<x11::Connection> connection_;
  Display* display_;
  std::mutex mutex_;
  Atom wm_state_ = None;
  Atom net_wm_name_ = None;
  Atom utf8_string_ = None;
};

}  // namespace

std::unique_ptr<TopWindows> OpenX11TopWindows(const std::string& display_name,
                                              std::string* error) {
  auto connection = x11::Connection::Open(display_name, error);
  if (!connection) return nullptr;
  return std::make_unique<X11TopWindows>(std::move(connection));
}

}  // namespace lansuo
