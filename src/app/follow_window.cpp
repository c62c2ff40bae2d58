/*
 * Reads and writes the recorder page's follow-window tick and its anchor wait through the shared
 * settings store, and builds the text shown when an anchored replay stops at a press it could not
 * match. RememberedFollowWindow starts from the struct's defaults and replaces a field only when
 * its stored text passes the checks. RememberFollowWindow rewrites the whole settings map with one
 * key changed.
 */
#include "app/follow_window.h"

#include "app/main_form.h"
#include "base/files.h"
#include "base/integers.h"
#include "base/settings.h"

namespace lansuo::app {

namespace {

// One day, in seconds.
constexpr double kMaxWaitSeconds = 86400;

}  // namespace

FollowWindowChoice RememberedFollowWindow(const std::string& data_root) {
  FollowWindowChoice choice;
  const SettingsRead read = ReadSettings(data_root);
  if (auto on = read.values.find(kFollowWindowSetting); on != read.values.end()) {
    choice.on = on->second == "1";
  }
  if (auto wait = read.values.find(kAnchorWaitSetting); wait != read.values.end()) {
    size_t length = 0;
    const auto seconds = ReadWrittenDecimal(wait->second, &length);
    // The length check makes the whole text the number, so "5s" is rejected; e.g. "2.5" becomes
    // 2500 ms, with the +0.5 rounding to the nearest millisecond. Anything rejected keeps the
    // default wait.
    if (seconds && length == wait->second.size() && *seconds >= 0 &&
        *seconds <= kMaxWaitSeconds) {
      choice.wait_ms = static_cast<int64_t>(*seconds * 1000 + 0.5);
    }
  }
  return choice;
}

IoResult RememberFollowWindow(const std::string& data_root, bool on) {
  SettingsRead read = ReadSettings(data_root);
  // A settings file that exists but read with a problem is left untouched and a default IoResult
  // is returned. A missing file is written afresh.
  if (!read.problem.empty() && IsFile(SettingsPath(data_root))) return {};
  read.values[kFollowWindowSetting] = std::string(on ? "1" : "0");
  return WriteSettings(data_root, read.values);
}

std::string AnchorMissMessage(const AnchorMiss& miss, int64_t wait_ms) {
  std::string text = std::string(kAnchorMissed) + miss.recording + "\n" + kAnchorMissedPress +
                     std::to_string(miss.press) + kAnchorMissedWait + MillisecondsAsSeconds(wait_ms) +
                     kAnchorMissedSeconds;
  // The nearest position and its share are added only when the miss has one.
  if (miss.has_nearest) {
    text += std::string("\n") + kAnchorNearest + std::to_string(miss.nearest_x) + ", " +
            std::to_string(miss.nearest_y) + kAnchorNearestShare + miss.share + "%";
  }
  return text;
}

}  // namespace lansuo::app
