#pragma once

#include <memory>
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


// The key that stops a live command: --hotkey, else the one the window
// remembers in the data folder, else F8. A settings file that cannot be
// used is named in one warning line on standard error.
HotkeyChord StopKey(const Context& context);

// `key` on the desktop, requesting a stop on `source` at each press, whatever
// modifiers the run or the user holds; the loss of the desktop requests the
// stop as well (DesktopLost() then tells why it came). Null, with one line
// saying why in `*error`, when there is no desktop or another program holds
// the key: nothing that the key could not stop is started.
std::unique_ptr<Hotkey> StopOnHotkey(std::stop_source source, const HotkeyChord& key,
                                     std::string* error);

// With --stop-on-input: the user's own mouse or keyboard requests a stop on
// `source` as `key` does. Null, with one line saying why in `*error`, when
// the watch cannot start; nothing is started then.
std::unique_ptr<TakeoverWatch> StopOnTakeover(std::stop_source source, const HotkeyChord& key,
                                              std::string* error);

}  // namespace lansuo::cli
