#include "app/dispatcher.h"

#include "app/clicker.h"
#include "app/follow_window.h"
#include "app/main_form.h"
#include "app/script_lists.h"
#include "base/files.h"
#include "base/folders.h"

namespace lansuo::app {
namespace {

std::string WithReason(const std::string& text, const std::error_code& error) {
  return text + "（" + ReasonTextChinese(error) + "）";
}

}  // namespace

void Dispatcher::Set(const char* label, const std::string& text, uint32_t colour, Activity now) {
  window_.SetText(label, text);
  window_.SetColour(label, colour);
  busy_ = now == kRuns;
  if (status_changed_) status_changed_();
}

void Dispatcher::Hide() { window_.SetVisible("", false); }
void Dispatcher::Show() { window_.SetVisible("", true); }
void Dispatcher::Beep() { beeper_.Beep(kBeepFrequency, kBeepMilliseconds); }

void Dispatcher::StartTask(std::function<void(std::stop_token)> body) {
  hotkey_.SetAnyModifiers(true);
  const uint64_t id = ++task_id_;
  if (actions_.watch_takeover) {
    takeover_ = actions_.watch_takeover(
        [this, id] { toolkit_.Post([this, id] { OnTakeover(id); }); });
  }
  task_.Start(std::move(body));
}

void Dispatcher::StopTask() {
  takeover_.reset();
  task_.Stop();
  hotkey_.SetAnyModifiers(false);
}

void Dispatcher::OnTakeover(uint64_t task) {
  if (task != task_id_ || !takeover_ || !busy_) return;  // stopped meanwhile
  OnHotkey();
}

void Dispatcher::StartScript(
    int page, const std::string& name,
    const std::function<RunStart(const std::string&, std::stop_token)>& run) {
  RememberTick(window_);
  StartTask([this, page, name, run, id = ++run_](std::stop_token stop) {
    RunStart start = run(name, stop);
    // Only a run that ended by itself reports; a stopped one has nothing to say.
    if (!start.read && !stop.stop_requested()) {
      toolkit_.Post([this, id, page, start] { OnScriptUnreadable(id, page, start); });
    }
    if (start.miss.missed && !stop.stop_requested()) {
      toolkit_.Post([this, id, page, start] { OnAnchorMissed(id, page, start); });
    }
  });
}

void Dispatcher::OnClickerDone(uint64_t run) {
  const StatusTexts& texts = state_.texts;
  if (run != run_ || window_.Text(kClickerStatus) != texts.clicker_running) return;
  StopTask();
  Beep();
  Set(kClickerStatus, texts.clicker_idle, ui::kDarkGreen, kStopped);
  Show();
}

void Dispatcher::RememberTick(ui::Window& window) {
  const bool on = window.Checked(kFollowWindow);
  if (on == state_.follow_window) return;
  state_.follow_window = on;
  RememberFollowWindow(state_.data_root, on);
}

void Dispatcher::OnAnchorMissed(uint64_t run, int page, const RunStart& start) {
  EndRunWithError(run, page, AnchorMissMessage(start.miss, state_.anchor_wait_ms));
}

void Dispatcher::OnScriptUnreadable(uint64_t run, int page, const RunStart& start) {
  EndRunWithError(run, page, WithReason(kScriptUnreadable + start.path, start.read.error));
}

void Dispatcher::EndRunWithError(uint64_t run, int page, const std::string& message) {
  const StatusTexts& texts = state_.texts;
  const bool recorder = page == kRecorderPage;
  const char* status = recorder ? kRecorderStatus : kMacroStatus;
  const std::string& running = recorder ? texts.recorder_replaying : texts.macro_running;
  if (run != run_ || window_.Text(status) != running) return;  // stopped meanwhile
  StopTask();
  Set(status, recorder ? texts.recorder_ready : texts.macro_ready,
      recorder ? ui::kBlue : ui::kDarkGreen, kStopped);
  Show();
  window_.ShowMessage(message, ui::kMessageOk | ui::kMessageErrorIcon);
}

void Dispatcher::SaveTakeElsewhere(const RecordingSaved& saved) {
  std::string failed = WithReason(kRecordingWriteFailed + saved.path, saved.result.error);
  for (;;) {
    if (window_.ShowMessage(failed + "\n" + kSaveTakeElsewhere,
                            ui::kMessageOkCancel | ui::kMessageErrorIcon) != ui::kAnswerOk) {
      return;
    }
    const std::string path = toolkit_.ChooseSaveFile(
        &window_, kSaveTakeTitle, kSaveTakeFilter, toolkit_.DesktopFolder() + "/" + saved.name +
                                                       kScriptExtension);
    if (path.empty()) return;
    const IoResult written = WriteFileAtomic(path, saved.unsaved);
    if (written) return;
    failed = WithReason(kRecordingWriteFailed + path, written.error);
  }
}

void Dispatcher::OnHotkey() {
  const StatusTexts& texts = state_.texts;
  switch (window_.CurrentPage(kTab)) {
    case kClickerPage: {
      if (window_.Text(kClickerStatus) == texts.clicker_idle) {
        // The interval is read here, on the UI thread, and handed over.
        int32_t interval = ReadClickInterval(window_.Text(kIntervalBox));
        Hide();
        Set(kClickerStatus, texts.clicker_running, ui::kRed, kRuns);
        Beep();
        StartTask([this, interval, id = ++run_](std::stop_token stop) {
          actions_.clicker(interval, stop);
          // A clicker that ended by itself (its count of clicks done) is idle again.
          if (!stop.stop_requested()) toolkit_.Post([this, id] { OnClickerDone(id); });
        });
      } else {
        Beep();
        Set(kClickerStatus, texts.clicker_idle, ui::kDarkGreen, kStopped);
        StopTask();
        Show();
      }
      return;
    }
    case kRecorderPage: {
      const std::string status = window_.Text(kRecorderStatus);
      if (status == texts.recorder_idle) {
        // Found out now, not after the user has performed the whole take.
        const std::string folder = RecordingsFolder(state_.data_root);
        IoResult writable = CreateFolderPath(folder);
        if (writable) writable = CheckWritableFolder(folder);
        if (!writable &&
            window_.ShowMessage(WithReason(kRecordingFolderUnwritable + folder, writable.error) +
                                    "\n" + kRecordAnyway,
                                ui::kMessageOkCancel | ui::kMessageErrorIcon) != ui::kAnswerOk) {
          return;
        }
        Hide();
        Beep();
        // The status says "recording" only once the hooks watch.
        if (const HooksStarted hooks = actions_.start_recording(); !hooks.watching) {
          Show();
          window_.ShowMessage(hooks.reason.empty()
                                  ? std::string(kRecordingHooksFailed)
                                  : kRecordingHooksFailed + ("\n" + hooks.reason),
                              ui::kMessageOk | ui::kMessageErrorIcon);
          return;
        }
        Set(kRecorderStatus, texts.recorder_recording, ui::kRed, kRuns);
        hotkey_.SetAnyModifiers(true);
      } else if (status == texts.recorder_recording) {
        Beep();
        const RecordingSaved saved = actions_.stop_recording();
        hotkey_.SetAnyModifiers(false);
        Set(kRecorderStatus, texts.recorder_idle, ui::kDarkGreen, kStopped);
        FillRecordingsList(window_, state_);
        Show();
        if (!saved.written) SaveTakeElsewhere(saved);
      } else if (status == texts.recorder_ready) {
        // The ticked recording; a page whose tick is gone has nothing to run.
        std::string name =
            ScriptNameAt(window_, kRecordingsList, TickedRow(window_, kRecordingsList));
        if (name.empty()) {
          Set(kRecorderStatus, texts.recorder_idle, ui::kDarkGreen, kStopped);
          return;
        }
        Hide();
        Beep();
        Set(kRecorderStatus, texts.recorder_replaying, ui::kRed, kRuns);
        StartScript(kRecorderPage, name, actions_.replay);
      } else if (status == texts.recorder_replaying) {
        Beep();
        StopTask();
        Set(kRecorderStatus, texts.recorder_ready, ui::kBlue, kStopped);
        Show();
      }
      return;
    }
    case kMacroPage: {
      const std::string status = window_.Text(kMacroStatus);
      if (status == texts.macro_ready) {
        std::string name = ScriptNameAt(window_, kMacrosList, TickedRow(window_, kMacrosList));
        if (name.empty()) {
          Set(kMacroStatus, kMacroNone, ui::kDarkGreen, kStopped);
          return;
        }
        Hide();
        Beep();
        Set(kMacroStatus, texts.macro_running, ui::kRed, kRuns);
        StartScript(kMacroPage, name, actions_.run_macro);
      } else if (status == texts.macro_running) {
        Beep();
        Set(kMacroStatus, texts.macro_ready, ui::kDarkGreen, kStopped);
        StopTask();
        Show();
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace lansuo::app
