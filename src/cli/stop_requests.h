#pragma once

#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "platform/hotkey.h"

namespace lansuo::cli {

// While it lives, SIGINT and SIGTERM request a stop on `source`, as F8 does.
// The signal handler only writes one byte to a pipe (async-signal-safe); a
// watcher thread reads it and calls request_stop(). One at a time per
// process; the earlier handlers come back when it goes.
class StopRequests {
 public:
  explicit StopRequests(std::stop_source source);
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  // False when the pipe or the watcher could not be made: signals then end
  // the process as they would anyway.
  bool watching() const { return watching_; }

  // Returns once a stop has been requested on the source, from anywhere.
  void Wait();

 private:
  void Watch();

  std::stop_source source_;
  int pipe_[2] = {-1, -1};
  bool watching_ = false;
  std::thread watcher_;
};

// F8 on the X display, requesting a stop on `source` at each press, whatever
// modifiers the run or the user holds; the loss of the X display requests
// the stop as well (X11DisplayLost() then tells why it came). Null, with one
// line saying why in `*error`, when there is no display or another program
// holds F8: nothing that F8 could not stop is started.
std::unique_ptr<Hotkey> StopOnF8(std::stop_source source, std::string* error);

// "lost the X display NAME" for the failure line after such a stop.
std::string LostDisplayMessage();

}  // namespace lansuo::cli
