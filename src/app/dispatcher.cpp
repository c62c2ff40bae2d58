#include "app/dispatcher.h"

#include "app/clicker.h"
#include "app/main_form.h"
#include "app/script_lists.h"

namespace lansuo::app {

void Dispatcher::Set(const char* label, const char* text, uint32_t colour) {
  window_.SetText(label, text);
  window_.SetColour(label, colour);
}

void Dispatcher::Hide() { window_.SetVisible("", false); }
void Dispatcher::Show() { window_.SetVisible("", true); }
void Dispatcher::Beep() { beeper_.Beep(kBeepFrequency, kBeepMilliseconds); }

void Dispatcher::OnHotkey() {
  switch (window_.CurrentPage(kTab)) {
    case kClickerPage: {
      if (window_.Text(kClickerStatus) == kClickerIdle) {
        // The interval is read here, on the UI thread, and handed over.
        int32_t interval = ReadClickInterval(window_.Text(kIntervalBox));
        Hide();
        Set(kClickerStatus, kClickerRunning, ui::kRed);
        Beep();
        task_.Start([this, interval](std::stop_token stop) { actions_.clicker(interval, stop); });
      } else {
        Beep();
        Set(kClickerStatus, kClickerIdle, ui::kDarkGreen);
        task_.Stop();
        Show();
      }
      return;
    }
    case kRecorderPage: {
      const std::string status = window_.Text(kRecorderStatus);
      if (status == kRecorderIdle) {
        Hide();
        Beep();
        Set(kRecorderStatus, kRecorderRecording, ui::kRed);
        actions_.start_recording();
      } else if (status == kRecorderRecording) {
        Beep();
        TaskActions::Written written = actions_.stop_recording();
        Set(kRecorderStatus, kRecorderIdle, ui::kDarkGreen);
        FillRecordingsList(window_, state_);
        Show();
        if (!written.ok) {
          window_.ShowMessage(kRecordingWriteFailed + written.path,
                              ui::kMessageOk | ui::kMessageErrorIcon);
        }
      } else if (status == kRecorderReady) {
        std::string name = ScriptNameAt(window_, kRecordingsList, state_.checked_row);
        Hide();
        Beep();
        Set(kRecorderStatus, kRecorderReplaying, ui::kRed);
        task_.Start([this, name](std::stop_token stop) { actions_.replay(name, stop); });
      } else if (status == kRecorderReplaying) {
        Beep();
        task_.Stop();
        Set(kRecorderStatus, kRecorderReady, ui::kBlue);
        Show();
      }
      return;
    }
    case kMacroPage: {
      const std::string status = window_.Text(kMacroStatus);
      if (status == kMacroReady) {
        std::string name = ScriptNameAt(window_, kMacrosList, state_.checked_row);
        Hide();
        Beep();
        Set(kMacroStatus, kMacroRunning, ui::kRed);
        task_.Start([this, name](std::stop_token stop) { actions_.run_macro(name, stop); });
      } else if (status == kMacroRunning) {
        Beep();
        Set(kMacroStatus, kMacroReady, ui::kDarkGreen);
        task_.Stop();
        Show();
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace lansuo::app
