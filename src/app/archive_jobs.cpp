#include "app/archive_jobs.h"

#include <memory>
#include <utility>

#include "app/main_form.h"
#include "app/script_lists.h"
#include "platform/hotkey_chord.h"

namespace lansuo::app {

void ArchiveJobs::Export(ui::Window& window) {
  if (running_) {
    window.ShowMessage(kArchiveBusy, ui::kMessageOk);
    return;
  }
  std::string name = ScriptNameAt(window, kMacrosList, TickedRow(window, kMacrosList));
  if (name.empty()) name = ScriptNameAt(window, kMacrosList, window.SelectedRow(kMacrosList));
  if (name.empty()) {
    window.ShowMessage(kSelectMacroToExport, ui::kMessageOk);
    return;
  }
  std::string path = toolkit_.ChooseSaveFile(&window, kExportMacroItem, kMacroArchiveFilter,
                                             toolkit_.DesktopFolder() + "/" + name + ".zip");
  if (path.empty()) return;
  Start(window, Kind::kExport, std::move(name), std::move(path));
}

void ArchiveJobs::Import(ui::Window& window) {
  if (running_) {
    window.ShowMessage(kArchiveBusy, ui::kMessageOk);
    return;
  }
  std::string path = toolkit_.ChooseFile(&window, kImportMacroItem, kMacroArchiveFilter,
                                         toolkit_.DesktopFolder());
  if (path.empty()) return;
  Start(window, Kind::kImport, {}, std::move(path));
}

void ArchiveJobs::Start(ui::Window& window, Kind kind, std::string macro, std::string path) {
  window_ = &window;
  kind_ = kind;
  path_ = path;
  running_ = true;
  const uint64_t job = ++job_;
  status_before_ = window.Text(kMacroStatus);
  window.SetText(kMacroStatus, ProgressText(0));
  // The worker reaches the window only through posted work.
  thread_.Start([this, job, kind, macro = std::move(macro), path = std::move(path),
                 data_root = state_.data_root](std::stop_token stop) {
    ArchiveWork work{.stop = stop, .progress = [this, job](int percent) {
                       if (hook_) hook_(percent);
                       toolkit_.Post([this, job, percent] { ShowProgress(job, percent); });
                     }};
    auto outcome = std::make_shared<ArchiveOutcome>(
        kind == Kind::kExport ? ExportMacro(data_root, macro, path, work)
                              : ImportMacro(data_root, path, work));
    toolkit_.Post([this, job, outcome] { Finish(job, *outcome); });
  });
}

std::string ArchiveJobs::ProgressText(int percent) const {
  return std::string(kind_ == Kind::kExport ? kExporting : kImporting) + std::to_string(percent) +
         "%（按 " + HotkeyName(state_.hotkey) + " 取消）";
}

void ArchiveJobs::ShowProgress(uint64_t job, int percent) {
  if (job != job_ || !running_ || !window_) return;
  window_->SetText(kMacroStatus, ProgressText(percent));
}

void ArchiveJobs::Cancel() {
  if (running_) thread_.Stop();
}

void ArchiveJobs::Close() {
  window_ = nullptr;
  running_ = false;
  thread_.Stop();
}

void ArchiveJobs::Finish(uint64_t job, const ArchiveOutcome& outcome) {
  if (job != job_ || !running_ || !window_) return;
  running_ = false;
  ui::Window& window = *window_;
  window.SetText(kMacroStatus, status_before_);
  if (outcome.error == ArchiveError::kCancelled) {
    window.ShowMessage(std::string(kind_ == Kind::kExport ? kExportCancelled : kImportCancelled) +
                           path_,
                       ui::kMessageOk);
    return;
  }
  if (kind_ == Kind::kExport) {
    ReportExport(window, path_, outcome);
  } else {
    ReportImport(window, state_, path_, outcome);
  }
}

}  // namespace lansuo::app
