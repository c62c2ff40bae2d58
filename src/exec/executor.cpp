#include "exec/executor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/folders.h"
#include "base/integers.h"
#include "base/names.h"
#include "base/text.h"
#include "exec/held_input.h"
#include "exec/key_mouse.h"
#include "exec/pacer.h"
#include "imagesearch/any_scale_search.h"
#include "imagesearch/picture_limits.h"
#include "script/find_action.h"
#include "script/line_codes.h"
#include "script/lines.h"
#include "script/script_file.h"

namespace lansuo {
namespace {

constexpr int64_t kLoopPauseMs = 100;

// The accuracy field, as AccuracyField writes it ("0.95"); blanks and a "+"
// before it are passed over, anything that does not start a number gives 0.
float ReadAccuracy(std::string_view text) {
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string_view::npos) return 0.0f;
  if (text[i] == '+') ++i;
  const double value = ReadWrittenDecimal(text.substr(i)).value_or(0.0);
  constexpr double kMax = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(value, -kMax, kMax));
}

// Truncation toward zero, saturated to 32 bits.
int32_t TruncToInt32(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::trunc(std::clamp(value, kMin, kMax)));
}

int32_t NotNegative(int32_t value) { return value < 0 ? 0 : value; }

// One run: the schedule, the random draws, the nesting depths and the
// account of held keys that all frames of the run share. Each call of Run is
// one frame with its own KeyMouse, so the last pointer position belongs to
// that frame alone. Lines are walked in place, never stored.
class Interpreter {
 public:
  explicit Interpreter(const RunSetup& setup)
      : setup_(setup), sink_(setup.sink), pacer_(setup.clock, setup.stop) {}

  // The lines of `text` (a whole script, or the part above a loop line).
  void Run(std::string_view text, const std::string& base_folder, ScriptKind kind) {
    KeyMouse key_mouse(sink_, setup_.screen, pacer_, setup_.random, setup_.pictures);
    PieceWalker walker(text, kLineSeparator);
    size_t line_start = 0;
    for (std::string_view text_line; walker.Next(text_line); line_start = walker.offset()) {
      if (pacer_.StopRequested()) return;
      const LineFields line = ReadFields(text_line);
      if (kind == ScriptKind::kRecording && !WaitBeforeEvent(line, walker)) return;
      switch (LineCodeOf(line.code)) {
        case LineCode::kMoveTo:
          key_mouse.MoveTo(ReadInt(line.Param(0)), ReadInt(line.Param(1)));
          break;
        case LineCode::kLeftDown: key_mouse.LeftDown(); break;
        case LineCode::kLeftUp: key_mouse.LeftUp(); break;
        case LineCode::kLeftClick: key_mouse.LeftClick(); break;
        case LineCode::kRightDown: key_mouse.RightDown(); break;
        case LineCode::kRightUp: key_mouse.RightUp(); break;
        case LineCode::kRightClick: key_mouse.RightClick(); break;
        case LineCode::kWheelForward: key_mouse.WheelForward(); break;
        case LineCode::kWheelBackward: key_mouse.WheelBackward(); break;
        case LineCode::kKeyboardDown: key_mouse.KeyDown(ReadInt(line.Param(0))); break;
        case LineCode::kKeyboardUp: key_mouse.KeyUp(ReadInt(line.Param(0))); break;
        case LineCode::kKeyboardPress: key_mouse.KeyPress(ReadInt(line.Param(0))); break;
        case LineCode::kWait: Wait(line, kind); break;
        case LineCode::kReplay: Replay(line); break;
        case LineCode::kLoop: Loop(line, text.substr(0, line_start), base_folder, kind); break;
        case LineCode::kFindPicture: FindPictureLine(line, key_mouse, base_folder); break;
        case LineCode::kNone: break;
      }
    }
  }

  // Runs the script `passes` times, then releases what it holds.
  void RunPasses(std::string_view text, const std::string& base_folder, ScriptKind kind,
                 uint64_t passes) {
    Activity before = Now();
    for (uint64_t pass = 0; passes == kUntilStopped || pass < passes; ++pass) {
      if (pass > 0) PauseIfIdle(before);
      if (pacer_.StopRequested()) break;
      before = Now();
      Run(text, base_folder, kind);
    }
    sink_.ReleaseAll();
  }

 private:
  // What a repetition has done so far: records sent and pauses asked for.
  struct Activity {
    uint64_t sent = 0;
    uint64_t paused_ms = 0;
    bool operator==(const Activity&) const = default;
  };
  Activity Now() const { return {sink_.sent(), pacer_.scheduled_ms()}; }

  // After a repetition that sent nothing and paused for nothing since
  // `before`, a short real pause, so that repeating nothing never spins a core.
  void PauseIfIdle(const Activity& before) {
    if (Now() == before) {
      setup_.clock.SleepFor(kIdlePassPauseMs, setup_.stop);
      pacer_.Resync();
    }
  }

  // The recorder writes after each event the wait line of the gap that came
  // before it. That gap is waited before the event, so the replay keeps the
  // recording's timing: a quick click after a long pause stays quick. The
  // wait line is taken from `walker` with it; a wait line that follows no
  // event is waited where it stands. False when a stop came during the wait.
  bool WaitBeforeEvent(const LineFields& line, PieceWalker& walker) {
    if (LineCodeOf(line.code) == LineCode::kWait) return true;
    PieceWalker ahead = walker;
    std::string_view next;
    if (!ahead.Next(next)) return true;
    const LineFields gap = ReadFields(next);
    if (LineCodeOf(gap.code) != LineCode::kWait) return true;
    walker = ahead;
    return pacer_.Pause(ReadInt(gap.Param(0)));
  }

  void Wait(const LineFields& line, ScriptKind kind) {
    if (kind == ScriptKind::kRecording) {
      pacer_.Pause(ReadInt(line.Param(0)));
      return;
    }
    int64_t seconds = NotNegative(ReadInt(line.Param(0)));
    seconds += setup_.random.Between(0, NotNegative(ReadInt(line.Param(1))));
    pacer_.Pause(seconds * 1000);
  }

  // The plaintext of a recording that a replay line replays. A recording that
  // is being replayed already further up (one that replays itself) is shared,
  // not read again, so nesting costs no memory.
  std::shared_ptr<const std::string> OpenRecording(const std::string& path) {
    for (const auto& [open_path, text] : open_recordings_) {
      if (open_path == path) return text;
    }
    auto text = std::make_shared<std::string>();
    ReadScriptFileChecked(path, *text);  // what cannot be read replays as nothing
    return text;
  }

  // A replay line: replay a recording `count` times, each followed by a random wait
  // in whole seconds between the two bounds.
  void Replay(const LineFields& line) {
    if (replay_depth_ >= kMaxReplayDepth) return;
    // The line names the recording without its ".l".
    const std::string name = GbkToUtf8(line.Param(0));
    if (!IsPlainName(name)) return;
    const std::optional<ScriptPlace> place =
        NamedScript(setup_.data_root, ScriptKind::kRecording, name + kScriptExtension);
    if (!place) return;
    const std::string& path = place->path;
    const std::shared_ptr<const std::string> recording = OpenRecording(path);
    int32_t count = ReadInt(line.Param(1));
    int32_t low = NotNegative(ReadInt(line.Param(2)));
    int32_t high = NotNegative(ReadInt(line.Param(3)));
    if (low > high) std::swap(low, high);
    ++replay_depth_;
    open_recordings_.emplace_back(path, recording);
    Activity before = Now();
    for (int32_t k = 0; k < count && !pacer_.StopRequested(); ++k) {
      if (k > 0) PauseIfIdle(before);
      before = Now();
      Run(*recording, place->base_folder, place->kind);
      if (!pacer_.Pause(static_cast<int64_t>(setup_.random.Between(low, high)) * 1000)) break;
    }
    open_recordings_.pop_back();
    --replay_depth_;
  }

  // A loop line: run `above`, the lines above it, again, `count` times, with a
  // short pause after each.
  void Loop(const LineFields& line, std::string_view above, const std::string& base_folder,
            ScriptKind kind) {
    if (loop_depth_ >= kMaxLoopDepth) return;
    int32_t count = ReadInt(line.Param(0));
    ++loop_depth_;
    for (int32_t k = 0; k < count && !pacer_.StopRequested(); ++k) {
      Run(above, base_folder, kind);
      if (!pacer_.Pause(kLoopPauseMs)) break;
    }
    --loop_depth_;
  }

  // A find-picture line: capture and search `attempts` times, acting on each find and
  // waiting after each attempt; with the until-found flag, passes of attempts
  // follow each other until one has acted.
  void FindPictureLine(const LineFields& line, KeyMouse& key_mouse,
                       const std::string& base_folder) {
    std::string name = GbkToUtf8(line.Param(0));
    if (!IsPlainName(name)) return;
    std::string picture;  // what cannot be read is no picture, and never found
    ReadFileLimited(base_folder + "/" + kPictureFolderName + "/" + name, picture,
                    kMaxPictureFileBytes);
    const ScreenSize size = setup_.pictures.PictureSize(picture);
    const float accuracy = ReadAccuracy(line.Param(1));
    const std::optional<FindAction> action = FindActionOf(line.Param(4));
    const bool until_found = line.Param(5) == "1";
    // A seventh field "1": at any scale; without it (or anything else), at
    // the picture's own size.
    const int32_t option = line.Param(6) == "1" ? kFindAnyScale : 0;
    const int64_t wait_ms = static_cast<int64_t>(ReadInt(line.Param(3))) * 1000;
    bool acted = false;
    Activity before = Now();
    for (bool first_round = true; first_round || (!acted && until_found); first_round = false) {
      if (!first_round) PauseIfIdle(before);
      if (pacer_.StopRequested()) return;
      before = Now();
      const int32_t attempts = ReadInt(line.Param(2));
      for (int32_t k = 0; k < attempts; ++k) {
        if (pacer_.StopRequested()) return;
        const DesktopCapture screen = setup_.screen.CaptureDesktop();
        const PictureMatch match =
            key_mouse.FindPicture(picture, screen.bmp, kExactColours, accuracy, option);
        // The capture and the search are not part of the wait that follows.
        pacer_.Resync();
        if (match.found && action) {
          // The centre pixel of the match at the size it was found at, then
          // the screen point that pixel of the capture shows.
          key_mouse.MoveTo(
              TruncToInt32(std::trunc(match.x + ScaledLength(size.width, match.scale) / 2.0) +
                           screen.rect.left),
              TruncToInt32(std::trunc(match.y + ScaledLength(size.height, match.scale) / 2.0) +
                           screen.rect.top));
          if (*action == FindAction::kClick) key_mouse.LeftClick();
          if (*action == FindAction::kDoubleClick) key_mouse.LeftDoubleClick();
          acted = true;
        }
        if (!pacer_.Pause(wait_ms)) return;
      }
    }
  }

  const RunSetup& setup_;
  HeldInputSink sink_;
  Pacer pacer_;
  int replay_depth_ = 0;
  int loop_depth_ = 0;
  std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> open_recordings_;
};

// The text before line `stop_line` (counted from 1); all of it for 0.
std::string_view LinesBefore(std::string_view text, size_t stop_line) {
  if (stop_line == 0) return text;
  PieceWalker walker(text, kLineSeparator);
  std::string_view line;
  for (size_t i = 1; i < stop_line && walker.Next(line);) ++i;
  return text.substr(0, walker.offset());
}

RunStart RunPlacedScript(const RunSetup& setup, const std::optional<ScriptPlace>& place,
                         uint64_t passes) {
  if (!place) return {};
  RunStart start;
  start.path = place->path;
  std::string plaintext;
  start.read = ReadScriptFileChecked(place->path, plaintext);
  if (!start.read) return start;
  start.started = true;
  RunRepeatedly(setup, plaintext, place->base_folder, place->kind, passes);
  return start;
}

}  // namespace

void RunScript(const RunSetup& setup, std::string_view plaintext, const std::string& base_folder,
               ScriptKind kind, size_t stop_line) {
  Interpreter interpreter(setup);
  interpreter.Run(LinesBefore(plaintext, stop_line), base_folder, kind);
}

void RunRepeatedly(const RunSetup& setup, std::string_view plaintext,
                   const std::string& base_folder, ScriptKind kind, uint64_t passes) {
  Interpreter interpreter(setup);
  interpreter.RunPasses(plaintext, base_folder, kind, passes);
}

RunStart ReplayCheckedRecording(const RunSetup& setup, std::string_view file_name,
                                uint64_t passes) {
  return RunPlacedScript(
      setup, NamedScript(setup.data_root, ScriptKind::kRecording, file_name), passes);
}

RunStart RunCheckedMacro(const RunSetup& setup, std::string_view macro_name, uint64_t passes) {
  return RunPlacedScript(setup, NamedScript(setup.data_root, ScriptKind::kMacro, macro_name),
                         passes);
}

}  // namespace lansuo
