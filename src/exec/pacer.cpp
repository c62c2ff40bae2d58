#include "exec/pacer.h"

namespace lansuo {

Pacer::Pacer(Clock& clock, std::stop_token stop)
    : clock_(clock), stop_(std::move(stop)), deadline_us_(clock.UptimeUs()) {}

bool Pacer::Pause(int64_t ms) {
  if (stop_.stop_requested()) return false;
  if (ms <= 0) return true;
  scheduled_ms_ += static_cast<uint64_t>(ms);
  if (ms > kLongestScheduledMs) {
    // Longer than any schedule is kept for: slept as asked, counted from its end.
    const bool whole = clock_.SleepFor(ms, stop_);
    Resync();
    return whole;
  }
  // In microseconds: a schedule of whole milliseconds would wake up to a
  // millisecond late, by a different amount each time.
  uint64_t target = deadline_us_ + static_cast<uint64_t>(ms) * 1000;
  uint64_t now = clock_.UptimeUs();
  if (now > target + static_cast<uint64_t>(kMaxLagMs) * 1000) {
    // Far behind: this pause has already passed; count the next from now.
    deadline_us_ = now;
    return true;
  }
  deadline_us_ = target;
  if (target <= now) return true;
  return clock_.SleepUntilUs(target, stop_);
}

void Pacer::Resync() { deadline_us_ = clock_.UptimeUs(); }

void Pacer::RecordSent() {
  if (first_sent_) return;
  first_sent_ = true;
  Resync();
}

}  // namespace lansuo
