#pragma once

#include <cstdint>
#include <string>

#include "base/io_result.h"
#include "exec/executor.h"
#include "ui/toolkit.h"

namespace lansuo::app {

// The recorder page's "跟随窗口": replays (and a macro's replay lines) that
// press where each press's anchor is now, remembered in settings.ini as
// follow_window=1 / 0, with the wait for an anchor as anchor_wait_seconds
// (10 when not set; from 0 to 86400).
inline constexpr const char* kFollowWindowSetting = "follow_window";
inline constexpr const char* kAnchorWaitSetting = "anchor_wait_seconds";

struct FollowWindowChoice {
  bool on = false;
  int64_t wait_ms = kDefaultAnchorWaitMs;
};

// What settings.ini remembers; the defaults when it cannot be read or says
// something else.
FollowWindowChoice RememberedFollowWindow(const std::string& data_root);

// Remembers the tick, keeping the file's other settings; a file that cannot
// be read is left as it is.
IoResult RememberFollowWindow(const std::string& data_root, bool on);

// The window's message after a replay stopped at a press it could not match.
std::string AnchorMissMessage(const AnchorMiss& miss, int64_t wait_ms);

}  // namespace lansuo::app
