/*
 * Virtual-time sleeps return at once after moving the clock forward.
 */
#include "dryrun/virtual_clock.h"

namespace lansuo {

bool VirtualClock::SleepFor(int64_t ms, std::stop_token stop) {
  if (stop.stop_requested()) return false;
  if (ms <= 0) return true;
  uint64_t until = now_ + static_cast<uint64_t>(ms);
  if (stop_at_ && until >= *stop_at_) {
    // Time never moves backward, and the reset makes the stop fire only once.
    if (*stop_at_ > now_) now_ = *stop_at_;
    stop_at_.reset();
    stop_source_->request_stop();
    return false;
  }
  now_ = until;
  return true;
}

}  // namespace lansuo
