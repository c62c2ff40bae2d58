#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>

namespace lansuo::x11 {

// One Xlib connection of ours. A protocol error on it is recorded instead of
// ending the process, and so is the loss of the server: after that every
// call on it does nothing, lost() is true and the handler given to
// OnX11DisplayLost runs.
class Connection {
 public:
  // Null, with one line in `error`, when the display cannot be opened.
  static std::unique_ptr<Connection> Open(const std::string& display_name, std::string* error);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }
  bool lost() const;

  // Waits until the server has handled every request sent so far and returns
  // the code of the first protocol error since the last call (0: none;
  // -1 when the connection is lost).
  int SyncAndTakeError();

 private:
  explicit Connection(Display* display);
  Display* display_;
};

// The display's name as the user knows it: the given one, else $DISPLAY.
std::string DisplayLabel(const std::string& display_name);

// Whether the server offers the extension; when not, one line in `error`.
bool RequireExtension(Display* display, const std::string& display_name, const char* extension,
                      std::string* error);

// The first event number of RandR, or -1 when the server lacks it.
int RandrEventBase(Display* display);

// The rectangle of the primary screen on the root window: the RandR primary
// monitor, else the first monitor; without RandR 1.5, the current mode of the
// RandR primary output, else of the first output that shows something; else
// the whole screen. The root window is the whole virtual desktop: screen
// coordinates are root coordinates less the primary's corner.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
Rect PrimaryRect(Display* display);

}  // namespace lansuo::x11
