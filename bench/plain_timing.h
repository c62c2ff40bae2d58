#pragma once

// Timing for the benchmarks that run without Google Benchmark (they must
// also run as Windows programs under Wine): each repetition calls `work`
// until at least `least` has passed; the seconds per call of the fastest and
// of the median repetition. On a shared machine the slower repetitions
// measure the neighbours, so the fastest is the figure to compare.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace lansuo::bench {

struct Timing {
  double fastest = 0;  // seconds per call
  double median = 0;
};

// Keeps the measured work from being optimised away: `work` returns a
// number that ends up here.
inline volatile uint64_t g_timing_sink;

template <typename Work>
Timing Measure(int repetitions, std::chrono::milliseconds least, Work work) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> runs;
  for (int r = 0; r < std::max(repetitions, 1); ++r) {
    uint64_t calls = 0;
    const Clock::time_point start = Clock::now();
    Clock::duration spent{};
    do {
      g_timing_sink = g_timing_sink + static_cast<uint64_t>(work());
      ++calls;
      spent = Clock::now() - start;
    } while (spent < least);
    runs.push_back(std::chrono::duration<double>(spent).count() / static_cast<double>(calls));
  }
  std::sort(runs.begin(), runs.end());
  return {runs.front(), runs[runs.size() / 2]};
}

}  // namespace lansuo::bench
