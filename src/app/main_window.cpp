/*
 * Runs the main window. Opening the form and handling its creation fills both lists, builds the
 * Dispatcher that starts and stops tasks, makes the tray icon and registers the hotkey. Later
 * events go to the list, menu and archive handlers. Each handled event is followed by UpdateTray,
 * so the tray's tip follows the current page's status label and its busy picture follows the
 * dispatcher. The dispatcher and tray exist only after kCreated, so the code that uses them checks
 * for null first. Closing the window and destroying this object both unregister the hotkey, close
 * the archive and stop the task.
 */
#include "app/main_window.h"

#include "app/main_form.h"
#include "app/script_lists.h"
#include "app/settings_window.h"
#include "app/tray.h"

namespace lansuo::app {

MainWindow::MainWindow(ui::Toolkit& toolkit, AppState& state, Hotkey& hotkey, Beeper& beeper,
                       TaskActions actions, Options options)
    : toolkit_(toolkit), state_(state), hotkey_(hotkey), beeper_(beeper),
      actions_(std::move(actions)), options_(std::move(options)) {}

MainWindow::~MainWindow() {
  // Unregistering first means no new OnHotkey is posted while the archive and the task are being
  // stopped.
  hotkey_.Unregister();
  archive_.Close();
  task_.Stop();
}

ui::Window* MainWindow::Open() {
  // Returns null when the toolkit cannot open the window, and main then exits with 1.
  return toolkit_.OpenWindow(
      MainForm(),
      [this](ui::Window& window, const ui::Event& event) {
        Handle(window, event);
        UpdateTray(window);  // a tick, a page chosen, a list refilled
      },
      nullptr, false);
}

void MainWindow::MakeTray(ui::Window& window) {
  tray_ = toolkit_.MakeTrayIcon(
      {.picture = TrayPictureBmp(false),
       .busy_picture = TrayPictureBmp(true),
       .items = {kTrayStopItem, kTrayShowItem, kSettingsItem},
       // The user stops a run with the hotkey, or from the menu with a
       // click of their own. A click of the run may arrive after its stop.
       .menu_allowed = [this] {
         // The menu is refused while the run reports a click of its own lately. With no such
         // callback, the menu is always allowed.
         return !(options_.run_clicked_lately && options_.run_clicked_lately());
       }},
      [this, &window](const std::string& item) { OnTrayItem(window, item); });
  // Status changes the dispatcher reports outside window events refresh the tray too.
  dispatcher_->OnStatusChanged([this, &window] { UpdateTray(window); });
  UpdateTray(window);
}

void MainWindow::UpdateTray(ui::Window& window) {
  // Before kCreated neither the tray nor the dispatcher exists, so nothing is updated.
  if (!tray_ || !dispatcher_) return;
  const char* status = nullptr;
  // A page outside the three leaves the tip empty.
  switch (window.CurrentPage(kTab)) {
    case kClickerPage: status = kClickerStatus; break;
    case kRecorderPage: status = kRecorderStatus; break;
    case kMacroPage: status = kMacroStatus; break;
    default: break;
  }
  const std::string tip = status ? window.Text(status) : std::string();
  // SetTip and SetBusy are called only on a change, tracked in tray_tip_ and tray_busy_.
  if (tip != tray_tip_) {
    tray_tip_ = tip;
    tray_->SetTip(tip);
  }
  if (dispatcher_->Busy() != tray_busy_) {
    tray_busy_ = dispatcher_->Busy();
    tray_->SetBusy(tray_busy_);
  }
}

void MainWindow::OnTrayItem(ui::Window& window, const std::string& item) {
  if (!dispatcher_) return;
  if (dispatcher_->Busy()) {
    // The window is hidden because something runs: both items stop it as
    // the hotkey does, which brings the window back.
    if (item == kTrayStopItem || item == kTrayShowItem) dispatcher_->OnHotkey();
  } else if (item == kTrayShowItem) {
    window.SetVisible("", true);
  } else if (item == kSettingsItem) {
    // Changed only while nothing runs: a run reads the choices as it starts.
    OpenSettingsWindow(toolkit_, &window, state_);
  }
}

void MainWindow::OnHotkey() {
  // An open menu holds the keyboard and would stay over what comes next.
  toolkit_.CloseMenus();
  // While an export or import runs, the hotkey only cancels it and the dispatcher sees nothing.
  if (archive_.Running()) {
    archive_.Cancel();
    return;
  }
  if (dispatcher_) dispatcher_->OnHotkey();
}

void MainWindow::Handle(ui::Window& window, const ui::Event& event) {
  switch (event.type) {
    case ui::EventType::kCreated:
      if (!options_.logo.empty()) window.SetPicture(kLogo, options_.logo);
      // The form's texts name F8; these name the key in use.
      window.SetText(kClickerStatus, state_.texts.clicker_idle);
      window.SetText(kRecorderStatus, state_.texts.recorder_idle);
      window.SetChecked(kFollowWindow, state_.follow_window);
      if (options_.show_disclaimer) {
        toolkit_.ShowMessage(kDisclaimerText, ui::kMessageOk, kDisclaimerTitle);
      }
      FillRecordingsList(window, state_);
      FillMacrosList(window, state_);
      // The dispatcher is built after the lists are filled and before MakeTray, which dereferences
      // dispatcher_ to register for status changes, so this order is needed.
      dispatcher_ = std::make_unique<Dispatcher>(toolkit_, window, state_, beeper_, hotkey_,
                                                 task_, actions_);
      MakeTray(window);
      for (const std::string& problem : options_.start_problems) {
        window.ShowMessage(problem, ui::kMessageOk | ui::kMessageErrorIcon);
      }
      // The hotkey arrives on its own thread: queue it to the UI thread.
      if (const HotkeyRegistration registered = hotkey_.Register(
              state_.hotkey, [this] { toolkit_.Post([this] { OnHotkey(); }); });
          !registered) {
        using Refusal = HotkeyRegistration::Refusal;
        // kNoSuchKey maps to the missing-key text and kTaken to the taken text. Any other refusal
        // shows the unavailable text.
        const Refusal why = registered.refusal;
        window.ShowMessage(why == Refusal::kNoSuchKey ? state_.texts.hotkey_missing
                           : why == Refusal::kTaken   ? state_.texts.hotkey_taken
                                                      : state_.texts.hotkey_unavailable,
                           ui::kMessageOk);
      }
      return;
    case ui::EventType::kPictureReleased:
      if (event.control == kLogo) {
        // The logo is disabled while OpenUrl runs and enabled again once it returns.
        window.SetEnabled(kLogo, false);
        toolkit_.OpenUrl(kHomePage);
        window.SetEnabled(kLogo, true);
      }
      return;
    case ui::EventType::kCheckChanged:
      if (event.control == kRecordingsList) {
        // Only a value of 1 counts as checked; any other value is passed as unchecked.
        OnRecordingCheckChanged(window, state_, event.row, event.value == 1);
      } else if (event.control == kMacrosList) {
        OnMacroCheckChanged(window, state_, event.row, event.value == 1);
      }
      return;
    case ui::EventType::kDoubleClicked:
      // A double click on either list opens that list's popup menu.
      if (event.control == kRecordingsList) window.PopupMenu(kRecordingMenu);
      if (event.control == kMacrosList) window.PopupMenu(kMacroMenu);
      return;
    case ui::EventType::kMenuItem:
      OnMenuItem(window, event.text);
      return;
    case ui::EventType::kClosed:
      // Nothing may go on injecting input once the window is gone.
      if (dispatcher_) dispatcher_->RememberTick(window);
      // Dropping the tray first means its menu callback, which holds a reference to this window,
      // cannot run during the teardown that follows.
      tray_.reset();
      archive_.Close();
      task_.Stop();
      hotkey_.Unregister();
      return;
    default:
      return;
  }
}

void MainWindow::OnMenuItem(ui::Window& window, const std::string& item) {
  if (item == kDeleteRecordingItem) {
    DeleteRecording(window, state_);
  } else if (item == kDeleteMacroItem) {
    DeleteMacro(window, state_);
  } else if (item == kExportMacroItem) {
    archive_.Export(window);
  } else if (item == kImportMacroItem) {
    archive_.Import(window);
  } else if (item == kSettingsItem) {
    // Settings open here only when nothing runs, the same rule the tray menu keeps.
    if (!dispatcher_ || !dispatcher_->Busy()) OpenSettingsWindow(toolkit_, &window, state_);
  } else if (item == kRefreshMacrosItem) {
    FillMacrosList(window, state_);
  } else if (item == kCreateMacroItem) {
    if (!options_.open_editor) return;
    // The window is hidden while the editor is open, and the macro list is refilled after
    // open_editor returns, so a macro it created shows up.
    window.SetVisible("", false);
    options_.open_editor(window, "");
    FillMacrosList(window, state_);
    window.SetVisible("", true);
  } else if (item == kEditMacroItem) {
    const std::string macro = ScriptNameAt(window, kMacrosList, window.SelectedRow(kMacrosList));
    // An empty name is taken as no selected macro. Unlike creating, editing does not refill the
    // list afterwards.
    if (macro.empty()) {
      window.ShowMessage(kSelectMacroToEdit, ui::kMessageOk);
    } else if (options_.open_editor) {
      options_.open_editor(window, macro);
    }
  }
}

}  // namespace lansuo::app
