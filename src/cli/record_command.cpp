#include <filesystem>
#include <iostream>

#include "base/files.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/stop_requests.h"
#include "cli/usage.h"
#include "platform/system_clock.h"
#include "platform/x11/x11_platform.h"
#include "record/hook_registry.h"
#include "record/record_buffer.h"
#include "record/recording.h"

namespace lansuo::cli {
namespace {

constexpr const char* kRecordingLine = "recording; press F8 to stop";

// The folder the file goes into, as given ("." for a bare name).
std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

}  // namespace

int Record(const std::vector<std::string>& words, const Context&) {
  std::string error;
  auto args = ParseArgs(words, {}, {}, error);
  if (!args || args->positional.size() != 1) {
    PrintUsage(std::cerr, args ? "record needs one OUT.l" : "record: " + error);
    return kExitUsage;
  }
  const std::string& out_path = args->positional[0];
  // Found out now rather than after the user has played the whole recording.
  if (IsFolder(out_path)) return Failure("cannot write " + out_path + ": it is a folder");
  if (!IsFolder(FolderOf(out_path))) {
    return Failure("cannot write " + out_path + ": the folder " + FolderOf(out_path) +
                   " does not exist");
  }

  auto hooks = OpenX11InputHooks("", &error);
  if (!hooks) return Failure(error);
  std::stop_source stop;
  auto hotkey = StopOnF8(stop, error);
  if (!hotkey) return Failure(error);
  StopRequests signals(stop);

  SystemClock clock;
  RecordBuffer buffer(clock);
  HookRegistry registry(*hooks);
  const RecordingStarted started = StartRecording(buffer, registry);
  if (!started.mouse || !started.keyboard) {
    registry.RemoveMouseHook();
    registry.RemoveKeyboardHook();
    return Failure("cannot watch the input of the X display");
  }
  std::cerr << kRecordingLine << std::endl;
  signals.Wait();

  // The hooks are gone before the buffer is taken; the F8 that stopped the
  // recording is not in it (RecordKeyEvent leaves the hotkey out).
  registry.RemoveMouseHook();
  registry.RemoveKeyboardHook();
  hotkey->Unregister();
  if (!WriteFileAtomic(out_path, buffer.TakeEnciphered())) {
    return Failure("cannot write " + out_path + "; the recording is lost");
  }
  return kExitOk;
}

}  // namespace lansuo::cli
