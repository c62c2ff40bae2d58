#pragma once

#include <cstdint>
#include <string>

#include "app/run_choices.h"
#include "app/status_texts.h"
#include "platform/hotkey_chord.h"

namespace lansuo::app {

// What the main window's handlers share beyond the window's own controls.
struct AppState {
  std::string data_root;
  // The key that starts and stops, and the status texts that name it.
  HotkeyChord hotkey = kDefaultHotkey;
  StatusTexts texts = StatusTextsFor(HotkeyName(kDefaultHotkey));
  // "跟随窗口" (follow_window.h), as ticked when the last replay or macro
  // run started; written on the UI thread before the run's thread starts.
  bool follow_window = false;
  int64_t anchor_wait_ms = 10000;
  // The settings window's choices (run_choices.h); written on the UI thread
  // while nothing runs, read by a run's thread when it starts.
  RunChoices choices;

  void UseHotkey(const HotkeyChord& key) {
    hotkey = key;
    texts = StatusTextsFor(HotkeyName(key));
  }
};

}  // namespace lansuo::app
