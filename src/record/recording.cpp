#include "record/recording.h"

#include <charconv>

#include "base/files.h"
#include "base/folders.h"
#include "base/unique_name.h"

namespace lansuo {

void RecordMouseEvent(RecordBuffer& buffer, int kind, int action, std::string_view event_text,
                      uint32_t event_time) {
  std::string_view line;
  if (kind == 0 && action == 0) {
    // The point is what follows the last "|"; the window before it is dropped.
    size_t bar = event_text.rfind('|');
    std::string_view point =
        bar == std::string_view::npos ? std::string_view() : event_text.substr(bar + 1);
    char move[64];
    if (point.size() > sizeof move - 4) {
      buffer.Append("124," + std::string(point), event_time);  // longer than any hook's text
      return;
    }
    std::char_traits<char>::copy(move, "124,", 4);
    std::char_traits<char>::copy(move + 4, point.data(), point.size());
    buffer.Append(std::string_view(move, 4 + point.size()), event_time);
    return;
  } else if (kind == 1 && action == 1) {
    line = "125";
  } else if (kind == 1 && action == 2) {
    line = "126";
  } else if (kind == 2 && action == 1) {
    line = "127";
  } else if (kind == 2 && action == 2) {
    line = "128";
  } else if (kind == 4 && action == 4) {
    line = "131";
  } else if (kind == 4 && action == 5) {
    line = "132";
  }
  buffer.Append(line, event_time);
}

void RecordKeyEvent(RecordBuffer& buffer, int /*modifier*/, int code, int direction,
                    uint32_t event_time) {
  if (code == kHotkeyVk) return;
  if (direction != 1 && direction != 2) return;
  char line[16] = {'1', '0', direction == 1 ? '1' : '2', ','};
  char* end = std::to_chars(line + 4, line + sizeof line, code).ptr;
  buffer.Append(std::string_view(line, static_cast<size_t>(end - line)), event_time);
}

RecordingStarted StartRecording(RecordBuffer& buffer, HookRegistry& hooks) {
  buffer.Reset();
  RecordingStarted started;
  started.mouse = hooks.InstallMouseHook(
      [&buffer](int kind, int action, std::string_view text, uint32_t time) {
        RecordMouseEvent(buffer, kind, action, text, time);
      });
  started.keyboard = hooks.InstallKeyboardHook(
      [&buffer](int modifier, int code, int direction, uint32_t time) {
        RecordKeyEvent(buffer, modifier, code, direction, time);
      });
  return started;
}

RecordingSaved StopRecording(RecordBuffer& buffer, HookRegistry& hooks,
                             const std::string& data_root) {
  hooks.RemoveMouseHook();
  hooks.RemoveKeyboardHook();
  RecordingSaved saved;
  saved.name = UniqueName();
  const std::string folder = RecordingsFolder(data_root);
  saved.path = folder + "/" + saved.name + kScriptExtension;
  std::string bytes = buffer.TakeEnciphered();
  CreateFolderPath(folder);
  saved.result = WriteFileAtomic(saved.path, bytes);
  saved.written = static_cast<bool>(saved.result);
  if (!saved.written) saved.unsaved = std::move(bytes);
  return saved;
}

}  // namespace lansuo
