/*
 * Parses the click command's words into a request, then drives the clicker loop either on the
 * desktop or as a dry run that prints each input record. ParseClick checks every option's range
 * and which options go with live or dry runs, and returns either the request or an exit code.
 * Click then fills in the timing seed and hands the request to ClickLive or ClickDry. Both paths
 * build a stop_source whose token the loop watches, so anything that requests that stop ends the
 * run.
 */
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <variant>

#include "base/integers.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/stop_requests.h"
#include "cli/timing_options.h"
#include "cli/usage.h"
#include "dryrun/picture_screen.h"
#include "dryrun/record_printer.h"
#include "dryrun/virtual_clock.h"
#include "exec/clicker_loop.h"
#include "platform/desktop.h"
#include "platform/system_clock.h"

namespace lansuo::cli {
namespace {

constexpr int32_t kDefaultClickIntervalMs = 100;
// Upper bound of --interval, matching the 86400000 in its error text.
constexpr int32_t kMaxClickIntervalMs = 86'400'000;  // a day

// Prints the usage with a "click: " prefix to standard error and gives exit code 2, so a parse
// failure can be returned directly as the int alternative of ParseClick's variant.
int UsageError(const std::string& reason) {
  PrintUsage(std::cerr, "click: " + reason);
  return kExitUsage;
}

// Values used when an option is absent: a 100 ms interval, a live run, and a 1920x1080 primary
// screen for dry runs; an empty seed or stop_at means the option was not given.
struct ClickRequest {
  int32_t interval_ms = kDefaultClickIntervalMs;
  ClickerChoices choices;
  RunTiming timing;
  std::optional<uint64_t> seed;
  bool dry_run = false;
  ScreenSize primary{1920, 1080};
  std::optional<uint64_t> stop_at;
  bool stop_on_input = false;
};

// "WxH", both from 1 to 2^31 - 1.
std::optional<ScreenSize> ParseSize(const std::string& text) {
  // Splits at the first 'x', and each side must read as a whole number from 1 to INT32_MAX:
  // "1920x1080" gives 1920 by 1080, while "1920" has no 'x' and gives nothing.
  const size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto w = ParseWholeInRange(text.substr(0, x), 1, INT32_MAX);
  const auto h = ParseWholeInRange(text.substr(x + 1), 1, INT32_MAX);
  if (!w || !h) return std::nullopt;
  return ScreenSize{*w, *h};
}

// Options are read one by one, and the first bad value returns its usage error; the cross-option
// rules at the end run only after every value has parsed.
std::variant<ClickRequest, int> ParseClick(const std::vector<std::string>& words) {
  std::string error;
  auto args = ParseArgs(words, OptionsOf("click"), &error);
  if (!args) return UsageError(error);
  if (!args->positional.empty()) return UsageError("takes no file: " + args->positional[0]);
  ClickRequest request;
  if (auto text = args->Value("--interval")) {
    const auto ms = ParseWholeInRange(*text, 0, kMaxClickIntervalMs);
    if (!ms) return UsageError("--interval needs whole milliseconds from 0 to 86400000");
    request.interval_ms = *ms;
  }
  if (auto text = args->Value("--button")) {
    const auto button = ParseClickButton(*text);
    if (!button) return UsageError("--button needs left, right or middle");
    request.choices.button = *button;
  }
  request.choices.double_click = args->flags.count("--double") > 0;
  if (auto text = args->Value("--at")) {
    request.choices.at = ParseClickPoint(*text);
    if (!request.choices.at) return UsageError("--at needs X,Y: two whole numbers, e.g. 640,360");
  }
  if (auto text = args->Value("--count")) {
    const auto count = ParseWholeInRange(*text, 1, kMaxClickCount);
    if (!count) return UsageError("--count needs a whole number of at least 1");
    // The value is at least 1 here, so converting it to unsigned keeps it unchanged.
    request.choices.count = static_cast<uint64_t>(*count);
  }
  if (auto text = args->Value("--hold")) {
    const auto ms = ParseWholeInRange(*text, 0, kMaxClickHoldMs);
    if (!ms) return UsageError("--hold needs whole milliseconds from 0 to 10000");
    request.choices.hold_ms = *ms;
  }
  // ReadTimingOptions fills request.timing and answers with an empty text on success, otherwise
  // with the message to print.
  if (std::string wrong = ReadTimingOptions(*args, request.timing); !wrong.empty()) {
    return UsageError(wrong);
  }
  if (auto text = args->Value("--seed")) {
    request.seed = ReadUnsigned(*text);
    if (!request.seed) return UsageError("--seed needs a whole number");
  }
  request.dry_run = args->flags.count("--dry-run") > 0;
  request.stop_on_input = args->Has("--stop-on-input");
  if (auto text = args->Value("--screen-size")) {
    const auto size = ParseSize(*text);
    if (!size) return UsageError("--screen-size needs WIDTHxHEIGHT, e.g. 1920x1080");
    request.primary = *size;
  }
  if (auto text = args->Value("--stop-at")) {
    request.stop_at = ReadUnsigned(*text);
    if (!request.stop_at) return UsageError("--stop-at needs a whole number of milliseconds");
  }
  // Live runs refuse --screen-size and --stop-at, and dry runs refuse --stop-on-input and must
  // have an end. --count accepts only 1 upward, so a count of 0 cannot come from --count. For
  // example, --dry-run --stop-at 5000 --interval 0 is refused, because nothing would carry the
  // virtual time to 5000.
  if (!request.dry_run) {
    for (const char* option : {"--screen-size", "--stop-at"}) {
      if (args->Has(option)) return UsageError(std::string(option) + " goes with --dry-run only");
    }
  } else if (args->Has("--stop-on-input")) {
    return UsageError("--stop-on-input goes with live clicks only");
  } else if (request.choices.count == 0 && !(request.stop_at && request.interval_ms > 0)) {
    // Virtual time only moves on with the interval.
    return UsageError("--dry-run needs --count N, or --stop-at MS with an --interval above 0");
  }
  return request;
}

// Opens the desktop's input sink and screen, then starts the hotkey stop (and the input stop when
// asked); any failure before the loop returns Failure's code. The loop runs on the system clock
// until the stop token fires, and a lost desktop afterwards turns the run into a failure.
int ClickLive(const ClickRequest& request, const Context& context) {
  std::string error;
  auto sink = OpenDesktopInputSink(&error);
  if (!sink) return Failure(error);
  auto screen = OpenDesktopScreen(&error);
  if (!screen) return Failure(error);
  std::stop_source stop;
  const auto stops = StartLiveStops(stop, context, request.stop_on_input, &error);
  if (!stops) return Failure(error);
  // Lives until the function returns, so it covers the whole loop and works on the same
  // stop_source.
  StopRequests signals(stop);
  std::cerr << "clicking; press " << HotkeyName(stops->key) << " to stop" << std::endl;
  SystemClock clock;
  RunClicker(*sink, clock, *screen, request.interval_ms, request.choices, request.timing,
             stop.get_token());
  if (DesktopLost()) return Failure(DesktopLostMessage() + "; the clicker stopped");
  return kExitOk;
}

// Virtual time, printed records and a screen of the requested size stand in for the desktop. With
// --stop-at, the clock requests the stop once it reaches that time. A failed flush of standard
// output is a failure, while reaching the record limit only adds a note on standard error and
// still exits 0.
int ClickDry(const ClickRequest& request) {
  std::stop_source stop;
  VirtualClock clock;
  if (request.stop_at) clock.StopAt(*request.stop_at, stop);
  RecordPrinter printer(clock, stdout, stop);
  PictureScreen screen(std::string(), request.primary, &stop);
  RunClicker(printer, clock, screen, request.interval_ms, request.choices, request.timing,
             stop.get_token());
  if (!printer.Flush()) return Failure("cannot write to standard output");
  if (printer.reached_limit()) {
    std::cerr << "lansuo-cli: the dry run stopped after " << kMaxDryRunRecords << " records"
              << std::endl;
  }
  return kExitOk;
}

}  // namespace

// Entry point of click: parse, seed the timing, then run dry or live.
int Click(const std::vector<std::string>& words, const Context& context) {
  std::variant<ClickRequest, int> parsed = ParseClick(words);
  // The int alternative is set only when parsing failed, and it holds the exit code.
  if (const int* exit_code = std::get_if<int>(&parsed)) return *exit_code;
  ClickRequest& request = std::get<ClickRequest>(parsed);
  // A given --seed fixes the timing seed; otherwise each run takes a fresh one from
  // std::random_device.
  request.timing.seed = request.seed ? *request.seed : std::random_device{}();
  return request.dry_run ? ClickDry(request) : ClickLive(request, context);
}

}  // namespace lansuo::cli
