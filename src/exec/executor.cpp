#include "exec/executor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "base/files.h"
#include "base/folders.h"
#include "base/integers.h"
#include "base/names.h"
#include "base/text.h"
#include "exec/key_mouse.h"
#include "exec/pacer.h"
#include "script/lines.h"
#include "script/script_file.h"

namespace lansuo {
namespace {

using Lines = std::vector<std::string_view>;

constexpr std::string_view kExactColours = "000000-000000";
constexpr int64_t kLoopPauseMs = 100;

// The three-digit code as a number; -1 for anything that is not exactly
// three decimal digits ("1" is no code, "001" is the loop).
int CodeNumber(std::string_view code) {
  if (code.size() != 3) return -1;
  int value = 0;
  for (char c : code) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A decimal fraction such as "0.95"; blanks before it are skipped, anything
// that does not start a number gives 0.
float ReadAccuracy(std::string_view text) {
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string_view::npos) return 0.0f;
  if (text[i] == '+') ++i;
  double value = 0.0;
  auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (result.ec != std::errc()) return 0.0f;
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

// One run: the schedule, the random draws and the nesting depths that all
// frames of the run share. Each call of Run is one frame with its own
// KeyMouse, so the last pointer position belongs to that frame alone.
class Interpreter {
 public:
  explicit Interpreter(const RunSetup& setup)
      : setup_(setup), pacer_(setup.clock, setup.stop) {}

  void Run(const Lines& lines, const std::string& base_folder, ScriptKind kind,
           size_t stop_line) {
    KeyMouse key_mouse(setup_.sink, pacer_, setup_.random, setup_.pictures);
    size_t end = lines.size();
    if (stop_line != 0) end = std::min(end, stop_line - 1);
    for (size_t i = 0; i < end; ++i) {
      if (pacer_.StopRequested()) return;
      ScriptLine line = SplitLine(lines[i]);
      switch (CodeNumber(line.code)) {
        case 124:
          key_mouse.MoveTo(ReadInt(line.Param(0)), ReadInt(line.Param(1)));
          break;
        case 125: key_mouse.LeftDown(); break;
        case 126: key_mouse.LeftUp(); break;
        case 133: key_mouse.LeftClick(); break;
        case 127: key_mouse.RightDown(); break;
        case 128: key_mouse.RightUp(); break;
        case 134: key_mouse.RightClick(); break;
        case 131: key_mouse.WheelForward(); break;
        case 132: key_mouse.WheelBackward(); break;
        case 101: key_mouse.KeyDown(ReadInt(line.Param(0))); break;
        case 102: key_mouse.KeyUp(ReadInt(line.Param(0))); break;
        case 103: key_mouse.KeyPress(ReadInt(line.Param(0))); break;
        case 160: Wait(line, kind); break;
        case 777: Replay(line); break;
        case 1: Loop(line, lines, base_folder, kind, i + 1); break;
        case 150: FindPictureLine(line, key_mouse, base_folder); break;
        default: break;
      }
    }
  }

 private:
  void Wait(const ScriptLine& line, ScriptKind kind) {
    if (kind == ScriptKind::kRecording) {
      pacer_.Pause(ReadInt(line.Param(0)));
      return;
    }
    int64_t seconds = NotNegative(ReadInt(line.Param(0)));
    seconds += setup_.random.Between(0, NotNegative(ReadInt(line.Param(1))));
    pacer_.Pause(seconds * 1000);
  }

  // "777": replay a recording `count` times, each followed by a random wait
  // in whole seconds between the two bounds.
  void Replay(const ScriptLine& line) {
    if (replay_depth_ >= kMaxReplayDepth) return;
    std::string name = GbkToUtf8(line.Param(0));
    if (!IsPlainName(name)) return;
    const std::string folder = RecordingsFolder(setup_.data_root);
    const std::string recording = ReadScriptFile(folder + "/" + name + kScriptExtension);
    const Lines lines = SplitLines(recording);
    int32_t count = ReadInt(line.Param(1));
    int32_t low = NotNegative(ReadInt(line.Param(2)));
    int32_t high = NotNegative(ReadInt(line.Param(3)));
    if (low > high) std::swap(low, high);
    ++replay_depth_;
    for (int32_t k = 0; k < count && !pacer_.StopRequested(); ++k) {
      Run(lines, folder, ScriptKind::kRecording, 0);
      if (!pacer_.Pause(static_cast<int64_t>(setup_.random.Between(low, high)) * 1000)) break;
    }
    --replay_depth_;
  }

  // "001" on line `line_number`: run the lines above it again, `count`
  // times, with a short pause after each.
  void Loop(const ScriptLine& line, const Lines& lines, const std::string& base_folder,
            ScriptKind kind, size_t line_number) {
    if (loop_depth_ >= kMaxLoopDepth) return;
    int32_t count = ReadInt(line.Param(0));
    ++loop_depth_;
    for (int32_t k = 0; k < count && !pacer_.StopRequested(); ++k) {
      Run(lines, base_folder, kind, line_number);
      if (!pacer_.Pause(kLoopPauseMs)) break;
    }
    --loop_depth_;
  }

  // "150": capture and search `attempts` times, acting on each find and
  // waiting after each attempt; with the until-found flag, passes of attempts
  // follow each other until one has acted.
  void FindPictureLine(const ScriptLine& line, KeyMouse& key_mouse,
                       const std::string& base_folder) {
    std::string name = GbkToUtf8(line.Param(0));
    if (!IsPlainName(name)) return;
    const ScreenSize display = setup_.screen.GetDisplaySize();
    const std::string picture =
        ReadWholeFile(base_folder + "/" + kPictureFolderName + "/" + name);
    const ScreenSize size = setup_.pictures.PictureSize(picture);
    const float accuracy = ReadAccuracy(line.Param(1));
    const std::string_view action = line.Param(4);
    const bool until_found = line.Param(5) == "1";
    const int64_t wait_ms = static_cast<int64_t>(ReadInt(line.Param(3))) * 1000;
    bool acted = false;
    do {
      const int32_t attempts = ReadInt(line.Param(2));
      for (int32_t k = 0; k < attempts; ++k) {
        if (pacer_.StopRequested()) return;
        const std::string screen = setup_.screen.CaptureScreen(display.width, display.height);
        const PictureMatch match =
            key_mouse.FindPicture(picture, screen, kExactColours, accuracy, 0);
        // The capture and the search are not part of the wait that follows.
        pacer_.Resync();
        if (match.found && (action == "0" || action == "1" || action == "2")) {
          key_mouse.MoveTo(TruncToInt32(match.x + size.width / 2.0),
                           TruncToInt32(match.y + size.height / 2.0));
          if (action == "0") key_mouse.LeftClick();
          if (action == "1") key_mouse.LeftDoubleClick();
          acted = true;
        }
        if (!pacer_.Pause(wait_ms)) return;
      }
    } while (!acted && until_found && !pacer_.StopRequested());
  }

  const RunSetup& setup_;
  Pacer pacer_;
  int replay_depth_ = 0;
  int loop_depth_ = 0;
};

}  // namespace

void RunScript(const RunSetup& setup, std::string_view plaintext, const std::string& base_folder,
               ScriptKind kind, size_t stop_line) {
  Interpreter interpreter(setup);
  interpreter.Run(SplitLines(plaintext), base_folder, kind, stop_line);
}

void RunRepeatedly(const RunSetup& setup, std::string_view plaintext,
                   const std::string& base_folder, ScriptKind kind, uint64_t passes) {
  Interpreter interpreter(setup);
  const Lines lines = SplitLines(plaintext);
  for (uint64_t pass = 0; passes == kUntilStopped || pass < passes; ++pass) {
    if (setup.stop.stop_requested()) return;
    interpreter.Run(lines, base_folder, kind, 0);
  }
}

bool ReplayCheckedRecording(const RunSetup& setup, std::string_view file_name, uint64_t passes) {
  if (!IsPlainName(file_name)) return false;
  const std::string folder = RecordingsFolder(setup.data_root);
  const std::string plaintext = ReadScriptFile(folder + "/" + std::string(file_name));
  RunRepeatedly(setup, plaintext, folder, ScriptKind::kRecording, passes);
  return true;
}

bool RunCheckedMacro(const RunSetup& setup, std::string_view macro_name, uint64_t passes) {
  if (!IsPlainName(macro_name)) return false;
  const std::string folder = MacroFolder(setup.data_root, std::string(macro_name));
  const std::string plaintext = ReadScriptFile(folder + "/" + kMacroScriptFileName);
  RunRepeatedly(setup, plaintext, folder, ScriptKind::kMacro, passes);
  return true;
}

}  // namespace lansuo
