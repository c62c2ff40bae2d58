#include <cstdio>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <variant>

#include "base/files.h"
#include "base/folders.h"
#include "base/integers.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/stop_requests.h"
#include "cli/timing_options.h"
#include "cli/usage.h"
#include "dryrun/explaining_search.h"
#include "dryrun/picture_screen.h"
#include "dryrun/record_printer.h"
#include "dryrun/virtual_clock.h"
#include "exec/executor.h"
#include "exec/random_source.h"
#include "exec/user_takeover.h"
#include "imagesearch/picture_decode.h"
#include "imagesearch/picture_limits.h"
#include "imagesearch/pixel_image.h"
#include "platform/desktop.h"
#include "platform/system_clock.h"
#include "record/anchor_file.h"
#include "script/cipher.h"
#include "script/script_file.h"
#include "script/script_text.h"

namespace lansuo::cli {
namespace {

constexpr ScreenSize kDefaultPrimaryScreen{1920, 1080};

// "WxH", both from 1 to 2^31 - 1.
std::optional<ScreenSize> ParseSize(const std::string& text) {
  size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  auto w = ReadUnsigned(text.substr(0, x));
  auto h = ReadUnsigned(text.substr(x + 1));
  if (!w || !h || *w < 1 || *h < 1 || *w > INT32_MAX || *h > INT32_MAX) return std::nullopt;
  return ScreenSize{static_cast<int32_t>(*w), static_cast<int32_t>(*h)};
}

int UsageError(const std::string& reason) {
  PrintUsage(std::cerr, "run: " + reason);
  return kExitUsage;
}

// The longest wait for an anchor --anchor-wait takes: a day.
constexpr double kMaxAnchorWaitSeconds = 86400;

// The line of a press an anchored run could not match.
void ReportMiss(const AnchorMiss& miss, int64_t wait_ms) {
  std::cerr << "lansuo-cli: press " << miss.press << " of " << miss.recording
            << " could not be matched within " << MillisecondsAsSeconds(wait_ms) << " s; ";
  if (miss.has_nearest) {
    std::cerr << "the nearest place was " << miss.nearest_x << " " << miss.nearest_y << " with "
              << miss.share << "% of its anchor's pixels alike";
  } else {
    std::cerr << "the screen could not be read";
  }
  std::cerr << "; the run stopped without pressing it" << std::endl;
}

// A recording run anchored without anchors beside it replays as recorded:
// say so, it is rarely what was meant.
void WarnWithoutAnchors(const ScriptPlace& place) {
  if (place.kind != ScriptKind::kRecording) return;
  const AnchorsRead read = ReadAnchorsOf(place.path);
  if (read.outcome == AnchorsRead::Outcome::kRead) return;
  std::cerr << "lansuo-cli: warning: " << AnchorsPathOf(place.path)
            << (read.outcome == AnchorsRead::Outcome::kMissing ? " is not there"
                                                               : " cannot be read as anchors")
            << "; the recording replays as recorded" << std::endl;
}

// The run on the desktop: real input, real time, real captures, until the
// passes are done, the hotkey is pressed or SIGINT / SIGTERM arrive.
int RunLive(std::string_view plaintext, const ScriptPlace& place, uint64_t passes,
            const AnchoredReplay& anchored, const RunTiming& timing, bool stop_on_input,
            RandomSource& random,
            const Context& context) {
  std::string error;
  auto sink = OpenDesktopInputSink(&error);
  if (!sink) return Failure(error);
  auto screen = OpenDesktopScreen(&error);
  if (!screen) return Failure(error);
  std::stop_source stop;
  const auto stops = StartLiveStops(stop, context, stop_on_input, &error);
  if (!stops) return Failure(error);
  StopRequests signals(stop);
  std::cerr << "running; press " << HotkeyName(stops->key) << " to stop" << std::endl;
  SystemClock clock;
  // Without the window list, anchors are looked for on the whole screen.
  std::unique_ptr<TopWindows> windows =
      anchored.on ? OpenDesktopTopWindows(&error) : nullptr;
  AnchorMiss miss;
  RunSetup setup{.sink = *sink, .clock = clock, .screen = *screen, .random = random,
                 .data_root = context.data_root, .stop = stop.get_token(),
                 .anchored = {.on = anchored.on, .wait_ms = anchored.wait_ms,
                              .windows = windows.get()},
                 .miss = &miss, .timing = timing};
  RunRepeatedly(setup, plaintext, place.base_folder, place.kind, passes, place.path);
  if (DesktopLost()) return Failure(DesktopLostMessage() + "; the run stopped");
  if (miss.missed) {
    ReportMiss(miss, anchored.wait_ms);
    return kExitFailure;
  }
  return kExitOk;
}

// What the command line asks of a run.
struct RunRequest {
  ScriptPlace place;
  bool dry_run = false;
  uint64_t passes = kUntilStopped;
  std::optional<uint64_t> seed;
  // The dry run's screen: its size, the picture every capture sees and when
  // its virtual time stops.
  ScreenSize primary = kDefaultPrimaryScreen;
  std::optional<std::string> screen_picture;
  std::optional<uint64_t> stop_at;
  bool explain = false;
  AnchoredReplay anchored;
  RunTiming timing;  // its seed is the run's, chosen when the run starts
  bool stop_on_input = false;
};

// The words of `run`, checked: the request, or the exit code of a usage
// error or of a macro that is not there.
std::variant<RunRequest, int> ParseRun(const std::vector<std::string>& words,
                                       const Context& context) {
  std::string error;
  auto args = ParseArgs(words, OptionsOf("run"), &error);
  if (!args) return UsageError(error);
  const auto macro = args->Value("--macro");
  if (macro ? !args->positional.empty() : args->positional.size() != 1) {
    return UsageError("give either one recording file or --macro NAME");
  }
  // A recording is any file given by its path, not only one of the
  // recordings folder.
  const std::optional<ScriptPlace> place =
      macro ? NamedScript(context.data_root, ScriptKind::kMacro, *macro)
            : RecordingFile(context.data_root, args->positional[0]);
  if (!place) return UsageError("not a macro name: " + *macro);
  if (macro && !IsFolder(place->base_folder)) {
    return Failure("there is no macro \"" + *macro + "\" in " + MacrosFolder(context.data_root) +
                   " (--data-root DIR names another data folder)");
  }

  RunRequest request;
  request.place = *place;
  request.dry_run = args->flags.count("--dry-run") > 0;
  // A live run goes on until stopped, as from the window; a dry run prints one pass.
  request.passes = request.dry_run ? 1 : kUntilStopped;
  if (auto text = args->Value("--loops")) {
    auto n = ReadUnsigned(*text);
    if (!n || *n < 1) return UsageError("--loops needs a whole number of at least 1");
    request.passes = *n;
  }
  if (auto text = args->Value("--seed")) {
    request.seed = ReadUnsigned(*text);
    if (!request.seed) return UsageError("--seed needs a whole number");
  }
  if (auto text = args->Value("--screen-size")) {
    auto size = ParseSize(*text);
    if (!size) return UsageError("--screen-size needs WIDTHxHEIGHT, e.g. 1920x1080");
    request.primary = *size;
  }
  if (auto text = args->Value("--stop-at")) {
    request.stop_at = ReadUnsigned(*text);
    if (!request.stop_at) return UsageError("--stop-at needs a whole number of milliseconds");
  }
  if (!request.dry_run) {
    for (const char* option : {"--screen-size", "--screen", "--stop-at", "--explain"}) {
      if (args->Has(option)) return UsageError(std::string(option) + " goes with --dry-run only");
    }
  } else if (args->Has("--stop-on-input")) {
    return UsageError("--stop-on-input goes with a live run only");
  }
  request.stop_on_input = args->flags.count("--stop-on-input") > 0;
  request.anchored.on = args->flags.count("--anchored") > 0;
  if (auto text = args->Value("--anchor-wait")) {
    if (!request.anchored.on) return UsageError("--anchor-wait goes with --anchored");
    size_t length = 0;
    const auto seconds = ReadWrittenDecimal(*text, &length);
    if (!seconds || length != text->size() || !(*seconds >= 0) ||
        *seconds > kMaxAnchorWaitSeconds) {
      return UsageError("--anchor-wait needs a number of seconds from 0 to 86400");
    }
    request.anchored.wait_ms = static_cast<int64_t>(*seconds * 1000 + 0.5);
  }
  if (std::string wrong = ReadTimingOptions(*args, request.timing); !wrong.empty()) {
    return UsageError(wrong);
  }
  request.screen_picture = args->Value("--screen");
  request.explain = args->flags.count("--explain") > 0;
  return request;
}

// The dry run: records printed on standard output, virtual time, and a
// screen that is the given picture.
int RunDry(std::string_view plaintext, const RunRequest& request, RandomSource& random,
           const Context& context) {
  // What every capture of a find-picture line sees.
  std::string capture;
  if (const auto& picture = request.screen_picture) {
    if (!ReadInput(*picture, kMaxPictureFileBytes, capture)) return kExitFailure;
    if (PictureFormatOf(capture) == PictureFormat::kUnsupported) {
      return Failure(*picture + ": " + kUnsupportedPictureFormat);
    }
    PixelImage image;
    if (!image.LoadFromBytes(capture)) return Failure(*picture + " is not a picture it can read");
  }

  std::stop_source stop;
  VirtualClock clock;
  if (request.stop_at) clock.StopAt(*request.stop_at, stop);
  RecordPrinter printer(clock, stdout, stop);
  // Moves are scaled to the screen size; a capture is the picture, whatever
  // its size.
  PictureScreen screen(std::move(capture), request.primary, &stop);
  // With --explain, each search is followed by its explanation on standard error.
  ExplainingSearch explaining(ImagePictureSearch(), clock, stderr);
  AnchorMiss miss;
  RunSetup setup{.sink = printer, .clock = clock, .screen = screen, .random = random,
                 .data_root = context.data_root, .stop = stop.get_token(),
                 .pictures = request.explain ? static_cast<PictureSearch&>(explaining)
                                             : ImagePictureSearch(),
                 .anchored = request.anchored, .miss = &miss, .timing = request.timing};
  const ScriptPlace& place = request.place;
  RunRepeatedly(setup, plaintext, place.base_folder, place.kind, request.passes, place.path);
  if (!printer.Flush()) return Failure("cannot write to standard output");
  if (printer.reached_limit()) {
    std::cerr << "lansuo-cli: the dry run stopped after " << kMaxDryRunRecords << " records"
              << std::endl;
  }
  if (screen.reached_limit()) {
    std::cerr << "lansuo-cli: the dry run stopped after " << kMaxDryRunSearches
              << " picture searches" << std::endl;
  }
  if (miss.missed) {
    ReportMiss(miss, request.anchored.wait_ms);
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

int Run(const std::vector<std::string>& words, const Context& context) {
  std::variant<RunRequest, int> parsed = ParseRun(words, context);
  if (const int* exit_code = std::get_if<int>(&parsed)) return *exit_code;
  RunRequest& request = std::get<RunRequest>(parsed);

  // The script, read whole before anything runs.
  const std::string& script_path = request.place.path;
  std::string content;
  if (!ReadInput(script_path, kMaxScriptFileBytes, content)) return kExitFailure;
  const std::string plaintext = FileCipher(content, ScriptKey());
  if (!LooksLikeScriptText(plaintext)) {
    // The format has no check of its own: the run goes on, as from the window.
    std::cerr << "lansuo-cli: warning: " << script_path
              << " does not decipher to script text (not a script file, or another key?)"
              << std::endl;
  }
  // One seed for every draw of the run: the holds, the random waits, the jitter.
  const uint64_t seed = request.seed ? *request.seed : std::random_device{}();
  SeededRandom random(seed);
  request.timing.seed = seed;
  if (request.anchored.on) WarnWithoutAnchors(request.place);
  if (!request.dry_run) {
    return RunLive(plaintext, request.place, request.passes, request.anchored, request.timing,
                   request.stop_on_input, random, context);
  }
  return RunDry(plaintext, request, random, context);
}

}  // namespace lansuo::cli
