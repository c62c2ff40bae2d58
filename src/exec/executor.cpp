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
#include "imagesearch/find_explanation.h"
#include "imagesearch/picture_limits.h"
#include "record/anchor_file.h"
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

// The accuracy an anchor is looked for with: a little tolerance (25 in each
// channel), so a button that lights up under the pointer is still itself.
// Every pixel of the anchor counts (kFindWholePicture): an anchor inside a
// flat button has corners of one colour, and that colour is what tells the
// button from another with the same label.
constexpr float kAnchorAccuracy = 0.9f;

// Between two looks for an anchor that has not shown, at least this long,
// and at least kAnchorLookShare times what the look took: waiting for an
// anchor costs at most about 1/20 of a core, however large the screen.
constexpr int64_t kAnchorLookPauseMs = 100;
constexpr int64_t kAnchorLookShare = 20;

// The anchors of one recording being replayed, and how far the replay has
// got through its presses.
struct RecordingAnchors {
  std::string path;
  std::vector<Anchor> anchors;
};

bool IsPressLine(LineCode code) {
  return code == LineCode::kLeftDown || code == LineCode::kRightDown ||
         code == LineCode::kWheelForward || code == LineCode::kWheelBackward;
}

// One run: the schedule, the random draws, the nesting depths and the
// account of held keys that all frames of the run share. Each call of Run is
// one frame with its own KeyMouse, so the last pointer position belongs to
// that frame alone. Lines are walked in place, never stored.
class Interpreter {
 public:
  explicit Interpreter(const RunSetup& setup)
      : setup_(setup),
        sink_(setup.sink),
        stop_link_(setup.stop, StopRequester{&stop_}),
        pacer_(setup.clock, stop_.get_token()),
        shaper_(setup.timing) {}

  // The lines of `text` (a whole script, or the part above a loop line).
  // With `anchors`, a recording replayed anchored.
  void Run(std::string_view text, const std::string& base_folder, ScriptKind kind,
           const RecordingAnchors* anchors = nullptr) {
    KeyMouse key_mouse(sink_, setup_.screen, pacer_, setup_.random, setup_.pictures);
    key_mouse.AimWith(&shaper_);
    // Where the presses of an anchored replay have landed against where they
    // were recorded: moves follow the last press.
    Follow follow;
    PieceWalker walker(text, kLineSeparator);
    size_t line_start = 0;
    for (std::string_view text_line; walker.Next(text_line); line_start = walker.offset()) {
      if (pacer_.StopRequested()) return;
      const LineFields line = ReadFields(text_line);
      if (kind == ScriptKind::kRecording && !WaitBeforeEvent(line, walker)) return;
      if (anchors && IsPressLine(LineCodeOf(line.code)) &&
          !FollowAnchor(*anchors, follow, key_mouse)) {
        return;
      }
      switch (LineCodeOf(line.code)) {
        case LineCode::kMoveTo:
          key_mouse.MoveTo(Shifted(ReadInt(line.Param(0)), follow.dx),
                           Shifted(ReadInt(line.Param(1)), follow.dy));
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
                 uint64_t passes, const std::string& recording_path) {
    const std::optional<RecordingAnchors> anchors =
        kind == ScriptKind::kRecording ? AnchorsOf(recording_path) : std::nullopt;
    Activity before = Now();
    for (uint64_t pass = 0; passes == kUntilStopped || pass < passes; ++pass) {
      if (pass > 0) PauseIfIdle(before);
      if (pacer_.StopRequested()) break;
      before = Now();
      Run(text, base_folder, kind, anchors ? &*anchors : nullptr);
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
      setup_.clock.SleepFor(kIdlePassPauseMs, pacer_.stop_token());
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
    return pacer_.Pause(shaper_.RecordingGap(ReadInt(gap.Param(0))));
  }

  void Wait(const LineFields& line, ScriptKind kind) {
    if (kind == ScriptKind::kRecording) {
      pacer_.Pause(shaper_.RecordingGap(ReadInt(line.Param(0))));
      return;
    }
    int64_t seconds = NotNegative(ReadInt(line.Param(0)));
    seconds += setup_.random.Between(0, NotNegative(ReadInt(line.Param(1))));
    pacer_.Pause(shaper_.Wait(seconds * 1000));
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
    const std::optional<RecordingAnchors> anchors = AnchorsOf(path);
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
      Run(*recording, place->base_folder, place->kind, anchors ? &*anchors : nullptr);
      const int64_t wait_ms = static_cast<int64_t>(setup_.random.Between(low, high)) * 1000;
      if (!pacer_.Pause(shaper_.Wait(wait_ms))) break;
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
    // Attempts without a wait look again and again: a screen the same as
    // the one last searched in vain is not searched again (the answer would
    // be the same), and such rounds are kSameScreenLookMs apart.
    DesktopCapture missed;
    bool any_missed = false;
    for (bool first_round = true; first_round || (!acted && until_found); first_round = false) {
      if (!first_round) {
        if (wait_ms <= 0) {
          setup_.clock.SleepFor(kSameScreenLookMs, pacer_.stop_token());
          pacer_.Resync();
        } else {
          PauseIfIdle(before);
        }
      }
      if (pacer_.StopRequested()) return;
      before = Now();
      const int32_t attempts = ReadInt(line.Param(2));
      for (int32_t k = 0; k < attempts; ++k) {
        if (pacer_.StopRequested()) return;
        DesktopCapture screen = setup_.screen.CaptureDesktop();
        if (pacer_.StopRequested()) return;  // reading the screen can take a while
        PictureMatch match;
        if (wait_ms > 0 || !any_missed || screen.rect != missed.rect || screen.bmp != missed.bmp) {
          match = key_mouse.FindPicture(picture, screen.bmp, kExactColours, accuracy, option);
          any_missed = wait_ms <= 0 && !match.found;
          if (any_missed) missed = std::move(screen);
        }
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
        if (!pacer_.Pause(shaper_.Wait(wait_ms))) return;
      }
    }
  }

  struct StopRequester {
    std::stop_source* source;
    void operator()() const { source->request_stop(); }
  };

  // How far the presses of an anchored replay have moved from where they
  // were recorded, and how many of the recording's presses have passed.
  struct Follow {
    uint32_t press = 0;
    size_t next = 0;  // the first anchor not yet passed
    int32_t dx = 0;
    int32_t dy = 0;
  };

  static int32_t Shifted(int32_t value, int32_t by) {
    return TruncToInt32(static_cast<double>(value) + by);
  }

  // The anchors of the recording at `path` when the replay is anchored and
  // it has any; a recording without them (or whose file of anchors cannot be
  // read) replays as recorded.
  std::optional<RecordingAnchors> AnchorsOf(const std::string& path) const {
    if (!setup_.anchored.on || path.empty()) return std::nullopt;
    AnchorsRead read = ReadAnchorsOf(path);
    if (read.outcome != AnchorsRead::Outcome::kRead || read.anchors.empty()) return std::nullopt;
    return RecordingAnchors{path, std::move(read.anchors)};
  }

  // Before the next press of an anchored recording: finds its anchor and
  // moves the pointer onto it. False when it did not show in time or the run
  // was stopped while waiting; a miss stops the whole run.
  bool FollowAnchor(const RecordingAnchors& anchors, Follow& follow, KeyMouse& key_mouse) {
    const uint32_t press = ++follow.press;
    while (follow.next < anchors.anchors.size() && anchors.anchors[follow.next].press < press) {
      ++follow.next;
    }
    if (follow.next == anchors.anchors.size() || anchors.anchors[follow.next].press != press) {
      return true;  // no anchor: pressed where the last press went
    }
    const Anchor& anchor = anchors.anchors[follow.next];
    std::optional<std::pair<int32_t, int32_t>> place = LookForAnchor(anchor, anchors, key_mouse);
    pacer_.Resync();  // the wait is not taken out of the recording's gaps
    if (!place) return false;
    follow.dx = place->first - anchor.x;
    follow.dy = place->second - anchor.y;
    key_mouse.MoveTo(place->first, place->second);
    return !pacer_.StopRequested();
  }

  // One look: the window of the anchor's identity, then the whole screen.
  // The point the press goes to, when found; the whole screen's capture is
  // left in `screen` for the explanation of a miss.
  std::optional<std::pair<int32_t, int32_t>> LookOnce(const Anchor& anchor, KeyMouse& key_mouse,
                                                      DesktopCapture& screen) {
    if (anchor.window && setup_.anchored.windows) {
      const std::optional<TopWindow> window =
          setup_.anchored.windows->Find(anchor.window->class_name, anchor.window->title);
      if (window && window->width > 0 && window->height > 0) {
        const bool resized =
            window->width != anchor.window->width || window->height != anchor.window->height;
        const std::string inside =
            setup_.screen.CaptureRectangle(window->x, window->y, window->width, window->height);
        if (!inside.empty()) {
          const PictureMatch match =
              key_mouse.FindPicture(anchor.picture, inside, kExactColours, kAnchorAccuracy,
                                    kFindWholePicture | (resized ? kFindAnyScale : 0));
          if (match.found) {
            return std::pair{
                TruncToInt32(window->x + match.x + anchor.offset_x * match.scale),
                TruncToInt32(window->y + match.y + anchor.offset_y * match.scale)};
          }
        }
      }
    }
    if (pacer_.StopRequested()) return std::nullopt;
    screen = setup_.screen.CaptureDesktop();  // every monitor
    const PictureMatch match = key_mouse.FindPicture(anchor.picture, screen.bmp, kExactColours,
                                                     kAnchorAccuracy, kFindWholePicture);
    if (!match.found) return std::nullopt;
    return std::pair{TruncToInt32(screen.rect.left + match.x + anchor.offset_x * match.scale),
                     TruncToInt32(screen.rect.top + match.y + anchor.offset_y * match.scale)};
  }

  // Looks until the anchor shows or the wait is over; on a miss, says so
  // and stops the run.
  std::optional<std::pair<int32_t, int32_t>> LookForAnchor(const Anchor& anchor,
                                                           const RecordingAnchors& anchors,
                                                           KeyMouse& key_mouse) {
    Clock& clock = setup_.clock;
    const uint64_t start = clock.UptimeMs();
    const uint64_t wait = static_cast<uint64_t>(std::max<int64_t>(setup_.anchored.wait_ms, 0));
    DesktopCapture screen;
    for (;;) {
      const uint64_t look_start = clock.UptimeMs();
      if (auto place = LookOnce(anchor, key_mouse, screen)) return place;
      if (pacer_.StopRequested()) return std::nullopt;
      const uint64_t now = clock.UptimeMs();
      if (now - start >= wait) break;
      const int64_t pause = std::min<int64_t>(
          std::max<int64_t>(kAnchorLookPauseMs,
                            static_cast<int64_t>(now - look_start) * kAnchorLookShare),
          static_cast<int64_t>(wait - (now - start)));
      if (!clock.SleepFor(pause, pacer_.stop_token())) return std::nullopt;
    }
    TellMiss(anchor, anchors, screen);
    stop_.request_stop();
    return std::nullopt;
  }

  void TellMiss(const Anchor& anchor, const RecordingAnchors& anchors,
                const DesktopCapture& screen) {
    if (!setup_.miss) return;
    AnchorMiss& miss = *setup_.miss;
    miss = AnchorMiss{};
    miss.missed = true;
    miss.press = anchor.press;
    miss.recording = anchors.path;
    ExplainLimits limits;
    limits.stop = setup_.stop;
    const FindExplanation explanation =
        ExplainFind(anchor.picture, screen.bmp, kExactColours, kAnchorAccuracy, PictureMatch{},
                    limits);
    if (explanation.outcome != FindExplanation::Outcome::kPlace) return;
    miss.has_nearest = true;
    miss.nearest_x = screen.rect.left + explanation.x + anchor.offset_x;
    miss.nearest_y = screen.rect.top + explanation.y + anchor.offset_y;
    miss.share = SharePercent(explanation.within, explanation.significant);
  }

  const RunSetup& setup_;
  HeldInputSink sink_;
  // The run's own stop: the caller's (F8), or a press that could not be matched.
  std::stop_source stop_;
  std::stop_callback<StopRequester> stop_link_;
  Pacer pacer_;
  TimingShaper shaper_;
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
  // The run's miss, when the caller does not ask for it itself.
  RunSetup run_setup = setup;
  if (!run_setup.miss) run_setup.miss = &start.miss;
  RunRepeatedly(run_setup, plaintext, place->base_folder, place->kind, passes, place->path);
  if (run_setup.miss != &start.miss) start.miss = *run_setup.miss;
  return start;
}

}  // namespace

void RunScript(const RunSetup& setup, std::string_view plaintext, const std::string& base_folder,
               ScriptKind kind, size_t stop_line) {
  Interpreter interpreter(setup);
  interpreter.Run(LinesBefore(plaintext, stop_line), base_folder, kind);
}

void RunRepeatedly(const RunSetup& setup, std::string_view plaintext,
                   const std::string& base_folder, ScriptKind kind, uint64_t passes,
                   const std::string& recording_path) {
  Interpreter interpreter(setup);
  interpreter.RunPasses(plaintext, base_folder, kind, passes, recording_path);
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
