#include "exec/pacer.h"

namespace lansuo {

Pacer::Pacer(Clock& clock, std::stop_token stop)
    : clock_(clock), stop_(std::move(stop)), deadline_(clock.UptimeMs()) {}

bool Pacer::Pause(int64_t ms) {
  if (stop_.stop_requested()) return false;
  if (ms <= 0) return true;
  scheduled_ms_ += static_cast<uint64_t>(ms);
  uint64_t target = deadline_ + static_cast<uint64_t>(ms);
  uint64_t now = clock_.UptimeMs();
  if (now > target + static_cast<uint64_t>(kMaxLagMs)) {
    // Far behind: this pause has already passed; count the next from now.
    deadline_ = now;
    return true;
  }
  deadline_ = target;
  if (target <= now) return true;
  return clock_.SleepFor(static_cast<int64_t>(target - now), stop_);
}

void Pacer::Resync() { deadline_ = clock_.UptimeMs(); }

void Pacer::RecordSent() {
  if (first_sent_) return;
  first_sent_ = true;
  Resync();
}

}  // namespace lansuo
