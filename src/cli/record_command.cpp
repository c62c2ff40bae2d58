#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "base/files.h"
#include "base/unique_name.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/stop_requests.h"
#include "cli/usage.h"
#include "platform/desktop.h"
#include "platform/system_clock.h"
#include "record/hook_registry.h"
#include "record/record_buffer.h"
#include "record/recording.h"

namespace lansuo::cli {
namespace {


// The folder the file goes into, as given ("." for a bare name).
std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// Where a take goes when its own file cannot be written: the system's
// temporary folder ($TMPDIR, else /tmp; on Windows %TEMP%), under a fresh name.
std::string FallbackPath() {
  std::error_code error;
  const std::u8string tmp = std::filesystem::temp_directory_path(error).u8string();
  std::string folder(tmp.begin(), tmp.end());
  if (error || folder.empty() || !IsFolder(folder)) folder = "/tmp";
  return folder + "/lansuo-recording-" + UniqueName() + ".l";
}

// Writes the take to `out_path`, else to the fallback place. The answer is
// the failure line's text, empty when `out_path` was written.
std::string SaveTake(const std::string& out_path, const std::string& bytes) {
  const IoResult written = WriteFileAtomic(out_path, bytes);
  if (written) return {};
  const std::string failed = "cannot write " + out_path + " (" + ReasonText(written.error) + ")";
  const std::string fallback = FallbackPath();
  const IoResult saved = WriteFileAtomic(fallback, bytes);
  if (!saved) {
    return failed + " nor " + fallback + " (" + ReasonText(saved.error) +
           "); the recording is lost";
  }
  return failed + "; the recording was written to " + fallback + " instead";
}

}  // namespace

int Record(const std::vector<std::string>& words, const Context& context) {
  std::string error;
  auto args = ParseArgs(words, OptionsOf("record"), &error);
  if (!args || args->positional.size() != 1) {
    PrintUsage(std::cerr, args ? "record needs one OUT.l" : "record: " + error);
    return kExitUsage;
  }
  const std::string& out_path = args->positional[0];
  // Found out now rather than after the user has performed the whole take:
  // a file is made in the folder (and removed again) before anything is
  // recorded.
  if (IsFolder(out_path)) return Failure("cannot write " + out_path + ": it is a folder");
  if (!IsFolder(FolderOf(out_path))) {
    return Failure("cannot write " + out_path + ": the folder " + FolderOf(out_path) +
                   " does not exist");
  }
  if (const IoResult writable = CheckWritableFolder(FolderOf(out_path)); !writable) {
    return Failure("cannot write " + out_path + ": " + ReasonText(writable.error));
  }

  auto hooks = OpenDesktopInputHooks(&error);
  if (!hooks) return Failure(error);
  std::stop_source stop;
  auto stops = StartLiveStops(stop, context, false, &error);
  if (!stops) return Failure(error);
  StopRequests signals(stop);

  SystemClock clock;
  RecordBuffer buffer(clock);
  HookRegistry registry(*hooks);
  // The anchors of the presses, written beside OUT.l (OUT.l.anchors).
  std::string anchor_error;
  auto anchor_screen = OpenDesktopScreen(&anchor_error);
  auto top_windows = OpenDesktopTopWindows(&anchor_error);
  std::optional<AnchorTaker> anchors;
  if (anchor_screen) anchors.emplace(*anchor_screen, top_windows.get());
  const RecordingStarted started =
      StartRecording(buffer, registry, stops->key, anchors ? &*anchors : nullptr);
  if (!started.mouse || !started.keyboard) {
    const std::string reason = hooks->InstallError();
    registry.RemoveMouseHook();
    registry.RemoveKeyboardHook();
    return Failure("cannot watch the input of " + DesktopName() +
                   (reason.empty() ? "" : ": " + reason));
  }
  std::cerr << "recording; press " << HotkeyName(stops->key) << " to stop" << std::endl;
  signals.Wait();

  // The hooks are gone before the buffer is taken; the key that stopped the
  // recording is not in it (RecordKeyEvent leaves the hotkey out).
  registry.RemoveMouseHook();
  registry.RemoveKeyboardHook();
  stops->hotkey->Unregister();
  // What was recorded until the display went away is kept like any take.
  const std::string failed = SaveTake(out_path, buffer.TakeEnciphered());
  if (anchors && failed.empty()) {
    const IoResult written = WriteAnchors(out_path, anchors->Finish());
    if (!written) {
      std::cerr << "lansuo-cli: warning: cannot write " << AnchorsPathOf(out_path) << " ("
                << ReasonText(written.error) << "); the recording replays without anchors"
                << std::endl;
    }
  }
  if (DesktopLost()) {
    return Failure(DesktopLostMessage() + "; " +
                   (failed.empty() ? "the recording so far was written to " + out_path : failed));
  }
  if (!failed.empty()) return Failure(failed);
  return kExitOk;
}

}  // namespace lansuo::cli
