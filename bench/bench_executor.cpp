// The executor's cost per line in a dry run, and the recorder's cost per
// hook event, each against the least work that could do the same job,
// measured in the same run.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "dryrun/picture_screen.h"
#include "dryrun/record_printer.h"
#include "dryrun/virtual_clock.h"
#include "exec/executor.h"
#include "exec/random_source.h"
#include "platform/input_hooks.h"
#include "platform/system_clock.h"
#include "record/hook_registry.h"
#include "record/recording.h"
#include "script/lines.h"

namespace lansuo {
namespace {

constexpr int kLines = 100'000;

// A recording of 100,000 lines: moves, clicks and keys, each with its wait.
const std::string& BigRecording() {
  static const std::string text = [] {
    std::string t;
    const char* events[] = {"124,640,360", "125", "126", "101,65", "102,65", "124,-12,1079"};
    for (int i = 0; i < kLines / 2; ++i) {
      if (i) t += '|';
      t += events[i % 6];
      t += "|160,";
      t += std::to_string(i % 97);
    }
    return t;
  }();
  return text;
}

// Reference: splitting the plaintext into lines and every line into fields.
void SplitOnly(benchmark::State& state) {
  for (auto _ : state) {
    size_t fields = 0;
    for (std::string_view line : SplitLines(BigRecording())) {
      fields += SplitLine(line).params.size();
    }
    benchmark::DoNotOptimize(fields);
  }
}
BENCHMARK(SplitOnly)->Unit(benchmark::kMillisecond);

// The dry run: every record formatted and written (to /dev/null).
void DryRun(benchmark::State& state) {
  std::FILE* null = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    std::stop_source stop;
    VirtualClock clock;
    RecordPrinter printer(clock, null, stop);
    PictureScreen screen({}, {1920, 1080});
    SeededRandom random(1);
    RunSetup setup{.sink = printer, .clock = clock, .screen = screen, .random = random,
                   .data_root = "/nonexistent", .stop = stop.get_token()};
    RunRepeatedly(setup, BigRecording(), "/nonexistent", ScriptKind::kRecording, 1);
    printer.Flush();
  }
  std::fclose(null);
}
BENCHMARK(DryRun)->Unit(benchmark::kMillisecond);

// Hooks that hand each pushed event straight to the installed callback.
class DirectHooks : public InputHooks {
 public:
  bool InstallMouse(MouseCallback callback) override {
    mouse = std::move(callback);
    return true;
  }
  bool InstallKeyboard(KeyCallback callback) override {
    keyboard = std::move(callback);
    return true;
  }
  bool RemoveMouse() override { return true; }
  bool RemoveKeyboard() override { return true; }
  MouseCallback mouse;
  KeyCallback keyboard;
};

constexpr int64_t kEventsPerSession = 1 << 20;

// Reference: appending the bytes of an event and its delay to a string.
void PlainAppend(benchmark::State& state) {
  std::string content;
  int64_t n = 0;
  for (auto _ : state) {
    if (++n % kEventsPerSession == 0) content.clear();
    if (!content.empty()) content += '|';
    content += "124,640,360|160,";
    content += std::to_string(n & 0xF);
    benchmark::DoNotOptimize(content.data());
  }
}
BENCHMARK(PlainAppend);

// One mouse move through the hook: classification, event text, the handler
// and the buffer's append with its clock reading and delay line.
void HookAppend(benchmark::State& state) {
  SystemClock clock;
  DirectHooks platform;
  HookRegistry hooks(platform);
  RecordBuffer buffer(clock);
  StartRecording(buffer, hooks);
  RawMouseEvent move{.message = 512, .x = 640, .y = 360, .window = 4242};
  int64_t n = 0;
  for (auto _ : state) {
    if (++n % kEventsPerSession == 0) buffer.Reset();
    move.x = static_cast<int32_t>(n & 0x3FF);
    platform.mouse(move);
  }
}
BENCHMARK(HookAppend);

}  // namespace
}  // namespace lansuo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  lansuo::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& s = reporter.seconds;
  std::printf("\n");
  if (s.count("DryRun") && s.count("SplitOnly")) {
    std::printf("dry run of a %d-line recording: %.1f ms; splitting it alone: %.1f ms; "
                "ratio %.2f\n",
                lansuo::kLines, s["DryRun"] * 1e3, s["SplitOnly"] * 1e3,
                s["DryRun"] / s["SplitOnly"]);
  }
  if (s.count("HookAppend") && s.count("PlainAppend")) {
    std::printf("hook event appended: %.0f ns; plain string append: %.0f ns; ratio %.2f\n",
                s["HookAppend"] * 1e9, s["PlainAppend"] * 1e9,
                s["HookAppend"] / s["PlainAppend"]);
  }
  benchmark::Shutdown();
  return 0;
}
