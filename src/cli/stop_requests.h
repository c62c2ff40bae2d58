#pragma once

#include <stop_token>
#include <thread>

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

}  // namespace lansuo::cli
