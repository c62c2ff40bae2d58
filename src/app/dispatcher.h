#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "app/app_state.h"
#include "app/task_thread.h"
#include "platform/beeper.h"
#include "ui/toolkit.h"

namespace lansuo::app {

// What F8 starts and stops, provided by the program (and by tests).
struct TaskActions {
  std::function<void(int32_t interval_ms, std::stop_token)> clicker;
  std::function<void(const std::string& recording, std::stop_token)> replay;
  std::function<void(const std::string& macro, std::stop_token)> run_macro;
  std::function<void()> start_recording;
  // Stops the recording and writes it; returns the path written, or the path
  // it could not write with `ok` false.
  struct Written {
    bool ok = false;
    std::string path;
  };
  std::function<Written()> stop_recording;
};

inline constexpr int kBeepFrequency = 532;
inline constexpr int kBeepMilliseconds = 200;

// F8: reads the current page and its status text, which is that page's
// state, and performs one transition.
class Dispatcher {
 public:
  Dispatcher(ui::Window& window, AppState& state, Beeper& beeper, TaskThread& task,
             TaskActions actions)
      : window_(window), state_(state), beeper_(beeper), task_(task),
        actions_(std::move(actions)) {}

  void OnHotkey();

 private:
  void Set(const char* label, const char* text, uint32_t colour);
  void Hide();
  void Show();
  void Beep();

  ui::Window& window_;
  AppState& state_;
  Beeper& beeper_;
  TaskThread& task_;
  TaskActions actions_;
};

}  // namespace lansuo::app
