#include "platform/x11/connection.h"
#include "platform/x11/x11_platform.h"

#include <cstdlib>
#include <functional>
#include <mutex>
#include <unordered_map>

#include <X11/extensions/Xrandr.h>
// For the per-display error hook; it defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace lansuo::x11 {
namespace {

struct ConnectionState {
  int first_error = 0;
  bool lost = false;
};

// What Xlib tells about our connections arrives through process-wide or
// per-display hooks; this map, keyed by the display, holds what they learned.
// An entry goes in the display's close hook, before Xlib frees the display,
// so a reused address can never meet a stale entry.
std::mutex g_mutex;
std::unordered_map<Display*, ConnectionState>* g_states = nullptr;
XIOErrorHandler g_previous_io_handler = nullptr;
bool g_any_lost = false;
// The display this thread is closing: Xlib forgets our hooks for it part way
// through, and the server can go away just then.
thread_local Display* t_closing = nullptr;
std::function<void()>* g_on_lost = nullptr;

// Every protocol error on one of our connections comes here first (an
// extension error hook sees all errors of its display); returning 1 keeps it
// from the process-wide handler, whose default ends the process.
int OnError(Display* display, xError* error, XExtCodes*, int* result) {
  std::lock_guard lock(g_mutex);
  auto it = g_states->find(display);
  if (it != g_states->end() && it->second.first_error == 0) {
    it->second.first_error = error->errorCode;
  }
  *result = 0;
  return 1;
}

int OnClose(Display* display, XExtCodes*) {
  std::lock_guard lock(g_mutex);
  g_states->erase(display);
  return 0;
}

// The I/O error handler is process-wide: for our connections it returns, so
// the display's exit handler runs next and the process goes on. (A server
// that goes away in the moment XOpenDisplay talks to it still ends the
// process, with Xlib's line: the display's exit handler is not ours yet.)
int OnIoError(Display* display) {
  if (display == t_closing) return 0;  // ours, its entry already gone
  {
    std::lock_guard lock(g_mutex);
    if (g_states->contains(display)) return 0;
  }
  if (g_previous_io_handler) return g_previous_io_handler(display);
  std::exit(1);
}

// Xlib calls this in place of ending the process; when it returns, the
// display stays dead and every later call on it returns at once. Xlib takes
// the display's user lock for the thread that found the loss and keeps it
// (it expects the process to end): released here, or any other thread's
// next call on the display would wait for it for ever.
void OnConnectionLost(Display* display, void*) {
  XUnlockDisplay(display);
  std::function<void()> on_lost;
  {
    std::lock_guard lock(g_mutex);
    auto it = g_states->find(display);
    if (it != g_states->end()) it->second.lost = true;
    g_any_lost = true;
    if (g_on_lost) on_lost = *g_on_lost;
  }
  if (on_lost) on_lost();
}

void InstallIoHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    XInitThreads();
    g_states = new std::unordered_map<Display*, ConnectionState>();
    g_on_lost = new std::function<void()>();
    g_previous_io_handler = XSetIOErrorHandler(OnIoError);
  });
}

}  // namespace

std::unique_ptr<Connection> Connection::Open(const std::string& display_name,
                                             std::string* error) {
  InstallIoHandler();
  Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (!display) {
    if (error) *error = "cannot open the X display " + DisplayLabel(display_name);
    return nullptr;
  }
  {
    std::lock_guard lock(g_mutex);
    (*g_states)[display] = ConnectionState{};
  }
  XExtCodes* codes = XAddExtension(display);
  if (!codes) {
    XCloseDisplay(display);
    std::lock_guard lock(g_mutex);
    g_states->erase(display);
    if (error) *error = "out of memory opening the X display " + DisplayLabel(display_name);
    return nullptr;
  }
  XESetError(display, codes->extension, OnError);
  XESetCloseDisplay(display, codes->extension, OnClose);
  XSetIOErrorExitHandler(display, OnConnectionLost, nullptr);
  return std::unique_ptr<Connection>(new Connection(display));
}

Connection::Connection(Display* display) : display_(display) {}

Connection::~Connection() {
  // Closing a connection whose server went away can wait for ever inside
  // Xlib, so a dead one is left as it is: its memory stays with Xlib, and
  // its entry stays in the table, marked lost, which keeps that memory
  // reachable (it is no leak) and the address from being taken again. The
  // sync finds out first whether this one has died along with another.
  if (!lost()) XSync(display_, False);
  if (!lost()) {
    t_closing = display_;
    XCloseDisplay(display_);
    t_closing = nullptr;
  }
}

bool Connection::lost() const {
  std::lock_guard lock(g_mutex);
  return (*g_states)[display_].lost;
}

int Connection::SyncAndTakeError() {
  XSync(display_, False);
  std::lock_guard lock(g_mutex);
  ConnectionState& state = (*g_states)[display_];
  if (state.lost) return -1;
  int code = state.first_error;
  state.first_error = 0;
  return code;
}

std::string DisplayLabel(const std::string& display_name) {
  if (!display_name.empty()) return display_name;
  const char* env = std::getenv("DISPLAY");
  return env && *env ? env : "(DISPLAY is not set)";
}

bool RequireExtension(Display* display, const std::string& display_name, const char* extension,
                      std::string* error) {
  int opcode = 0, event = 0, err = 0;
  if (XQueryExtension(display, extension, &opcode, &event, &err)) return true;
  if (error) {
    *error = "the X display " + DisplayLabel(display_name) + " has no " + extension + " extension";
  }
  return false;
}

int RandrEventBase(Display* display) {
  // Asked with the core request: libXrandr's own query keeps a record for
  // the display even when the server says no, and never frees it.
  int opcode = 0, event_base = 0, error_base = 0;
  if (!XQueryExtension(display, "RANDR", &opcode, &event_base, &error_base)) return -1;
  return event_base;
}

Rect PrimaryRect(Display* display) {
  Window root = DefaultRootWindow(display);
  Rect whole{0, 0, DisplayWidth(display, DefaultScreen(display)),
             DisplayHeight(display, DefaultScreen(display))};
  {
    // The root's current size: Xlib's cached screen size lags behind changes.
    Window r;
    int x, y;
    unsigned w, h, border, depth;
    if (XGetGeometry(display, root, &r, &x, &y, &w, &h, &border, &depth)) {
      whole.width = static_cast<int>(w);
      whole.height = static_cast<int>(h);
    }
  }
  int major = 0, minor = 0;
  if (RandrEventBase(display) < 0 || !XRRQueryVersion(display, &major, &minor) || major < 1 ||
      (major == 1 && minor < 3)) {
    return whole;
  }
  if (major > 1 || minor >= 5) {
    // The monitors the desktop uses: as many as the outputs that show
    // something, or as the user set up (one wide screen split in two).
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    if (monitors) {
      int chosen = -1;
      for (int i = 0; i < count; ++i) {
        if (monitors[i].width <= 0 || monitors[i].height <= 0) continue;
        if (chosen < 0 || (monitors[i].primary && !monitors[chosen].primary)) chosen = i;
      }
      Rect found{};
      if (chosen >= 0) {
        found = Rect{monitors[chosen].x, monitors[chosen].y, monitors[chosen].width,
                     monitors[chosen].height};
      }
      XRRFreeMonitors(monitors);
      if (chosen >= 0) return found;
    }
  }
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (!resources) return whole;
  RROutput primary = XRRGetOutputPrimary(display, root);
  Rect found{};
  bool have = false;
  auto try_output = [&](RROutput output) {
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    if (!info) return;
    if (info->crtc != None && info->connection != RR_Disconnected) {
      XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, info->crtc);
      if (crtc) {
        if (crtc->mode != None && crtc->width > 0 && crtc->height > 0) {
          found = Rect{crtc->x, crtc->y, static_cast<int>(crtc->width),
                       static_cast<int>(crtc->height)};
          have = true;
        }
        XRRFreeCrtcInfo(crtc);
      }
    }
    XRRFreeOutputInfo(info);
  };
  if (primary != None) try_output(primary);
  for (int i = 0; !have && i < resources->noutput; ++i) try_output(resources->outputs[i]);
  XRRFreeScreenResources(resources);
  return have ? found : whole;
}

}  // namespace lansuo::x11

namespace lansuo {

void OnX11DisplayLost(std::function<void()> on_lost) {
  x11::InstallIoHandler();
  std::lock_guard lock(x11::g_mutex);
  *x11::g_on_lost = std::move(on_lost);
}

bool X11DisplayLost() {
  x11::InstallIoHandler();
  std::lock_guard lock(x11::g_mutex);
  return x11::g_any_lost;
}

bool CheckX11Display(const std::string& display_name, std::string* error) {
  // A plain connection, opened and closed at once: the handlers of ours are
  // installed by the first piece, after the front end's toolkit has put in
  // its own, so that ours come first and pass the others' displays on.
  XInitThreads();
  Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (!display) {
    if (error) *error = "cannot open the X display " + x11::DisplayLabel(display_name);
    return false;
  }
  XCloseDisplay(display);
  return true;
}

}  // namespace lansuo
