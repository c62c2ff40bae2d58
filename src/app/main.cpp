// lansuo: the desktop program. Start-up in its fixed order: the toolkit, the
// process-wide objects, the data folders, the main window, the event loop.
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/clicker.h"
#include "app/follow_window.h"
#include "app/logo.h"
#include "app/main_form.h"
#include "app/main_window.h"
#include "app/run_choices.h"
#include "app/start_messages.h"
#include "app/tray.h"
#include "base/command_line.h"
#include "base/files.h"
#include "base/folders.h"
#include "base/settings.h"
#include "editor/macro_editor.h"
#include "exec/clicker_loop.h"
#include "exec/executor.h"
#include "exec/picture_search.h"
#include "exec/random_source.h"
#include "exec/user_takeover.h"
#include "platform/desktop.h"
#include "platform/hotkey_chord.h"
#include "platform/stand_ins.h"
#include "platform/system_clock.h"
#include "record/record_buffer.h"
#include "record/recording.h"
#include "ui/toolkit_factory.h"

namespace {

using namespace lansuo;

template <typename T, typename Fallback>
std::unique_ptr<T> OrFallback(std::unique_ptr<T> piece, const std::string& error) {
  if (piece) return piece;
  app::SayAtStart(app::StartMessage::kWarning, "lansuo: " + error + "\n");
  return std::make_unique<Fallback>();
}

struct Options {
  std::string data_root;
  bool accept_disclaimer = false;
  std::optional<HotkeyChord> hotkey;  // --hotkey, else the remembered key
};

constexpr int kGoOn = -1;

// kGoOn, or the exit code when the program ends here (--help, wrong usage).
int ParseOptions(const std::vector<std::string>& words, Options& options) {
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "--data-root" && i + 1 < words.size()) {
      options.data_root = words[++i];
    } else if (words[i] == "--hotkey") {
      options.hotkey = i + 1 < words.size() ? ParseHotkey(words[++i]) : std::nullopt;
      if (!options.hotkey) {
        const std::string given =
            i < words.size() && words[i] != "--hotkey" ? words[i] : "needs a key";
        app::SayAtStart(app::StartMessage::kUsageError,
                        "lansuo: --hotkey " + given + ": " + kHotkeyNamesAccepted + "\n");
        return 2;
      }
    } else if (words[i] == "--accept-disclaimer") {
      options.accept_disclaimer = true;
    } else if (words[i] == "--help") {
      app::SayAtStart(
          app::StartMessage::kHelp,
          "usage: lansuo [--data-root DIR] [--hotkey KEY] [--accept-disclaimer]\n"
          "  --data-root DIR      keep recordings and macros in DIR (default: soft_data\n"
          "                       beside the program)\n"
          "  --hotkey KEY         the key that starts and stops (default: the one chosen\n"
          "                       last, remembered in DIR/settings.ini, else F8): F1..F24,\n"
          "                       Pause, ScrollLock, A..Z, 0..9, ... after any of Ctrl+,\n"
          "                       Alt+, Shift+ (for example F9, Ctrl+Shift+F8)\n"
          "  --accept-disclaimer  do not show the disclaimer at start\n");
      return 0;
    }
  }
  return kGoOn;
}

// The key chosen now is remembered for the next start; without one, the
// remembered key (F8 when none is, or when the settings cannot be read).
HotkeyChord ChooseHotkey(const Options& options, const std::string& data_root) {
  std::string warning;
  const HotkeyChord remembered = RememberedHotkey(data_root, &warning);
  if (!options.hotkey) {
    if (!warning.empty()) app::SayAtStart(app::StartMessage::kWarning, "lansuo: " + warning + "\n");
    return remembered;
  }
  if (*options.hotkey != remembered || !warning.empty() || !IsFile(SettingsPath(data_root))) {
    if (const IoResult written = RememberHotkey(data_root, *options.hotkey); !written) {
      app::SayAtStart(app::StartMessage::kWarning, "lansuo: cannot remember the hotkey in " +
                                                       SettingsPath(data_root) + " (" +
                                                       ReasonText(written.error) + ")\n");
    }
  }
  return *options.hotkey;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // Read before the toolkit takes its own options out of argv.
  if (const int exit_code = ParseOptions(CommandLineWords(argc, argv), options);
      exit_code != kGoOn) {
    return exit_code;
  }

  // The window needs the desktop; without it the toolkit could abort with a
  // core dump instead of saying so.
  if (ui::ToolkitNeedsDesktop()) {
    std::string desktop_error;
    if (!CheckDesktop(&desktop_error)) {
      app::SayAtStart(app::StartMessage::kUsageError, "lansuo: " + desktop_error + "\n");
      return 1;
    }
  }

  // 1. The toolkit.
  const std::unique_ptr<ui::Toolkit> toolkit_piece = ui::MakeToolkit(argc, argv);
  ui::Toolkit& toolkit = *toolkit_piece;

  // 2. The process-wide objects: the desktop's pieces and the record buffer.
  std::string error;
  auto sink = OrFallback<InputSink, NoInput>(OpenDesktopInputSink(&error), error);
  auto hooks = OrFallback<InputHooks, NoHooks>(OpenDesktopInputHooks(&error), error);
  auto hotkey = OrFallback<Hotkey, NoHotkey>(OpenDesktopHotkey(&error), error);
  auto screen = OrFallback<Screen, NoScreen>(OpenDesktopScreen(&error), error);
  auto beeper = MakeDesktopBeeper();
  SystemClock record_clock;
  RecordBuffer record_buffer(record_clock);
  HookRegistry hook_registry(*hooks);
  // The anchors of a take (record/anchor_taker.h), read on connections of
  // their own; without a screen a take keeps none.
  std::string anchor_error;
  auto anchor_screen = OpenDesktopScreen(&anchor_error);
  auto top_windows = OpenDesktopTopWindows(&anchor_error);
  std::unique_ptr<AnchorTaker> anchor_taker;
  if (anchor_screen) anchor_taker = std::make_unique<AnchorTaker>(*anchor_screen, top_windows.get());

  // 3. The data folders.
  app::AppState state;
  state.data_root = options.data_root.empty() ? DefaultDataRoot() : options.data_root;
  std::vector<std::string> start_problems;
  for (const std::string& folder :
       {state.data_root, RecordingsFolder(state.data_root), MacrosFolder(state.data_root)}) {
    if (IoResult made = CreateFolderPath(folder); !made) {
      start_problems.push_back(std::string(app::kDataFolderFailed) + folder + "（" +
                               ReasonTextChinese(made.error) + "）");
      break;  // the folders below it fail for the same reason
    }
  }
  // Temporary files of writes that a crash or a kill cut short.
  RemoveStaleTemporaryFilesUnder(state.data_root);
  state.UseHotkey(ChooseHotkey(options, state.data_root));
  const app::FollowWindowChoice follow = app::RememberedFollowWindow(state.data_root);
  state.follow_window = follow.on;
  state.anchor_wait_ms = follow.wait_ms;
  state.choices = app::RememberedChoices(state.data_root);

  // What F8 starts. Each run gets its own clock and random draws, and sends
  // through OwnClicks, so that its clicks on the tray icon open no menu.
  SystemClock own_clicks_clock;
  app::OwnClicks own_clicks(*sink, own_clicks_clock);
  app::TaskActions actions;
  // The settings window's choices as they were when F8 started the run, and
  // the run's one seed for every draw it makes.
  auto timing = [&](uint64_t seed) {
    RunTiming chosen = state.choices.timing;
    chosen.seed = seed;
    return chosen;
  };
  actions.clicker = [&](int32_t interval, std::stop_token stop) {
    SystemClock clock;
    RunClicker(own_clicks, clock, *screen, interval, state.choices.clicker,
               timing(std::random_device{}()), stop);
  };
  // "跟随窗口" as ticked when F8 started the run (read on the UI thread
  // before this thread began).
  auto anchored = [&] {
    return AnchoredReplay{.on = state.follow_window, .wait_ms = state.anchor_wait_ms,
                          .windows = top_windows.get()};
  };
  actions.replay = [&](const std::string& name, std::stop_token stop) {
    SystemClock clock;
    const uint64_t seed = std::random_device{}();
    SeededRandom random(seed);
    return ReplayCheckedRecording(RunSetup{own_clicks, clock, *screen, random, state.data_root, stop,
                                           ImagePictureSearch(), anchored(), nullptr, timing(seed)},
                                  name);
  };
  actions.run_macro = [&](const std::string& name, std::stop_token stop) {
    SystemClock clock;
    const uint64_t seed = std::random_device{}();
    SeededRandom random(seed);
    return RunCheckedMacro(RunSetup{own_clicks, clock, *screen, random, state.data_root, stop,
                                    ImagePictureSearch(), anchored(), nullptr, timing(seed)},
                           name);
  };
  // "用户接管时停止" as chosen when the run starts.
  actions.watch_takeover = [&](std::function<void()> on_takeover) -> std::shared_ptr<void> {
    if (!state.choices.stop_on_user_input) return nullptr;
    std::string watch_error;
    return TakeoverWatch::Start(OpenDesktopUserInput(&watch_error), state.hotkey,
                                std::move(on_takeover), &watch_error);
  };
  actions.start_recording = [&] {
    const RecordingStarted started = StartRecording(record_buffer, hook_registry, state.hotkey, anchor_taker.get());
    if (started.mouse && started.keyboard) return app::HooksStarted{};
    const std::string reason = hooks->InstallError();
    hook_registry.RemoveMouseHook();
    hook_registry.RemoveKeyboardHook();
    return app::HooksStarted{.watching = false, .reason = reason};
  };
  actions.stop_recording = [&] {
    return StopRecording(record_buffer, hook_registry, state.data_root, anchor_taker.get());
  };

  // 4. The main window, then the event loop until it closes.
  app::MainWindow main_window(toolkit, state, *hotkey, *beeper, std::move(actions),
                              {.show_disclaimer = !options.accept_disclaimer,
                               .open_editor =
                                   [&](ui::Window& owner, const std::string& macro) {
                                     editor::MacroEditorWindow editor(
                                         toolkit, *screen, ImagePictureSearch(), state.data_root);
                                     editor.Open(&owner, macro);
                                   },
                               .logo = app::LogoBmp(),
                               .start_problems = std::move(start_problems),
                               .run_clicked_lately = [&] { return own_clicks.ClickedLately(); }});
  if (!main_window.Open()) return 1;
  return toolkit.Run();
}
