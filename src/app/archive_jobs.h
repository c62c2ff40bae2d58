#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/app_state.h"
#include "app/task_thread.h"
#include "archive/macro_archive.h"
#include "ui/toolkit.h"

namespace lansuo::app {

// "导出宏" and "导入宏" of the macro menu. The dialogs are shown on the UI
// thread; the archive work itself runs on a thread of its own, so the window
// stays responsive however large the archive. While it runs, the macro
// page's status text shows how far it is and that the hotkey cancels it;
// the text comes back when it ends. A cancelled import or export leaves
// nothing written (see ArchiveWork).
class ArchiveJobs {
 public:
  ArchiveJobs(ui::Toolkit& toolkit, AppState& state) : toolkit_(toolkit), state_(state) {}

  // The ticked macro, else the selected one, into a zip file the user names.
  void Export(ui::Window& window);
  // A zip file the user opens becomes a new macro; the lists are refilled.
  void Import(ui::Window& window);

  bool Running() const { return running_; }
  // Called on the worker at each progress report, before it is posted; a
  // test holds the work here to stop it at a known point.
  void SetWorkerProgressHook(std::function<void(int percent)> hook) { hook_ = std::move(hook); }
  // The hotkey while a job runs: stop it; its end is reported as usual.
  void Cancel();
  // The window closes: stop the job and report nothing more.
  void Close();

 private:
  enum class Kind { kExport, kImport };
  void Start(ui::Window& window, Kind kind, std::string macro, std::string path);
  void ShowProgress(uint64_t job, int percent);
  void Finish(uint64_t job, const ArchiveOutcome& outcome);
  std::string ProgressText(int percent) const;

  ui::Toolkit& toolkit_;
  AppState& state_;
  TaskThread thread_;
  ui::Window* window_ = nullptr;
  Kind kind_ = Kind::kExport;
  std::string path_;
  std::string status_before_;  // the macro page's status text, given back at the end
  uint64_t job_ = 0;           // counts the jobs, so a late report of an old one is ignored
  bool running_ = false;
  std::function<void(int percent)> hook_;
};

}  // namespace lansuo::app
