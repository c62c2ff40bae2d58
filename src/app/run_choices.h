#pragma once

#include <string>

#include "base/io_result.h"
#include "exec/clicker_loop.h"
#include "exec/run_timing.h"

namespace lansuo::app {

// The choices of the settings window, remembered in settings.ini.
inline constexpr const char* kReplaySpeedSetting = "replay_speed";          // "instant" or 0.1..10
inline constexpr const char* kJitterWaitSetting = "jitter_wait_percent";    // 0..100
inline constexpr const char* kJitterPixelsSetting = "jitter_pixels";        // 0..100
inline constexpr const char* kClickerButtonSetting = "clicker_button";      // left, right, middle
inline constexpr const char* kClickerDoubleSetting = "clicker_double";      // 1 / 0
inline constexpr const char* kClickerAtSetting = "clicker_at";              // "pointer" or "X,Y"
inline constexpr const char* kClickerCountSetting = "clicker_count";        // 0: until the hotkey
inline constexpr const char* kClickerHoldSetting = "clicker_hold_ms";       // 0..10000
inline constexpr const char* kStopOnUserInputSetting = "stop_on_user_input";  // 1 / 0
inline constexpr const char* kClickerAtPointer = "pointer";

struct RunChoices {
  RunTiming timing = {};  // its seed is drawn for each run
  ClickerChoices clicker = {};
  bool stop_on_user_input = false;

  bool operator==(const RunChoices& other) const {
    return timing.speed == other.timing.speed &&
           timing.jitter_wait_percent == other.timing.jitter_wait_percent &&
           timing.jitter_pixels == other.timing.jitter_pixels && clicker == other.clicker &&
           stop_on_user_input == other.stop_on_user_input;
  }
};

// What settings.ini remembers; each value that is not there, or is not one
// the window could have written, reads as its default.
RunChoices RememberedChoices(const std::string& data_root);

struct ChoicesSaved {
  IoResult result = {};
  std::string problem = {};  // the file could not be read as settings: left as it is, not written
  explicit operator bool() const { return result && problem.empty(); }
};

// Writes every choice, keeping the file's other settings, atomically.
ChoicesSaved RememberChoices(const std::string& data_root, const RunChoices& choices);

}  // namespace lansuo::app
