#pragma once

#include <cstdint>
#include <stop_token>

#include "platform/clock.h"

namespace lansuo {

// Every pause of a run goes through one Pacer. The pauses are kept against a
// running deadline, the sum of all pauses since the run began, so the small
// time that sending a record or reading a line takes does not add up over a
// long replay. When the run has fallen behind its schedule by more than
// kMaxLagMs (the machine stalled), the schedule restarts from now instead of
// firing the backlog at once.
class Pacer {
 public:
  static constexpr int64_t kMaxLagMs = 50;
  // Pauses up to this long (over 30 years) are kept on the schedule.
  static constexpr int64_t kLongestScheduledMs = 1'000'000'000'000;

  Pacer(Clock& clock, std::stop_token stop);

  // Pauses `ms` milliseconds of the schedule (0 or less: none). Returns false
  // when a stop has been requested, at once, whatever is left of the pause.
  bool Pause(int64_t ms);

  // Starts the schedule anew from now: for work whose time must not be taken
  // out of the next pause (a screen capture and search, for instance).
  void Resync();

  // To be told after each record has been sent. The schedule starts anew
  // once, when the run's first record has gone: a platform may do its
  // set-up at the first input it is given (Wine readies its display driver
  // at a process's first pointer move, 10 to 30 ms), and that time, taken
  // out of the first pause, would shorten the first gap and move the whole
  // replay earlier by as much.
  void RecordSent();

  bool StopRequested() const { return stop_.stop_requested(); }
  // The sum of all pauses asked for so far, in milliseconds.
  uint64_t scheduled_ms() const { return scheduled_ms_; }
  const std::stop_token& stop_token() const { return stop_; }
  Clock& clock() { return clock_; }

 private:
  Clock& clock_;
  std::stop_token stop_;
  uint64_t deadline_us_;  // the schedule's next point, in microseconds of uptime
  uint64_t scheduled_ms_ = 0;
  bool first_sent_ = false;
};

}  // namespace lansuo
