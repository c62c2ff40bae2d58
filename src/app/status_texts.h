#pragma once

#include <string>
#include <string_view>

namespace lansuo::app {

// The status texts that name the hotkey, for the key in use: each is the
// text of main_form.h with "F8" replaced by the key's name, so with F8 they
// are those texts byte for byte. The dispatcher compares labels with these.
struct StatusTexts {
  std::string clicker_idle;
  std::string clicker_running;
  std::string recorder_idle;
  std::string recorder_recording;
  std::string recorder_ready;
  std::string recorder_replaying;
  std::string macro_ready;
  std::string macro_running;
  // The messages shown when the key cannot be had: another program holds
  // it, the keyboard has no such key, or no hotkey can be had at all.
  std::string hotkey_taken;
  std::string hotkey_missing;
  std::string hotkey_unavailable;
};

StatusTexts StatusTextsFor(std::string_view key_name);

}  // namespace lansuo::app
