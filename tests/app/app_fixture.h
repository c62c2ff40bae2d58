#pragma once

#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_form.h"
#include "app/main_window.h"
#include "base/files.h"
#include "base/folders.h"
#include "fakes/fake_toolkit.h"
#include "support/temp_dir.h"

namespace lansuo::testing {

class RecordingBeeper : public Beeper {
 public:
  void Beep(int frequency_hz, int duration_ms) override {
    beeps.push_back({frequency_hz, duration_ms});
    if (log) log->push_back("beep");
  }
  std::vector<std::pair<int, int>> beeps;
  std::vector<std::string>* log = nullptr;
};

class ManualHotkey : public Hotkey {
 public:
  using Hotkey::Register;
  HotkeyRegistration Register(const HotkeyChord& chord, std::function<void()> on_press) override {
    key = chord;
    if (refusal != HotkeyRegistration::Refusal::kNone) return {refusal};
    press = std::move(on_press);
    return {};
  }
  void Unregister() override { press = nullptr; }
  void SetAnyModifiers(bool on) override { any_modifiers = on; }
  std::function<void()> press;
  bool any_modifiers = false;
  // Why the key cannot be had (kTaken: another program holds it).
  HotkeyRegistration::Refusal refusal = HotkeyRegistration::Refusal::kNone;
  HotkeyChord key;     // the key last asked for
};

// The main window on the fake toolkit, over a data folder of its own, with
// task actions that log what they are given.
struct AppFixture {
  TempDir dir;
  FakeToolkit toolkit;
  app::AppState state;
  RecordingBeeper beeper;
  ManualHotkey hotkey;
  std::vector<std::string> started;  // "clicker 25", "replay NAME", "macro NAME", "record"
  bool write_ok = true;
  bool hooks_refused = false;  // the recording's hooks cannot be installed
  bool clicker_ends = false;   // the clicker returns at once, as one that did its count
  std::string unreadable;  // when set, every replay and macro run fails to read this path
  // When set, every replay and macro run stops at once at this press.
  std::optional<AnchorMiss> anchor_miss;
  std::vector<bool> follow_seen;  // "跟随窗口" as each replay and macro run saw it
  // Whether runs watch the user's input; the watch's call when the user takes
  // over, and how many watches are alive.
  bool watch_user = false;
  std::function<void()> take_over;
  std::shared_ptr<int> watches = std::make_shared<int>(0);
  std::unique_ptr<app::MainWindow> main;
  FakeWindow* window = nullptr;

  AppFixture() {
    state.data_root = dir / "soft_data";
    CreateFolderPath(RecordingsFolder(state.data_root));
    CreateFolderPath(MacrosFolder(state.data_root));
  }

  void AddRecording(const std::string& name) {
    WriteFileAtomic(RecordingsFolder(state.data_root) + "/" + name, "");
  }
  void AddMacro(const std::string& name) {
    CreateFolderPath(MacroFolder(state.data_root, name) + "/Pic");
  }

  // Each task logs what it was started with, then waits for its stop. The
  // log is read after the stop, which joins the task thread.
  app::TaskActions Actions() {
    auto run = [this](std::string what, std::stop_token stop) {
      started.push_back(std::move(what));
      while (!stop.stop_requested()) std::this_thread::yield();
    };
    app::TaskActions actions;
    actions.clicker = [this, run](int32_t interval, std::stop_token stop) {
      if (clicker_ends) {
        started.push_back("clicker " + std::to_string(interval));
        return;
      }
      run("clicker " + std::to_string(interval), stop);
    };
    // A script the fixture cannot read ends its run at once, as the real one does.
    auto run_script = [this, run](std::string what, std::stop_token stop) {
      follow_seen.push_back(state.follow_window);
      if (anchor_miss) {
        started.push_back(std::move(what));
        return RunStart{.started = true, .miss = *anchor_miss};
      }
      if (!unreadable.empty()) {
        started.push_back(std::move(what));
        return RunStart{.started = false, .path = unreadable,
                        .read = std::make_error_code(std::errc::permission_denied)};
      }
      run(std::move(what), stop);
      return RunStart{.started = true};
    };
    actions.replay = [run_script](const std::string& name, std::stop_token stop) {
      return run_script("replay " + name, stop);
    };
    actions.run_macro = [run_script](const std::string& name, std::stop_token stop) {
      return run_script("macro " + name, stop);
    };
    actions.watch_takeover = [this](std::function<void()> on_takeover) -> std::shared_ptr<void> {
      if (!watch_user) return nullptr;
      take_over = std::move(on_takeover);
      ++*watches;
      return std::shared_ptr<void>(new int(0), [alive = watches](void* watch) {
        delete static_cast<int*>(watch);
        --*alive;
      });
    };
    actions.start_recording = [this] {
      started.push_back("record");
      return hooks_refused ? app::HooksStarted{.watching = false, .reason = "no RECORD"}
                           : app::HooksStarted{};
    };
    actions.stop_recording = [this] {
      started.push_back("stop record");
      RecordingSaved saved;
      saved.name = "0123456789ABC";
      saved.path = RecordingsFolder(state.data_root) + "/0123456789ABC.l";
      saved.result = write_ok ? IoResult() : IoResult(std::make_error_code(std::errc::no_space_on_device));
      saved.written = write_ok;
      if (write_ok) {
        WriteFileAtomic(saved.path, "");
      } else {
        saved.unsaved = "the take";
      }
      return saved;
    };
    return actions;
  }

  void Open(app::MainWindow::Options options = {.show_disclaimer = false}) {
    main = std::make_unique<app::MainWindow>(toolkit, state, hotkey, beeper, Actions(), options);
    main->Open();
    window = toolkit.LastWindow();
    beeper.log = &window->log;
  }

  // F8 as the user presses it: the hotkey thread posts, the UI thread runs.
  void PressF8() {
    ASSERT_TRUE(hotkey.press) << "F8 is not registered";
    hotkey.press();
    toolkit.RunPosted();
  }
};

}  // namespace lansuo::testing
