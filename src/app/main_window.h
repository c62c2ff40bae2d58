#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/archive_jobs.h"
#include "app/dispatcher.h"
#include "app/task_thread.h"
#include "platform/beeper.h"
#include "platform/hotkey.h"
#include "ui/toolkit.h"

namespace lansuo::app {

// The main window's handlers: creation, the logo, the list and menu events,
// and F8 (queued to the UI thread and handed to the dispatcher).
class MainWindow {
 public:
  struct Options {
    bool show_disclaimer = true;
    // Opens the macro editor, modal, on the named macro ("" for a new one).
    std::function<void(ui::Window& owner, const std::string& macro)> open_editor = {};
    // The logo picture's bytes.
    std::string logo = {};
    // What went wrong at start-up (a data folder that could not be made),
    // each shown in a message once the window is open.
    std::vector<std::string> start_problems = {};
    // Whether the program's own run clicked a moment ago (OwnClicks): a
    // click on the tray icon then is taken for the run's and opens no menu,
    // also when it arrives just after the run has stopped.
    std::function<bool()> run_clicked_lately = {};
  };

  MainWindow(ui::Toolkit& toolkit, AppState& state, Hotkey& hotkey, Beeper& beeper,
             TaskActions actions, Options options);
  ~MainWindow();

  // Opens the window (not modal, no owner).
  ui::Window* Open();

  // For tests: what F8 does once it has reached the UI thread. While an
  // export or import runs, it cancels that.
  void OnHotkey();

  // Whether an export or import is running (for tests).
  bool ArchiveRunning() const { return archive_.Running(); }
  ArchiveJobs& archive_jobs() { return archive_; }

 private:
  void Handle(ui::Window& window, const ui::Event& event);
  // The tray icon, where the desktop has one: its tip is the current page's
  // status text, and it is busy while a task or a recording runs.
  void MakeTray(ui::Window& window);
  void UpdateTray(ui::Window& window);
  void OnTrayItem(ui::Window& window, const std::string& item);
  void OnMenuItem(ui::Window& window, const std::string& item);

  ui::Toolkit& toolkit_;
  AppState& state_;
  Hotkey& hotkey_;
  Beeper& beeper_;
  TaskActions actions_;
  Options options_;
  TaskThread task_;
  ArchiveJobs archive_{toolkit_, state_};
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<ui::TrayIcon> tray_;  // goes first: its menu calls the dispatcher
  std::string tray_tip_;
  bool tray_busy_ = false;
};

}  // namespace lansuo::app
