#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "app/app_state.h"
#include "app/task_thread.h"
#include "exec/executor.h"
#include "platform/beeper.h"
#include "platform/hotkey.h"
#include "record/recording.h"
#include "ui/toolkit.h"

namespace lansuo::app {

struct HooksStarted {
  bool watching = true;
  std::string reason;
};

// What F8 starts and stops, provided by the program (and by tests). A replay
// or a macro run returns only when stopped, or at once when its script could
// not be read (which the result says).
struct TaskActions {
  std::function<void(int32_t interval_ms, std::stop_token)> clicker;
  std::function<RunStart(const std::string& recording, std::stop_token)> replay;
  std::function<RunStart(const std::string& macro, std::stop_token)> run_macro;
  // Installs the recording's hooks; when either cannot be, none is left
  // installed and the result says why, if the system told.
  std::function<HooksStarted()> start_recording;
  // Stops the recording and writes it; a take that could not be written comes
  // back in `unsaved`.
  std::function<RecordingSaved()> stop_recording;
  // Asked as each clicker, replay or macro run starts: when the user's own
  // input is to stop runs, a watch that calls `on_takeover` (on a thread of
  // its own) once the user takes over, kept until the run ends; else null.
  std::function<std::shared_ptr<void>(std::function<void()> on_takeover)> watch_takeover;
};

inline constexpr int kBeepFrequency = 532;
inline constexpr int kBeepMilliseconds = 200;

// F8: reads the current page and its status text, which is that page's
// state, and performs one transition.
class Dispatcher {
 public:
  Dispatcher(ui::Toolkit& toolkit, ui::Window& window, AppState& state, Beeper& beeper,
             Hotkey& hotkey, TaskThread& task, TaskActions actions)
      : toolkit_(toolkit), window_(window), state_(state), beeper_(beeper), hotkey_(hotkey),
        task_(task), actions_(std::move(actions)) {}

  void OnHotkey();

  // Whether a task or a recording runs: what F8 does next is to stop it.
  bool Busy() const { return busy_; }
  // Called after every change of a status text made here.
  void OnStatusChanged(std::function<void()> listener) { status_changed_ = std::move(listener); }

  // "跟随窗口" as ticked now, into the state and, when it changed, settings.ini.
  void RememberTick(ui::Window& window);

 private:
  // Whether a transition leaves a task running.
  enum Activity { kStopped, kRuns };
  // Writes a page's status and says whether something now runs.
  void Set(const char* label, const std::string& text, uint32_t colour, Activity now);
  void Hide();
  void Show();
  void Beep();
  // While anything runs, F8 stops it whatever modifiers the run holds down.
  void StartTask(std::function<void(std::stop_token)> body);
  void StopTask();
  // The user took over from the task `task`: if it still runs, it stops as
  // at F8.
  void OnTakeover(uint64_t task);
  // A replay or macro run that could not read its script: back to ready, the
  // window shown, and a message naming the file.
  void StartScript(int page, const std::string& name,
                   const std::function<RunStart(const std::string&, std::stop_token)>& run);
  void OnScriptUnreadable(uint64_t run, int page, const RunStart& start);
  // A run that stopped at a press it could not match: back to ready, the
  // window shown, and a message naming the press.
  void OnAnchorMissed(uint64_t run, int page, const RunStart& start);
  // The clicker run `run`, if it still runs, has done its count of clicks:
  // the page is idle again, as after F8.
  void OnClickerDone(uint64_t run);
  // The run `run` of `page`, if it still runs, ends: the page is ready again,
  // the window shown and `message` said.
  void EndRunWithError(uint64_t run, int page, const std::string& message);
  // Offers to save a take that could not be written somewhere else, until it
  // is saved or the user declines.
  void SaveTakeElsewhere(const RecordingSaved& saved);

  ui::Toolkit& toolkit_;
  ui::Window& window_;
  AppState& state_;
  Beeper& beeper_;
  Hotkey& hotkey_;
  TaskThread& task_;
  TaskActions actions_;
  uint64_t run_ = 0;  // counts the script runs started, to match a late report to its run
  uint64_t task_id_ = 0;  // counts the tasks started, to match a late takeover to its task
  bool busy_ = false;
  std::function<void()> status_changed_;
  std::shared_ptr<void> takeover_;  // the running task's watch of the user's input
};

}  // namespace lansuo::app
