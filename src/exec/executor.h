#pragma once

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/io_result.h"
#include "exec/picture_search.h"
#include "exec/random_source.h"
#include "exec/run_timing.h"
#include "exec/script_place.h"
#include "platform/clock.h"
#include "platform/input_sink.h"
#include "platform/screen.h"
#include "platform/top_windows.h"

namespace lansuo {

// Anchored replay: before each press of a recording that has anchors (see
// record/anchor_file.h), the anchor is looked for, first inside a window of
// the recorded identity (wherever it is now; at any scale when its size
// changed), then on the whole screen, again and again until it shows or
// `wait_ms` have passed. The press goes to the anchor's place plus the
// pointer's offset inside it, and the moves that follow are shifted by as
// much as that press was, so a drag stays a drag. A press whose anchor does
// not show stops the run (nothing is pressed blind), which then releases what
// it holds and tells `miss`.
inline constexpr int64_t kDefaultAnchorWaitMs = 10000;
struct AnchoredReplay {
  bool on = false;
  int64_t wait_ms = kDefaultAnchorWaitMs;
  TopWindows* windows = nullptr;  // null: the whole screen only
};

// The press that an anchored replay could not match.
struct AnchorMiss {
  bool missed = false;
  uint32_t press = 0;        // counted from 1 through its recording
  std::string recording;     // the recording's path
  // Where the anchor came nearest at the last look: the point the press
  // would have gone to, and the share of the anchor's pixels alike there.
  bool has_nearest = false;
  int32_t nearest_x = 0;
  int32_t nearest_y = 0;
  std::string share;         // "87.5": SharePercent
};

// Everything a run is given: where input goes, the time, the screen, the
// random draws, the data folder and the stop request (F8). Nothing in the
// executor knows which platform these come from.
struct RunSetup {
  InputSink& sink;
  Clock& clock;
  Screen& screen;
  RandomSource& random;
  std::string data_root;
  std::stop_token stop;
  PictureSearch& pictures = ImagePictureSearch();
  AnchoredReplay anchored = {};
  AnchorMiss* miss = nullptr;  // told of a press an anchored replay could not match
  // The replay speed of recordings and the jitter of waits and presses.
  RunTiming timing = {};
};

// The limits that keep a damaged or self-referring script off the stack:
// deeper replay and loop lines do nothing.
inline constexpr int kMaxReplayDepth = 8;
inline constexpr int kMaxLoopDepth = 64;

// For the passes of RunRepeatedly and the thread bodies: run until stopped.
inline constexpr uint64_t kUntilStopped = 0;

// Executes the lines of one script once, from the first line up to the last,
// or up to but not including `stop_line` (counted from 1) when it is not 0.
// `base_folder` is the folder whose "Pic" folder holds the pictures of its
// find-picture lines. In a recording each event line is followed by the wait
// line of the gap before it, which is waited before the event. Returns early
// when a stop is requested. Keys and
// buttons it leaves down stay down: it is one pass of a run, not a run.
void RunScript(const RunSetup& setup, std::string_view plaintext, const std::string& base_folder,
               ScriptKind kind, size_t stop_line = 0);

// Executes the whole script `passes` times (kUntilStopped: until a stop is
// requested), each pass right after the one before. One schedule spans all
// passes. A pass that sends nothing and pauses for nothing is followed by a
// pause of kIdlePassPauseMs, so a script that does nothing does not spin a
// core. When the run ends, stopped or done, it releases the keys and buttons
// it pressed and did not release, the last pressed first.
// `recording_path` names the file of a recording, whose anchors an anchored
// replay reads beside it.
void RunRepeatedly(const RunSetup& setup, std::string_view plaintext,
                   const std::string& base_folder, ScriptKind kind, uint64_t passes,
                   const std::string& recording_path = {});

inline constexpr int64_t kIdlePassPauseMs = 1;

// Between rounds of a find-picture line that looks until found without a
// wait of its own: a picture that shows is seen within this and one search.
inline constexpr int64_t kSameScreenLookMs = 25;

// How a run of a named script went: whether it started, and when its file
// could not be read, which file and why. A name that is no plain name starts
// nothing and names no file.
struct RunStart {
  bool started = false;
  std::string path = {};
  IoResult read = {};
  AnchorMiss miss = {};  // the press an anchored run stopped at, if it did

  explicit operator bool() const { return started; }
};

// The replay of a recording: `file_name` (with its ".l") in the recordings
// folder, read and deciphered once, run as a recording. A missing file runs
// as the empty script. Does nothing when the name is not a plain name or the
// file cannot be read (not a regular file, too large, no permission).
RunStart ReplayCheckedRecording(const RunSetup& setup, std::string_view file_name,
                                uint64_t passes = kUntilStopped);

// The run of a macro: the script of the macro folder `macro_name`, run as a
// macro with that folder as its base folder; otherwise as above.
RunStart RunCheckedMacro(const RunSetup& setup, std::string_view macro_name,
                         uint64_t passes = kUntilStopped);

}  // namespace lansuo
