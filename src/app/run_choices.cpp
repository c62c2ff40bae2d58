/*
 * Reads and writes the settings window's choices as text values in the settings file under the
 * data root. RememberedChoices starts from the RunChoices defaults and overwrites a field only
 * when its value is present and parses within its range, so a missing or bad value leaves that
 * field at its default. RememberChoices reads the file again first, so its other settings are
 * kept, replaces every choice's value and writes the whole map back. When the file cannot be read
 * as settings, it returns that problem and writes nothing.
 */
#include "app/run_choices.h"

#include "base/files.h"
#include "base/settings.h"

namespace lansuo::app {

RunChoices RememberedChoices(const std::string& data_root) {
  RunChoices choices;
  // Any read problem is ignored here; only the values returned are looked at.
  const Settings values = ReadSettings(data_root).values;
  // Returns a pointer into `values`, or null when the setting is absent; it stays valid only while
  // `values` lives.
  auto value = [&](const char* name) -> const std::string* {
    auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
  };
  if (auto* text = value(kReplaySpeedSetting)) {
    if (auto speed = ParseSpeed(*text)) choices.timing.speed = *speed;
  }
  if (auto* text = value(kJitterWaitSetting)) {
    if (auto p = ParseWholeInRange(*text, 0, kMaxJitterWaitPercent)) {
      choices.timing.jitter_wait_percent = *p;
    }
  }
  if (auto* text = value(kJitterPixelsSetting)) {
    if (auto n = ParseWholeInRange(*text, 0, kMaxJitterPixels)) choices.timing.jitter_pixels = *n;
  }
  if (auto* text = value(kClickerButtonSetting)) {
    if (auto button = ParseClickButton(*text)) choices.clicker.button = *button;
  }
  // Any text but exactly "1" reads as false, "0" and unreadable text alike.
  if (auto* text = value(kClickerDoubleSetting)) choices.clicker.double_click = *text == "1";
  // Assigned from whatever ParseClickPoint gives, with no range check of its own, unlike the
  // number fields.
  if (auto* text = value(kClickerAtSetting)) choices.clicker.at = ParseClickPoint(*text);
  if (auto* text = value(kClickerCountSetting)) {
    if (auto n = ParseWholeInRange(*text, 0, kMaxClickCount)) choices.clicker.count = *n;
  }
  if (auto* text = value(kClickerHoldSetting)) {
    if (auto ms = ParseWholeInRange(*text, 0, kMaxClickHoldMs)) choices.clicker.hold_ms = *ms;
  }
  if (auto* text = value(kStopOnUserInputSetting)) choices.stop_on_user_input = *text == "1";
  return choices;
}

ChoicesSaved RememberChoices(const std::string& data_root, const RunChoices& choices) {
  SettingsRead read = ReadSettings(data_root);
  // Writing over a file that could not be read would lose its other settings, so it is left as it
  // is and the problem is returned with an empty result.
  if (!read.problem.empty()) return {.result = {}, .problem = read.problem};
  Settings& values = read.values;
  values[kReplaySpeedSetting] = SpeedText(choices.timing.speed);
  values[kJitterWaitSetting] = std::to_string(choices.timing.jitter_wait_percent);
  values[kJitterPixelsSetting] = std::to_string(choices.timing.jitter_pixels);
  values[kClickerButtonSetting] = std::string(ClickButtonWord(choices.clicker.button));
  values[kClickerDoubleSetting] = std::string(choices.clicker.double_click ? "1" : "0");
  // With no fixed point the value is the pointer word; otherwise "X,Y", e.g. the point (120, 45)
  // is written as "120,45".
  std::string at = kClickerAtPointer;
  if (choices.clicker.at) {
    at = std::to_string(choices.clicker.at->x);
    at += ',';
    at += std::to_string(choices.clicker.at->y);
  }
  values[kClickerAtSetting] = at;
  values[kClickerCountSetting] = std::to_string(choices.clicker.count);
  values[kClickerHoldSetting] = std::to_string(choices.clicker.hold_ms);
  values[kStopOnUserInputSetting] = std::string(choices.stop_on_user_input ? "1" : "0");
  return {.result = WriteSettings(data_root, values), .problem = {}};
}

}  // namespace lansuo::app
