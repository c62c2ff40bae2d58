/*
 * Turns classified hook events into script lines in a RecordBuffer and drives a take from start to
 * save. StartRecording resets the buffer, then installs handlers that call RecordMouseEvent and
 * RecordKeyEvent directly or, for a hotkey with modifiers, through one ChordKeyFilter shared by
 * both hooks. StopRecording removes the hooks before taking the buffer, which then refuses later
 * appends, and writes the anchors file only when the recording itself was written.
 */
#include "record/recording.h"

#include <charconv>
#include <memory>
#include <utility>

#include "base/files.h"
#include "base/folders.h"
#include "base/unique_name.h"
#include "script/line_codes.h"
#include "script/lines.h"

namespace lansuo {

namespace {

// The line of a mouse event that has a code of its own and no fields.
LineCode MouseLineCode(MouseKind kind, MouseAction action) {
  if (kind == MouseKind::kLeft && action == MouseAction::kDown) return LineCode::kLeftDown;
  if (kind == MouseKind::kLeft && action == MouseAction::kUp) return LineCode::kLeftUp;
  if (kind == MouseKind::kRight && action == MouseAction::kDown) return LineCode::kRightDown;
  if (kind == MouseKind::kRight && action == MouseAction::kUp) return LineCode::kRightUp;
  if (kind == MouseKind::kWheel && action == MouseAction::kWheelForward) {
    return LineCode::kWheelForward;
  }
  if (kind == MouseKind::kWheel && action == MouseAction::kWheelBackward) {
    return LineCode::kWheelBackward;
  }
  // Middle and X buttons, double clicks and any other pair fall through to here and give no line.
  return LineCode::kNone;
}

// Appends the line of `code` with one field, built on the stack: the hooks'
// thread appends for every event.
void AppendLine(RecordBuffer& buffer, LineCode code, std::string_view field,
                uint32_t event_time) {
  const std::string_view text = TextOf(code);
  char line[64];
  if (text.size() + 1 + field.size() > sizeof line) {
    // Longer than any hook's text.
    buffer.Append(std::string(text) + kFieldSeparator + std::string(field), event_time);
    return;
  }
  // The line is built in place, so the usual path allocates nothing before Append copies the view.
  std::char_traits<char>::copy(line, text.data(), text.size());
  line[text.size()] = kFieldSeparator;
  std::char_traits<char>::copy(line + text.size() + 1, field.data(), field.size());
  buffer.Append(std::string_view(line, text.size() + 1 + field.size()), event_time);
}

// The point of an event text ("window|x,y"); 0, 0 when it has none.
std::pair<int32_t, int32_t> PointOf(std::string_view event_text) {
  const size_t bar = event_text.rfind('|');
  const std::string_view point =
      bar == std::string_view::npos ? event_text : event_text.substr(bar + 1);
  const size_t comma = point.find(',');
  int32_t x = 0, y = 0;
  // Without a comma there is no point; when a part holds no number, from_chars leaves that
  // coordinate at 0.
  if (comma == std::string_view::npos) return {0, 0};
  std::from_chars(point.data(), point.data() + comma, x);
  std::from_chars(point.data() + comma + 1, point.data() + point.size(), y);
  return {x, y};
}

bool IsPressLine(LineCode code) {
  return code == LineCode::kLeftDown || code == LineCode::kRightDown ||
         code == LineCode::kWheelForward || code == LineCode::kWheelBackward;
}

}  // namespace

void RecordMouseEvent(RecordBuffer& buffer, MouseKind kind, MouseAction action,
                      std::string_view event_text, uint32_t event_time, AnchorTaker* anchors) {
  if (kind == MouseKind::kMove && action == MouseAction::kNone) {
    // The point is what follows the last "|"; the window before it is dropped.
    size_t bar = event_text.rfind('|');
    // With no bar the field is empty, so the line is the move code and the separator alone.
    std::string_view point =
        bar == std::string_view::npos ? std::string_view() : event_text.substr(bar + 1);
    AppendLine(buffer, LineCode::kMoveTo, point, event_time);
    return;
  }
  const LineCode code = MouseLineCode(kind, action);
  if (code != LineCode::kNone) buffer.Append(TextOf(code), event_time);
  // Only press lines reach the anchor taker; ups and moves never do.
  if (anchors && IsPressLine(code)) {
    const auto [x, y] = PointOf(event_text);
    anchors->OnPress(x, y);
  }
}

void RecordKeyEvent(RecordBuffer& buffer, int /*modifier*/, int code, int direction,
                    uint32_t event_time, const HotkeyChord& hotkey) {
  if (code == hotkey.vk) return;
  if (direction != 1 && direction != 2) return;
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, code).ptr;
  AppendLine(buffer, direction == 1 ? LineCode::kKeyboardDown : LineCode::kKeyboardUp,
             std::string_view(digits, static_cast<size_t>(end - digits)), event_time);
}

void ChordKeyFilter::Flush() {
  // Each waiting down is recorded with its own time and marked held, so its later up is recorded
  // rather than dropped.
  for (const Waiting& waiting : waiting_) {
    RecordKeyEvent(buffer_, 0, waiting.code, 1, waiting.time, hotkey_);
    down_.insert(waiting.code);
  }
  waiting_.clear();
}

void ChordKeyFilter::OnKey(int modifier, int code, int direction, uint32_t event_time) {
  std::lock_guard lock(mutex_);
  if (code == hotkey_.vk) {
    // Modifier downs waiting right before the hotkey's key belong to the chord and are discarded
    // without a line.
    waiting_.clear();  // pressed with the key: the chord's
    return;
  }
  if (IsChordModifier(hotkey_, code)) {
    if (direction == 1) {
      waiting_.push_back({code, event_time});
      return;
    }
    if (direction == 2) {
      Flush();  // a down still waiting was pressed and released alone: the user's
      if (down_.erase(code) == 0) return;  // held since before the start: the chord's
    }
  } else {
    // Any other key first flushes the waiting downs, so they land in the buffer before it and keep
    // their order.
    Flush();
  }
  RecordKeyEvent(buffer_, modifier, code, direction, event_time, hotkey_);
}

void ChordKeyFilter::OnMouse(MouseKind kind, MouseAction action, std::string_view event_text,
                             uint32_t event_time) {
  std::lock_guard lock(mutex_);
  // A mouse event settles the waiting downs as the user's before its own line is added.
  Flush();
  RecordMouseEvent(buffer_, kind, action, event_text, event_time, anchors_);
}

RecordingStarted StartRecording(RecordBuffer& buffer, HookRegistry& hooks,
                                const HotkeyChord& hotkey, AnchorTaker* anchors) {
  buffer.Reset();
  if (anchors) anchors->Start();
  RecordingStarted started;
  // Without modifiers the hotkey is one key that RecordKeyEvent alone drops, so no filter is
  // needed.
  if (hotkey.ctrl || hotkey.alt || hotkey.shift) {
    // Both lambdas share this filter, so one lock orders the events of both hooks, and it lives as
    // long as either installed handler.
    auto filter = std::make_shared<ChordKeyFilter>(buffer, hotkey, anchors);
    started.mouse = hooks.InstallMouseHook(
        [filter](MouseKind kind, MouseAction action, std::string_view text, uint32_t time) {
          filter->OnMouse(kind, action, text, time);
        });
    started.keyboard = hooks.InstallKeyboardHook(
        [filter](int modifier, int code, int direction, uint32_t time) {
          filter->OnKey(modifier, code, direction, time);
        });
    return started;
  }
  started.mouse = hooks.InstallMouseHook(
      [&buffer, anchors](MouseKind kind, MouseAction action, std::string_view text,
                         uint32_t time) {
        RecordMouseEvent(buffer, kind, action, text, time, anchors);
      });
  started.keyboard = hooks.InstallKeyboardHook(
      [&buffer, hotkey](int modifier, int code, int direction, uint32_t time) {
        RecordKeyEvent(buffer, modifier, code, direction, time, hotkey);
      });
  return started;
}

IoResult WriteAnchors(const std::string& recording_path, const std::vector<Anchor>& anchors) {
  const std::string path = AnchorsPathOf(recording_path);
  if (anchors.empty()) {
    // With no anchors, a file left by an earlier take of this path is removed; with no such file
    // the result is success.
    if (IsFile(path)) return RemoveFile(path);
    return {};
  }
  return WriteFileAtomic(path, EncodeAnchors(anchors));
}

RecordingSaved StopRecording(RecordBuffer& buffer, HookRegistry& hooks,
                             const std::string& data_root, AnchorTaker* anchors) {
  hooks.RemoveMouseHook();
  hooks.RemoveKeyboardHook();
  // Finish is called only after both removals have been tried.
  const std::vector<Anchor> taken = anchors ? anchors->Finish() : std::vector<Anchor>{};
  RecordingSaved saved;
  saved.name = UniqueName();
  const std::string folder = RecordingsFolder(data_root);
  saved.path = folder + "/" + saved.name + kScriptExtension;
  // The take comes before the folder is made and the write is tried, so the buffer is marked taken
  // even when the write fails.
  std::string bytes = buffer.TakeEnciphered();
  CreateFolderPath(folder);
  saved.result = WriteFileAtomic(saved.path, bytes);
  saved.written = static_cast<bool>(saved.result);
  if (!saved.written) saved.unsaved = std::move(bytes);
  // Without a written recording no anchors file is made.
  if (saved.written && !taken.empty()) saved.anchors_result = WriteAnchors(saved.path, taken);
  return saved;
}

}  // namespace lansuo
