// Replay fidelity on Windows: a recording of 1,000 pointer moves with gaps of
// 2..50 ms, replayed through the executor and the SendInput sink, against the
// same moves sent by a bare SendInput loop that sleeps to absolute deadlines
// of the monotonic clock (the reference), one after the other in the same
// run. Each move is stamped with the monotonic clock when SendInput has
// taken it. Prints, for both: the mean, median, 90th and 99th percentile of
// |actual gap - recorded gap|, the total drift, the moves lost and the other
// records added, and how long after the start the first move went; then one
// line of ratios, as bench_replay_fidelity does on X11.
//
//   bench_win32_replay [--events N] [--seed S]
#include <windows.h>
#include <timeapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "exec/executor.h"
#include "exec/random_source.h"
#include "platform/system_clock.h"
#include "platform/win32/win32_platform.h"
#include "recorded_moves.h"

namespace lansuo {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMinGapMs = 2;
constexpr int kMaxGapMs = 50;

struct Move {
  int x;
  int y;
};
Move MoveOf(size_t i) {
  return {static_cast<int>(10 + i % 900), static_cast<int>(100 + (i % 2) * 400)};
}

struct Figures {
  std::vector<double> errors;  // |actual - recorded| per gap, ms
  double drift = 0;            // whole span sent - whole span recorded, ms
  size_t lost = 0;
  size_t added = 0;
  double first = 0;  // the first move after the start of the replay, ms
  bool ok = false;
  std::string error;

  double Mean() const {
    double sum = 0;
    for (double e : errors) sum += e;
    return errors.empty() ? 0 : sum / static_cast<double>(errors.size());
  }
  double Percentile(double p) const {
    if (errors.empty()) return 0;
    std::vector<double> sorted = errors;
    std::sort(sorted.begin(), sorted.end());
    size_t at = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
  }
};

Figures Compare(Clock::time_point start, const std::vector<Clock::time_point>& sent, size_t added,
                const std::vector<int>& gaps) {
  Figures f;
  if (!sent.empty()) f.first = std::chrono::duration<double, std::milli>(sent.front() - start).count();
  const size_t n = gaps.size() + 1;
  f.added = added;
  f.lost = sent.size() < n ? n - sent.size() : 0;
  f.added += sent.size() > n ? sent.size() - n : 0;
  const size_t pairs = std::min(sent.size(), n) > 0 ? std::min(sent.size(), n) - 1 : 0;
  double recorded_span = 0;
  double span = 0;
  for (size_t i = 0; i < pairs; ++i) {
    const double actual = std::chrono::duration<double, std::milli>(sent[i + 1] - sent[i]).count();
    f.errors.push_back(std::abs(actual - gaps[i]));
    recorded_span += gaps[i];
    span += actual;
  }
  f.drift = span - recorded_span;
  f.ok = true;
  return f;
}

// Hands each record on to the real sink and stamps the pointer moves once
// SendInput has taken them.
class StampingSink : public InputSink {
 public:
  explicit StampingSink(InputSink& inner) : inner_(inner) { sent.reserve(4096); }
  void Send(const InputRecord& record) override {
    inner_.Send(record);
    if (record.type == kInputMouse && (record.mouse.flags & kMouseMove)) {
      sent.push_back(Clock::now());
    } else {
      ++added;
    }
  }
  uint16_t ScanCode(uint8_t vk) override { return inner_.ScanCode(vk); }
  std::vector<Clock::time_point> sent;
  size_t added = 0;

 private:
  InputSink& inner_;
};

// The program's way: the recording's text run once by the executor into the
// SendInput sink, with the real clock.
Figures ReplayThroughExecutor(const std::vector<int>& gaps) {
  Figures failed;
  const std::string plaintext = RecordedMoves(gaps, MoveOf);
  std::string error;
  auto sink = OpenWin32InputSink(&error);
  auto screen = sink ? OpenWin32Screen(&error) : nullptr;
  if (!sink || !screen) {
    failed.error = error;
    return failed;
  }
  // Wine's first injected move costs tens of milliseconds (its input set-up):
  // one move before the run, as the reference makes, keeps that out of both.
  InputRecord warm{};
  warm.type = kInputMouse;
  warm.mouse.flags = kMouseMove | kMouseAbsolute;
  sink->Send(warm);
  StampingSink stamping(*sink);
  std::error_code ec;
  const std::string data_root = std::filesystem::temp_directory_path(ec).string();
  SystemClock clock;
  SeededRandom random(1);
  std::stop_source stop;
  RunSetup setup{.sink = stamping, .clock = clock, .screen = *screen, .random = random,
                 .data_root = data_root, .stop = stop.get_token()};
  const Clock::time_point start = Clock::now();
  RunRepeatedly(setup, plaintext, data_root, ScriptKind::kRecording, 1);
  return Compare(start, stamping.sent, stamping.added, gaps);
}

// The reference: the same moves from a plain loop (1 ms system timer, as the
// run's clock sets without a high-resolution timer) that sleeps to absolute
// deadlines of the monotonic clock.
Figures ReplayBareLoop(const std::vector<int>& gaps) {
  const int width = std::max(2, GetSystemMetrics(SM_CXSCREEN));
  const int height = std::max(2, GetSystemMetrics(SM_CYSCREEN));
  timeBeginPeriod(1);
  INPUT warm{};
  warm.type = INPUT_MOUSE;
  warm.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &warm, sizeof warm);
  std::vector<Clock::time_point> sent;
  sent.reserve(gaps.size() + 1);
  const Clock::time_point start = Clock::now();
  Clock::time_point deadline = start;
  for (size_t i = 0; i <= gaps.size(); ++i) {
    Move m = MoveOf(i);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>((m.x * 65535LL + (width - 1) / 2) / (width - 1));
    input.mi.dy = static_cast<LONG>((m.y * 65535LL + (height - 1) / 2) / (height - 1));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    // A move SendInput refuses is missing from `sent`: it counts as lost.
    if (SendInput(1, &input, sizeof input) == 1) sent.push_back(Clock::now());
    deadline += std::chrono::milliseconds(i < gaps.size() ? gaps[i] : kMinGapMs);
    std::this_thread::sleep_until(deadline);
  }
  timeEndPeriod(1);
  return Compare(start, sent, 0, gaps);
}

void Print(const char* name, const Figures& f) {
  if (!f.ok) {
    std::printf("  %-24s failed: %s\n", name, f.error.c_str());
    return;
  }
  std::printf("  %-24s %6.2f %8.2f %8.2f %8.2f %+9.1f %6zu %6zu %6.1f\n", name, f.Mean(), f.Percentile(0.5),
              f.Percentile(0.9), f.Percentile(0.99), f.drift, f.lost, f.added, f.first);
}

std::string Ratio(double ours, double reference) {
  if (reference == 0) return ours == 0 ? "1.00 (both 0)" : "- (reference 0)";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ours / reference);
  return text;
}

}  // namespace
}  // namespace lansuo

int main(int argc, char** argv) {
  using namespace lansuo;
  size_t events = 1000;
  unsigned seed = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--events") == 0) {
      events = std::max<size_t>(2, std::strtoul(argv[i + 1], nullptr, 10));
    }
    if (std::strcmp(argv[i], "--seed") == 0) seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
  }
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> gap(kMinGapMs, kMaxGapMs);
  std::vector<int> gaps(events - 1);
  int64_t span = 0;
  for (int& g : gaps) span += g = gap(random);

  const Figures ours = ReplayThroughExecutor(gaps);
  const Figures reference = ReplayBareLoop(gaps);

  std::printf("replay of %zu pointer moves, gaps of %d..%d ms (%lld ms in all), stamped when SendInput "
              "took them (ms):\n",
              events, kMinGapMs, kMaxGapMs, static_cast<long long>(span));
  std::printf("  %-24s %6s %8s %8s %8s %9s %6s %6s %6s\n", "", "mean", "median", "p90", "p99", "drift", "lost",
              "added", "first");
  Print("executor + SendInput sink", ours);
  Print("bare SendInput loop (ref)", reference);
  if (!ours.ok || !reference.ok) return 1;
  const bool pass = ours.Percentile(0.5) <= 1 && ours.Percentile(0.9) <= reference.Percentile(0.9) + 1 &&
                    std::abs(ours.drift) <= 5 && ours.lost + ours.added == 0;
  std::printf("ratios executor/reference: mean %s, median %s, p90 %s, p99 %s (report only), |drift| %s; "
              "targets median <= 1, p90 <= ref + 1, |drift| <= 5, none lost/added: %s\n",
              Ratio(ours.Mean(), reference.Mean()).c_str(),
              Ratio(ours.Percentile(0.5), reference.Percentile(0.5)).c_str(),
              Ratio(ours.Percentile(0.9), reference.Percentile(0.9)).c_str(),
              Ratio(ours.Percentile(0.99), reference.Percentile(0.99)).c_str(),
              Ratio(std::abs(ours.drift), std::abs(reference.drift)).c_str(), pass ? "met" : "NOT met");
  return 0;
}
