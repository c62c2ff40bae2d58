#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "cli/commands.h"
#include "exec/user_takeover.h"
#include "platform/hotkey.h"

namespace lansuo::cli {

// While it lives, the system's requests to end the program (SIGINT and
// SIGTERM; on Windows Ctrl-C, Ctrl-Break and closing the console) request a
// stop on `source`, as F8 does. The handler only hands the request to a
// watcher, which calls request_stop(). One at a time per process; the earlier
// handlers come back when it goes.
class StopRequests {
 public:
  explicit StopRequests(std::stop_source source);
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  // Returns once a stop has been requested on the source, from anywhere.
  void Wait();

 private:
  // The system's side (stop_requests_posix.cpp, stop_requests_win32.cpp).
  class Watcher;

  std::stop_source source_;
  std::unique_ptr<Watcher> watcher_;
};

// What stops a live command, each requesting a stop on the source: the key
// (--hotkey, else the one the window remembers in the data folder, else F8;
// a settings file that cannot be used is named in one warning line on
// standard error), pressed with whatever modifiers the run or the user
// holds, the loss of the desktop (DesktopLost() then tells why the stop
// came), and with --stop-on-input the user's own mouse or keyboard.
struct LiveStops {
  HotkeyChord key;
  std::unique_ptr<Hotkey> hotkey;
  std::unique_ptr<TakeoverWatch> takeover;  // null without --stop-on-input
};

// Null, with one line saying why in `*error`, when there is no desktop,
// another program holds the key or the user's input cannot be watched:
// nothing that the key could not stop is started.
std::optional<LiveStops> StartLiveStops(std::stop_source source, const Context& context,
                                        bool on_user_input, std::string* error);

}  // namespace lansuo::cli
