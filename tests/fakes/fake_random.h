#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "exec/random_source.h"

namespace lansuo::testing {

// Random draws a test decides: the queued values first (each clamped into
// the range asked for), then always the low bound, or the high bound when
// `always_high` is set. Every range asked for is kept.
class FakeRandom : public RandomSource {
 public:
  int32_t Between(int32_t low, int32_t high) override {
    asked.push_back({low, high});
    int32_t value = always_high ? high : low;
    if (!queue.empty()) {
      value = queue.front();
      queue.pop_front();
    }
    return value < low ? low : value > high ? high : value;
  }

  std::deque<int32_t> queue;
  bool always_high = false;
  std::vector<std::pair<int32_t, int32_t>> asked;
};

}  // namespace lansuo::testing
