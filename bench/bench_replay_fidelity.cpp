// Replay fidelity: a recording of 1,000 pointer moves with gaps of 2..50 ms,
// written as the recorder writes it (RecordBuffer, from the events' server
// times), replayed through the executor and the X11 input sink, against the same
// moves sent by a bare XTest loop that sleeps to absolute deadlines (the
// reference). Each runs on an Xvfb of its own, at the same time, and a bare
// RECORD listener on each server takes every event's server time stamp.
// Prints, for both: the mean, median, 90th and 99th percentile of
// |actual gap - recorded gap|, the total drift, the events lost, added and
// reordered; then one line of ratios.
//
// With --busy-loops N, N processes spin on the CPU for the whole run (two
// on a two-core machine: every core taken), and the drift allowed is 50 ms
// in place of 5.
//
// With --speeds, the executor's replay is then run again at 0.5x and 2x
// (the replay speed of the settings window), and the same figures are
// printed against the recorded gaps divided by the speed: the errors stay
// those of 1x, the drift is measured against the scaled whole.
//
//   bench_replay_fidelity [--events N] [--seed S] [--busy-loops N] [--speeds]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "exec/executor.h"
#include "exec/random_source.h"
#include "exec/run_timing.h"
#include "platform/system_clock.h"
#include "platform/x11/x11_platform.h"
#include "recorded_moves.h"
#include "record_observer.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace lansuo {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kMinGapMs = 2;
constexpr int kMaxGapMs = 50;

// Move i goes to a column of its own, so each event names its place in the
// recording.
struct Move {
  int x;
  int y;
};
Move MoveOf(size_t i) {
  return {static_cast<int>(10 + i % 1800), static_cast<int>(100 + i / 1800 * 2 + (i % 2) * 400)};
}

struct Figures {
  std::vector<int64_t> errors;  // |actual - recorded| per gap, ms
  int64_t drift = 0;            // whole span observed - whole span recorded, ms
  size_t lost = 0;
  size_t added = 0;
  size_t reordered = 0;
  bool ok = false;
  std::string error;

  double Mean() const {
    double sum = 0;
    for (int64_t e : errors) sum += static_cast<double>(e);
    return errors.empty() ? 0 : sum / static_cast<double>(errors.size());
  }
  int64_t Percentile(double p) const {
    if (errors.empty()) return 0;
    std::vector<int64_t> sorted = errors;
    std::sort(sorted.begin(), sorted.end());
    size_t at = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
  }
};

// What the server saw, against what was meant.
Figures Compare(const std::vector<bench::ServerEvent>& seen, const std::vector<int>& gaps) {
  const size_t n = gaps.size() + 1;
  Figures f;
  std::vector<int64_t> time(n, -1);
  size_t highest = 0;
  bool any = false;
  for (const bench::ServerEvent& e : seen) {
    if (e.type != MotionNotify) {
      ++f.added;
      continue;
    }
    size_t id = static_cast<size_t>(-1);
    for (size_t guess = static_cast<size_t>(std::max(0, e.x - 10)); guess < n; guess += 1800) {
      Move m = MoveOf(guess);
      if (m.x == e.x && m.y == e.y) {
        id = guess;
        break;
      }
    }
    if (id == static_cast<size_t>(-1) || time[id] >= 0) {
      ++f.added;
      continue;
    }
    if (any && id < highest) ++f.reordered;
    highest = std::max(highest, id);
    any = true;
    time[id] = e.time;
  }
  for (size_t i = 0; i < n; ++i) f.lost += time[i] < 0;
  int64_t recorded_span = 0;
  for (size_t i = 0; i + 1 < n; ++i) {
    recorded_span += gaps[i];
    if (time[i] < 0 || time[i + 1] < 0) continue;
    int64_t actual = static_cast<int32_t>(static_cast<uint32_t>(time[i + 1]) -
                                          static_cast<uint32_t>(time[i]));
    f.errors.push_back(std::abs(actual - gaps[i]));
  }
  if (time[0] >= 0 && time[n - 1] >= 0) {
    int64_t span = static_cast<int32_t>(static_cast<uint32_t>(time[n - 1]) -
                                        static_cast<uint32_t>(time[0]));
    f.drift = span - recorded_span;
  }
  f.ok = true;
  return f;
}

// The program's way: the recording's text run once by the executor into the
// X11 input sink, with the real clock.
Figures ReplayThroughExecutor(const std::string& display, const std::vector<int>& gaps,
                              int32_t speed = kSpeedOne) {
  Figures failed;
  const std::string plaintext = RecordedMoves(gaps, MoveOf);
  // The gaps the replay is meant to keep, as the executor scales them.
  std::vector<int> meant;
  TimingShaper shaper(RunTiming{.speed = speed});
  for (int gap : gaps) meant.push_back(static_cast<int>(shaper.RecordingGap(gap)));
  SystemClock clock;
  std::string error;
  auto sink = OpenX11InputSink(display, &error);
  auto screen = sink ? OpenX11Screen(display, &error) : nullptr;
  if (!sink || !screen) {
    failed.error = error;
    return failed;
  }
  bench::RecordObserver observer(display);
  if (!observer.Start()) {
    failed.error = "no RECORD listener on " + display;
    return failed;
  }
  testing::TempDir data_root;
  SeededRandom random(1);
  std::stop_source stop;
  RunSetup setup{.sink = *sink, .clock = clock, .screen = *screen, .random = random,
                 .data_root = data_root.path(), .stop = stop.get_token()};
  setup.timing.speed = speed;
  RunRepeatedly(setup, plaintext, data_root.path(), ScriptKind::kRecording, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the last move has been handled
  return Compare(observer.Stop(), meant);
}

// The reference: the same moves from a plain loop that sleeps to absolute
// deadlines of the monotonic clock, flushing after each.
Figures ReplayBareLoop(const std::string& display, const std::vector<int>& gaps) {
  Figures failed;
  Display* d = XOpenDisplay(display.c_str());
  if (!d) {
    failed.error = "cannot open " + display;
    return failed;
  }
  bench::RecordObserver observer(display);
  if (!observer.Start()) {
    failed.error = "no RECORD listener on " + display;
    XCloseDisplay(d);
    return failed;
  }
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  for (size_t i = 0; i <= gaps.size(); ++i) {
    Move m = MoveOf(i);
    XTestFakeMotionEvent(d, 0, m.x, m.y, CurrentTime);
    XFlush(d);
    deadline.tv_nsec += static_cast<long>(i < gaps.size() ? gaps[i] : kMinGapMs) * 1'000'000;
    deadline.tv_sec += deadline.tv_nsec / 1'000'000'000;
    deadline.tv_nsec %= 1'000'000'000;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
  }
  XSync(d, False);
  Figures f = Compare(observer.Stop(), gaps);
  XCloseDisplay(d);
  return f;
}

void Print(const char* name, const Figures& f) {
  if (!f.ok) {
    std::printf("  %-22s failed: %s\n", name, f.error.c_str());
    return;
  }
  std::printf("  %-22s %6.2f %8lld %8lld %8lld %+9lld %6zu %6zu %10zu\n", name, f.Mean(),
              static_cast<long long>(f.Percentile(0.5)), static_cast<long long>(f.Percentile(0.9)),
              static_cast<long long>(f.Percentile(0.99)), static_cast<long long>(f.drift), f.lost,
              f.added, f.reordered);
}

std::string Ratio(int64_t ours, int64_t reference) {
  if (reference == 0) return ours == 0 ? "1.00 (both 0)" : "- (reference 0)";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(ours) / static_cast<double>(reference));
  return text;
}

}  // namespace
}  // namespace lansuo

int main(int argc, char** argv) {
  using namespace lansuo;
  size_t events = 1000;
  unsigned seed = 5;
  int busy_loops = 0;
  bool speeds = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--speeds") == 0) {
      speeds = true;
    } else if (i + 1 < argc && std::strcmp(argv[i], "--busy-loops") == 0) {
      busy_loops = std::atoi(argv[++i]);
    } else if (i + 1 < argc && std::strcmp(argv[i], "--events") == 0) {
      events = std::max(2ul, std::strtoul(argv[++i], nullptr, 10));
    } else if (i + 1 < argc && std::strcmp(argv[i], "--seed") == 0) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    }
  }
  XInitThreads();
  testing::Xvfb ours_server(testing::Xvfb::Screen(kWidth, kHeight));
  testing::Xvfb reference_server(testing::Xvfb::Screen(kWidth, kHeight));
  if (!ours_server.running() || !reference_server.running()) {
    std::fprintf(stderr, "%s\n", ours_server.running() ? reference_server.error().c_str()
                                                       : ours_server.error().c_str());
    return 1;
  }
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> gap(kMinGapMs, kMaxGapMs);
  std::vector<int> gaps(events - 1);
  int64_t span = 0;
  for (int& g : gaps) span += g = gap(random);

  std::vector<pid_t> spinners;
  for (int i = 0; i < busy_loops; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      for (volatile uint64_t n = 0;; n = n + 1) {
      }
    }
    if (pid > 0) spinners.push_back(pid);
  }
  Figures ours, reference;
  std::thread reference_thread([&] { reference = ReplayBareLoop(reference_server.display(), gaps); });
  ours = ReplayThroughExecutor(ours_server.display(), gaps);
  reference_thread.join();
  for (pid_t pid : spinners) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  std::printf("replay of %zu pointer moves, gaps of %d..%d ms (%lld ms in all), %d busy loops beside, "
              "seen by RECORD (server time stamps, ms):\n",
              events, kMinGapMs, kMaxGapMs, static_cast<long long>(span), busy_loops);
  std::printf("  %-22s %6s %8s %8s %8s %9s %6s %6s %10s\n", "", "mean", "median", "p90", "p99", "drift",
              "lost", "added", "reordered");
  Print("executor + X11 sink", ours);
  Print("bare XTest loop (ref)", reference);
  if (!ours.ok || !reference.ok) return 1;
  const int64_t most_drift = busy_loops > 0 ? 50 : 5;
  // The median is held to the reference's: 0 on a machine whose other load
  // leaves the bare loop on time.
  const bool pass = ours.Percentile(0.5) <= reference.Percentile(0.5) &&
                    ours.Percentile(0.9) <= reference.Percentile(0.9) + 1 &&
                    std::llabs(ours.drift) <= most_drift && ours.lost + ours.added + ours.reordered == 0;
  std::printf("ratios executor/reference: mean %.2f, median %s, p90 %s, p99 %s (report only), |drift| %s; "
              "targets median <= ref (0 quiet), p90 <= ref + 1, |drift| <= %lld, none lost/added/reordered: %s\n",
              reference.Mean() > 0 ? ours.Mean() / reference.Mean() : 1.0,
              Ratio(ours.Percentile(0.5), reference.Percentile(0.5)).c_str(),
              Ratio(ours.Percentile(0.9), reference.Percentile(0.9)).c_str(),
              Ratio(ours.Percentile(0.99), reference.Percentile(0.99)).c_str(),
              Ratio(std::llabs(ours.drift), std::llabs(reference.drift)).c_str(),
              static_cast<long long>(most_drift), pass ? "met" : "NOT met");
  if (speeds) {
    std::printf("the executor at other replay speeds, against the recorded gaps divided by the "
                "speed (ms):\n");
    for (const auto& [name, speed] : {std::pair{"executor at 0.5x", 500},
                                      std::pair{"executor at 2x", 2000}}) {
      Print(name, ReplayThroughExecutor(ours_server.display(), gaps, speed));
    }
  }
  return 0;
}
