/*
 * Builds the status texts for the hotkey in use by replacing every "F8" in each base text with the
 * key's name.
 */
#include "app/status_texts.h"

#include "app/main_form.h"

namespace lansuo::app {
namespace {

constexpr std::string_view kKeyInTexts = "F8";

// Copies the text up to each "F8", appends key_name and goes on after the match; e.g. "Press F8
// (F8)" with "F9" gives "Press F9 (F9)". Only the text still to come is searched, so a key name
// that contains "F8" is never replaced again.
std::string WithKey(std::string_view text, std::string_view key_name) {
  std::string out;
  for (size_t at = text.find(kKeyInTexts); at != std::string_view::npos;
       at = text.find(kKeyInTexts)) {
    out.append(text.substr(0, at)).append(key_name);
    text.remove_prefix(at + kKeyInTexts.size());
  }
  return out.append(text);
}

}  // namespace

StatusTexts StatusTextsFor(std::string_view key_name) {
  return {
      .clicker_idle = WithKey(kClickerIdle, key_name),
      .clicker_running = WithKey(kClickerRunning, key_name),
      .recorder_idle = WithKey(kRecorderIdle, key_name),
      .recorder_recording = WithKey(kRecorderRecording, key_name),
      .recorder_ready = WithKey(kRecorderReady, key_name),
      .recorder_replaying = WithKey(kRecorderReplaying, key_name),
      .macro_ready = WithKey(kMacroReady, key_name),
      .macro_running = WithKey(kMacroRunning, key_name),
      .hotkey_taken = WithKey(kHotkeyTaken, key_name),
      .hotkey_missing = WithKey(kHotkeyMissing, key_name),
      .hotkey_unavailable = WithKey(kHotkeyUnavailable, key_name),
  };
}

}  // namespace lansuo::app
