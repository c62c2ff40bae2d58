// The sleep on Windows: a high-resolution waitable timer (Windows 10 1803 and
// later) keeps a millisecond wait within a fraction of a millisecond without
// touching the system's timer; where the system has none (older systems,
// some Wine versions), the wait is a timed wait at the 1 ms system timer,
// raised for as long as the clock lives. Either wait also waits on an event
// that the stop request sets, so a stop ends it at once.

#include <windows.h>
#include <timeapi.h>

#include <chrono>
#include <stop_token>

#include "platform/system_clock.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace lansuo {
namespace {

// One per thread, made at its first sleep; null when the system has none.
class HighResolutionTimer {
 public:
  HighResolutionTimer()
      : timer_(CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                      TIMER_ALL_ACCESS)) {}
  ~HighResolutionTimer() {
    if (timer_) CloseHandle(timer_);
  }
  HighResolutionTimer(const HighResolutionTimer&) = delete;
  HighResolutionTimer& operator=(const HighResolutionTimer&) = delete;
  HANDLE get() const { return timer_; }

 private:
  HANDLE timer_;
};

class WakeEvent {
 public:
  WakeEvent() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~WakeEvent() {
    if (event_) CloseHandle(event_);
  }
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;
  HANDLE get() const { return event_; }

 private:
  HANDLE event_;
};

struct SetOnStop {
  HANDLE event;
  void operator()() const { SetEvent(event); }
};

}  // namespace

SystemClock::~SystemClock() {
  if (fine_period_) timeEndPeriod(1);
}

bool SystemClock::WaitUntil(std::chrono::steady_clock::time_point deadline,
                            const std::stop_token& stop) {
  using Steady = std::chrono::steady_clock;
  // Both made once per thread: under Wine every handle call is a round trip
  // to its server, which a busy machine makes slow.
  thread_local HighResolutionTimer timer;
  thread_local WakeEvent wake;
  if (!wake.get()) return false;  // no event: no wait that a stop could end
  ResetEvent(wake.get());
  std::stop_callback<SetOnStop> on_stop(stop, SetOnStop{wake.get()});
  if (!timer.get() && !fine_period_.exchange(true)) {
    if (timeBeginPeriod(1) != TIMERR_NOERROR) fine_period_ = false;
  }
  while (!stop.stop_requested()) {
    const auto left = deadline - Steady::now();
    if (left <= Steady::duration::zero()) return true;
    DWORD woken;
    if (timer.get()) {
      // Relative due times are negative, in 100 ns units.
      LARGE_INTEGER due;
      due.QuadPart = -std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(left).count();
      if (due.QuadPart == 0) due.QuadPart = -1;
      if (!SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE)) return !stop.stop_requested();
      const HANDLE handles[2] = {wake.get(), timer.get()};
      woken = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    } else {
      const int64_t left_ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      // Waits of more than about 49 days go on in turns.
      const DWORD turn = left_ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(left_ms);
      woken = WaitForSingleObject(wake.get(), turn);
    }
    if (woken == WAIT_OBJECT_0) break;  // the stop
    if (woken == WAIT_FAILED) return !stop.stop_requested();
  }
  return false;
}

}  // namespace lansuo
